// SPDX-License-Identifier: GPL-3.0-or-later
// Model writer for tools and tests: "HMDL" blocks and files from keyframes given in engine
// axes (Y up). Points and normals are stored in the file's Z-up frame, so that reading gives
// back what was given; corner normals are read back scaled to |x| + |y| + |z| = 1.
#pragma once

#include "base/VectorMath.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ByteWriter;

struct MeshData {
    std::string name;
    std::vector<Vec3> positions;                     // engine axes
    // Frame 0 only (later frames store positions alone):
    std::vector<std::array<uint16_t, 3>> triangles;  // vertex indices
    std::vector<std::array<float, 3>> texCoords;     // u, v, w
    std::vector<std::array<uint16_t, 3>> texTriangles;  // one per triangle, or none
    std::vector<std::array<Vec3, 4>> normals;        // per triangle: face, corners 0, 1, 2
};

struct ModelData {
    uint8_t flags = 0;
    std::vector<MeshData> frames;  // frame 0 complete, later frames positions only
};

// Whether every count fits the format's 16 bits (world/ModelFormat.h): the positions, and
// for frame 0 (`full`) the triangles, texture coordinates and texture triangles; for a model,
// also the frame count. Anything else is written as given, so tests can make the malformed
// models the reader must refuse.
bool MeshFits(const MeshData& mesh, bool full);
bool ModelFits(const ModelData& model);

// One "HMSH" block; `full` writes the frame-0 sections too. False, writing nothing, when a
// count does not fit.
bool WriteMeshBlock(ByteWriter* out, const MeshData& mesh, bool full);
// One "HMDL" block with all frames; false, writing nothing, when a count does not fit.
bool WriteModelBlock(ByteWriter* out, const ModelData& model);
// The model's bytes; empty when a count does not fit.
std::vector<uint8_t> EncodeModel(const ModelData& model);
bool WriteModel(const std::string& path, const ModelData& model);

// A closed box from boxMin to boxMax: 8 vertices, 12 outward-facing triangles with flat
// normals, each face textured once over (0, 0) ... (1, 1).
ModelData BoxModel(const Vec3& boxMin, const Vec3& boxMax, uint8_t flags = 0,
                   const std::string& name = "box");
