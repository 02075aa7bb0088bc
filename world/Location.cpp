// Location: chunk walking of "HLOC" files, the object and entity lists, the ".\" texture-name
// rule and the name look-ups. Every count and length is checked against the bytes given and
// against the fixed tables; names longer than their fields are cut to fit.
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

constexpr uint32_t kChunkHeaderBytes = 8;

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
    const uint8_t* bytes = packages->ReadFile(fileName);
    if (bytes == nullptr) {
        return false;
    }
    // The file is read once into a scratch location first (nothing uploaded), so a file that
    // fails part-way leaves this location, its lightmaps and textures as they were.
    {
        const SheetTextureHooks hooks = sheetTextureHooks;
        sheetTextureHooks = SheetTextureHooks();
        const std::unique_ptr<Location> check = std::make_unique<Location>();
        const bool ok = check->Parse(bytes, packages->size) != 0;
        sheetTextureHooks = hooks;
        if (!ok) {
            return false;
        }
    }
    return Parse(bytes, packages->size) != 0;
}

bool Location::ParseObjects(const uint8_t* bytes, uint32_t size, uint32_t* pos) {
    DeleteObjects();
    ByteReader r(bytes, size);
    r.pos = *pos + kChunkHeaderBytes;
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
            object.model.Parse(bytes + r.pos, static_cast<uint32_t>(r.Remaining()));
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
    *pos = static_cast<uint32_t>(r.pos);
    return true;
}

bool Location::ParseEntities(const uint8_t* bytes, uint32_t size, uint32_t* pos) {
    DeleteEntities();
    ByteReader r(bytes, size);
    r.pos = *pos + kChunkHeaderBytes;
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
    *pos = static_cast<uint32_t>(r.pos);
    return true;
}

uint32_t Location::Parse(const uint8_t* bytes, uint32_t size) {
    if (bytes == nullptr || size < 4 || std::memcmp(bytes, "HLOC", 4) != 0) {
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

uint32_t Location::ParseChunks(const uint8_t* bytes, uint32_t size) {
    ByteReader header(bytes, size);
    header.Skip(8);
    if (!ReadName(&header, name, sizeof(name))) {
        return 0;
    }
    uint32_t pos = static_cast<uint32_t>(header.pos);
    while (true) {
        if (size - pos < 4) {
            return 0;
        }
        const uint8_t* chunk = bytes + pos;
        if (std::memcmp(chunk, "HEND", 4) == 0) {
            lightmaps.DropMismatched(*this);
            return pos;
        }
        if (size - pos < kChunkHeaderBytes) {
            return 0;
        }
        bool ok = true;
        if (std::memcmp(chunk, "HLST", 4) == 0) {
            ok = ParseObjects(bytes, size, &pos);
        } else if (std::memcmp(chunk, "HLEN", 4) == 0) {
            ok = ParseEntities(bytes, size, &pos);
        } else if (std::memcmp(chunk, "HLLM", 4) == 0) {
            const uint32_t used = lightmaps.ReadChunk(chunk, size - pos);
            ok = used != 0;
            pos += used;
            if (ok) {
                lightmaps.Upload();
            }
        } else {
            ByteReader r(chunk, size - pos);
            uint32_t chunkSize = 0;
            r.Skip(4);
            r.U32(&chunkSize);
            ok = chunkSize >= kChunkHeaderBytes && chunkSize <= size - pos;
            pos += chunkSize;
        }
        if (!ok) {
            return 0;
        }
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
