// SPDX-License-Identifier: GPL-3.0-or-later
// Location writer for tools and tests: "HLOC" files from objects, entities and an optional
// lightmap chunk, all points given in engine axes. The pieces (header, object list, entity
// list, end chunk) can also be written one by one to compose files in any order. A location
// can be baked on the way: EncodeBakedLocation reads it into a Location, bakes its lightmaps
// with the engine's builder and stores them as the file's "HLLM" chunk.
#pragma once

#include "formats/ModelWriter.h"
#include "base/VectorMath.h"

#include <cstdint>
#include <string>
#include <vector>

struct ByteWriter;

struct LocationObjectData {
    std::string name;
    std::string textureName;
    ModelData model;
};

struct LocationEntityData {
    std::string name;
    Vec3 position;            // engine axes
    Vec3 rotation;            // degrees, stored as given
    std::string properties;   // lines separated by CR LF
};

struct LocationData {
    std::string name;
    std::vector<LocationObjectData> objects;
    std::vector<LocationEntityData> entities;
    std::vector<uint8_t> lightmapChunk;  // a complete "HLLM" chunk, or empty for none
};

// "HLOC", a size placeholder and the name; returns the file's start for FinishLocation.
size_t WriteLocationHeader(ByteWriter* out, const std::string& name);
// The lists; false, writing nothing, when a count does not fit the format's 16 bits
// (world/LocationFormat.h), a model's included. Counts past the reader's own limits are
// written as given, so tests can make the files the reader must refuse.
bool WriteObjectList(ByteWriter* out, const std::vector<LocationObjectData>& objects);
bool WriteEntityList(ByteWriter* out, const std::vector<LocationEntityData>& entities);
// The "HEND" chunk (size field 0), then the file's total size patched into its header.
void FinishLocation(ByteWriter* out, size_t start);

// The chunks in file order: "HLST", "HLEN", "HLLM" when given, "HEND"; empty when a count
// does not fit.
std::vector<uint8_t> EncodeLocation(const LocationData& location);
bool WriteLocation(const std::string& path, const LocationData& location);

// The location with lightmaps baked at the given quality in place of any it had; empty when
// the location cannot be read back.
std::vector<uint8_t> EncodeBakedLocation(const LocationData& location, float quality);
