// SPDX-License-Identifier: GPL-3.0-or-later
// Location: chunk walking of "HLOC" files, the object and entity lists, the ".\" texture-name
// rule and the name look-ups. Every chunk is read within its declared size, and every count
// and length is checked against those bytes and against the fixed tables; names longer than
// their fields are cut to fit.
#include "world/Location.h"

#include "base/ByteReader.h"
#include "resources/PackageSystem.h"

#include <cstring>

Location levelLocation;
Location endLocation;
Location titleLocation;

namespace {

// Reads a u16-length string into a NUL-padded field of `capacity` bytes, cutting it to fit.
bool ReadName(ByteReader* r, char* field, size_t capacity) {
    uint16_t length = 0;
    if (!r->U16(&length) || length > r->Remaining()) {
        r->failed = true;
        return false;
    }
    const size_t kept = length < capacity - 1 ? length : capacity - 1;
    std::memset(field, 0, capacity);
    r->Bytes(field, kept);
    r->Skip(length - kept);
    return !r->failed;
}

}  // namespace

Location::Location() { Clear(); }

Location::~Location() { Clear(); }

void Location::DeleteObjects() {
    for (std::unique_ptr<LocationObject>& object : objects) {
        object.reset();
    }
    objectCount = 0;
}

void Location::DeleteEntities() {
    for (std::unique_ptr<LocationEntity>& entity : entities) {
        entity.reset();
    }
    entityCount = 0;
}

void Location::Clear() {
    DeleteObjects();
    DeleteEntities();
    std::memset(name, 0, sizeof(name));
}

bool Location::Load(PackageSystem* packages, const char* fileName) {
    if (packages == nullptr) {
        return false;
    }
    // A missing location is not reported here: a level that is not there ends the game.
    const uint8_t* bytes = packages->ReadFile(fileName, kMaxLocationFileBytes);
    if (bytes == nullptr) {
        return false;
    }
    // The file is read into a scratch location first (nothing uploaded), so a file that fails
    // part-way leaves this location, its lightmaps and textures as they were; a file read
    // whole is then taken over as it is, not read a second time.
    const SheetTextureHooks hooks = sheetTextureHooks;
    sheetTextureHooks = SheetTextureHooks();
    const std::unique_ptr<Location> read = std::make_unique<Location>();
    const bool ok = read->Parse(bytes, packages->size) != 0;
    sheetTextureHooks = hooks;
    if (!ok) {
        packages->ReportUnusable(fileName, "is not a location the game can read");
        return false;
    }
    TakeOver(read.get());
    return true;
}

void Location::TakeOver(Location* read) {
    Clear();
    lightmaps.Release();
    std::memcpy(name, read->name, sizeof name);
    for (int i = 0; i < kMaxLocationObjects; ++i) {
        objects[i].swap(read->objects[i]);
    }
    for (int i = 0; i < kMaxLocationEntities; ++i) {
        entities[i].swap(read->entities[i]);
    }
    objectCount = read->objectCount;
    entityCount = read->entityCount;
    read->objectCount = 0;
    read->entityCount = 0;
    lightmaps.TakeStore(&read->lightmaps);
    // As reading the lightmap chunk here would have: the sheets uploaded (when there is a GL).
    lightmaps.Upload();
}

bool Location::ParseObjects(const uint8_t* chunk, uint32_t chunkSize) {
    DeleteObjects();
    ByteReader r(chunk, chunkSize);
    r.Skip(kChunkHeaderBytes);
    uint16_t count = 0;
    if (!r.U16(&count) || count > kMaxLocationObjects) {
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        objects[i] = std::make_unique<LocationObject>();
        objectCount = static_cast<uint16_t>(i + 1);
        LocationObject& object = *objects[i];
        if (!ReadName(&r, object.name, sizeof(object.name)) ||
            !ReadName(&r, object.textureName, sizeof(object.textureName))) {
            return false;
        }
        const uint32_t used =
            object.model.Parse(chunk + r.pos, static_cast<uint32_t>(r.Remaining()));
        if (used == 0) {
            return false;
        }
        r.Skip(used);
        object.model.Interpolate(0, 0, 0.0f);
        if (object.textureName[0] == '.' && object.textureName[1] == '\\') {
            std::memmove(object.textureName, object.textureName + 2,
                         sizeof(object.textureName) - 2);
        }
    }
    return true;
}

