// SPDX-License-Identifier: GPL-3.0-or-later
// Locations: one loaded piece of level geometry read from an "HLOC" file. It holds up to 512
// named static objects (a model with a texture file; the model is interpolated once at load,
// so its vertex array is in world coordinates), up to 512 named entities (a point, a rotation
// and free property text) and the location's lightmap store. Levels, the end sequence and the
// title scene are the three global locations.
//
// The file layout is drawn in world/LocationFormat.h.
#pragma once

#include "world/Lightmapper.h"
#include "world/LocationFormat.h"
#include "world/Model.h"
#include "base/VectorMath.h"

#include <cstdint>
#include <memory>

struct PackageSystem;

struct LocationObject {
    char name[kLocationNameBytes] = {};
    char textureName[kTextureNameBytes] = {};  // a leading ".\" is removed at load
    Model model;
};

struct LocationEntity {
    char name[kLocationNameBytes] = {};
    Vec3 position;           // engine axes
    Vec3 rotation;           // degrees about x, y, z, as stored
    char* properties = nullptr;  // owned, NUL-terminated; "" when the text is empty

    LocationEntity() = default;
    ~LocationEntity() { delete[] properties; }
    LocationEntity(const LocationEntity&) = delete;
    LocationEntity& operator=(const LocationEntity&) = delete;
};

struct Location {
    char name[kLocationNameBytes] = {};
    uint16_t objectCount = 0;
    uint16_t entityCount = 0;
    std::unique_ptr<LocationObject> objects[kMaxLocationObjects];   // first objectCount used
    std::unique_ptr<LocationEntity> entities[kMaxLocationEntities]; // first entityCount used
    Lightmapper lightmaps;

    Location();
    ~Location();
    Location(const Location&) = delete;
    Location& operator=(const Location&) = delete;

    // Reads the file through the package system; false when it is missing or malformed, and
    // the location (with its lightmaps) is then left as it was.
    bool Load(PackageSystem* packages, const char* fileName);
    // Reads a location file of at most `size` bytes; returns the offset of its "HEND" chunk,
    // 0 on failure. A wrong magic leaves the location untouched; a failure after it leaves it
    // cleared (objects, entities and lightmaps). The lightmap store is emptied unless an
    // "HLLM" chunk refills it.
    uint32_t Parse(const uint8_t* bytes, uint32_t size);
    // Deletes objects and entities and clears the name; the lightmap store stays.
    void Clear();

    // Index of the first entity at or after `first` whose name equals `entityName`, or -1.
    int FindEntity(const char* entityName, int first = 0) const;
    // Index of the first entity at or after `first` whose name begins with `prefix`, or -1.
    int FindEntityPrefix(const char* prefix, int first = 0) const;

    // The texture set: object i's texture file name, for i below objectCount.
    const char* TextureName(int i) const;

private:
    uint32_t ParseChunks(const uint8_t* bytes, uint32_t size);
    // One chunk of chunkSize bytes (its declared size), header included.
    bool ParseChunk(const uint8_t* chunk, uint32_t chunkSize);
    bool ParseObjects(const uint8_t* chunk, uint32_t chunkSize);
    bool ParseEntities(const uint8_t* chunk, uint32_t chunkSize);
    void DeleteObjects();
    void DeleteEntities();
    // Takes over a location read aside (objects, entities, lightmap store) and uploads its
    // sheets; `read` is left empty.
    void TakeOver(Location* read);
};

extern Location levelLocation;
extern Location endLocation;
extern Location titleLocation;