bool Location::ParseEntities(const uint8_t* chunk, uint32_t chunkSize) {
    DeleteEntities();
    ByteReader r(chunk, chunkSize);
    r.Skip(kChunkHeaderBytes);
    uint16_t count = 0;
    if (!r.U16(&count) || count > kMaxLocationEntities) {
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        entities[i] = std::make_unique<LocationEntity>();
        entityCount = static_cast<uint16_t>(i + 1);
        LocationEntity& entity = *entities[i];
        uint16_t textLength = 0;
        if (!ReadName(&r, entity.name, sizeof(entity.name)) ||
            !ReadStoredPoint(&r, &entity.position) || !r.F32(&entity.rotation.x) ||
            !r.F32(&entity.rotation.y) || !r.F32(&entity.rotation.z) || !r.U16(&textLength) ||
            textLength > r.Remaining()) {
            return false;
        }
        entity.properties = new char[textLength + 1u];
        r.Bytes(entity.properties, textLength);
        entity.properties[textLength] = '\0';
    }
    return true;
}

uint32_t Location::Parse(const uint8_t* bytes, uint32_t size) {
    if (bytes == nullptr || size < 4 || std::memcmp(bytes, kLocationMagic, 4) != 0) {
        return 0;
    }
    Clear();
    // Whatever the store held was made for the geometry just cleared.
    lightmaps.Release();
    const uint32_t end = ParseChunks(bytes, size);
    if (end == 0) {
        // Nothing half-read stays: no object without its model, no entity without its text.
        Clear();
        lightmaps.Release();
    }
    return end;
}

bool Location::ParseChunk(const uint8_t* chunk, uint32_t chunkSize) {
    if (std::memcmp(chunk, kObjectListMagic, 4) == 0) {
        return ParseObjects(chunk, chunkSize);
    }
    if (std::memcmp(chunk, kEntityListMagic, 4) == 0) {
        return ParseEntities(chunk, chunkSize);
    }
    if (std::memcmp(chunk, kLightmapMagic, 4) == 0) {
        if (lightmaps.ReadChunk(chunk, chunkSize) == 0) {
            return false;
        }
        lightmaps.Upload();
    }
    return true;  // any other chunk is skipped
}

uint32_t Location::ParseChunks(const uint8_t* bytes, uint32_t size) {
    // The file's declared size bounds the walk: nothing after it belongs to the location.
    const uint32_t fileSize = DeclaredBlockSize(bytes, size, kLocationMagic);
    if (fileSize == 0) {
        return 0;
    }
    ByteReader header(bytes, fileSize);
    header.Skip(kChunkHeaderBytes);
    if (!ReadName(&header, name, sizeof(name))) {
        return 0;
    }
    uint32_t pos = static_cast<uint32_t>(header.pos);
    while (true) {
        if (fileSize - pos < 4) {
            return 0;
        }
        const uint8_t* chunk = bytes + pos;
        if (std::memcmp(chunk, kEndChunkMagic, 4) == 0) {
            lightmaps.DropMismatched(*this);
            return pos;
        }
        // Any magic: a chunk this reader does not know is skipped by its size.
        const uint32_t chunkSize =
            DeclaredBlockSize(chunk, fileSize - pos, reinterpret_cast<const char*>(chunk));
        if (chunkSize == 0 || !ParseChunk(chunk, chunkSize)) {
            return 0;
        }
        pos += chunkSize;
    }
}

int Location::FindEntity(const char* entityName, int first) const {
    for (int i = first < 0 ? 0 : first; i < entityCount; ++i) {
        if (std::strcmp(entities[i]->name, entityName) == 0) {
            return i;
        }
    }
    return -1;
}

int Location::FindEntityPrefix(const char* prefix, int first) const {
    const size_t length = std::strlen(prefix);
    for (int i = first < 0 ? 0 : first; i < entityCount; ++i) {
        if (std::strncmp(entities[i]->name, prefix, length) == 0) {
            return i;
        }
    }
    return -1;
}

const char* Location::TextureName(int i) const {
    return i >= 0 && i < objectCount ? objects[i]->textureName : "";
}
