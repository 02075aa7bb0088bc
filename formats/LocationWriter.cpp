// SPDX-License-Identifier: GPL-3.0-or-later
// Location writer: header, object and entity lists, the optional lightmap chunk and the end
// chunk, and the bake-on-the-way used by the level build.
#include "formats/LocationWriter.h"

#include "base/ByteWriter.h"
#include "formats/LightmapWriter.h"
#include "world/Location.h"
#include "world/LocationFormat.h"

#include <memory>

// Builds location files by appending chunks to one ByteWriter. The offset returned here has to
// reach FinishLocation, which closes the outer chunk after the lists are written. EncodeLocation
// runs the pieces in that order, WriteLocation puts the result on disk, and EncodeBakedLocation
// encodes twice, with a read and a bake in between.
size_t WriteLocationHeader(ByteWriter* out, const std::string& name) {
    const size_t start = out->BeginChunk(kLocationMagic);
    out->String16(name);
    return start;
}

// Checks the list's count and every model before anything is written, so a refusal leaves the
// output as it was.
bool ObjectsFit(const std::vector<LocationObjectData>& objects) {
    if (objects.size() > kMaxLocationText) {
        return false;
    }
    for (const LocationObjectData& object : objects) {
        if (!ModelFits(object.model)) {
            return false;
        }
    }
    return true;
}

bool WriteObjectList(ByteWriter* out, const std::vector<LocationObjectData>& objects) {
    if (!ObjectsFit(objects)) {
        return false;
    }
    const size_t start = out->BeginChunk(kObjectListMagic);
    out->U16(static_cast<uint16_t>(objects.size()));
    for (const LocationObjectData& object : objects) {
        out->String16(object.name);
        out->String16(object.textureName);
        // The result can be ignored: ObjectsFit has already passed this model through the same
        // check.
        WriteModelBlock(out, object.model);
    }
    out->EndChunk(start);
    return true;
}

bool WriteEntityList(ByteWriter* out, const std::vector<LocationEntityData>& entities) {
    if (entities.size() > kMaxLocationText) {
        return false;
    }
    const size_t start = out->BeginChunk(kEntityListMagic);
    out->U16(static_cast<uint16_t>(entities.size()));
    for (const LocationEntityData& entity : entities) {
        out->String16(entity.name);
        // Engine (x, y, z) is stored as (x, -z, y).
        out->F32(entity.position.x);
        out->F32(-entity.position.z);
        out->F32(entity.position.y);
        // The rotation keeps its axis order; only the position is swapped.
        out->F32(entity.rotation.x);
        out->F32(entity.rotation.y);
        out->F32(entity.rotation.z);
        out->String16(entity.properties);
    }
    out->EndChunk(start);
    return true;
}

void FinishLocation(ByteWriter* out, size_t start) {
    out->Magic(kEndChunkMagic);
    out->U32(0);
    // Closed after the end marker, so the file's size counts the marker too.
    out->EndChunk(start);
}

std::vector<uint8_t> EncodeLocation(const LocationData& location) {
    ByteWriter out;
    const size_t start = WriteLocationHeader(&out, location.name);
    if (!WriteObjectList(&out, location.objects) || !WriteEntityList(&out, location.entities)) {
        // The header already written is thrown away with the local buffer; WriteLocation takes the
        // empty result as failure and writes no file.
        return {};
    }
    // The bytes go in as they are, chunk header included; an empty vector adds nothing.
    out.Bytes(location.lightmapChunk.data(), location.lightmapChunk.size());
    FinishLocation(&out, start);
    return out.bytes;
}

bool WriteLocation(const std::string& path, const LocationData& location) {
    const std::vector<uint8_t> bytes = EncodeLocation(location);
    return !bytes.empty() && WriteFileBytes(path, bytes);
}

std::vector<uint8_t> EncodeBakedLocation(const LocationData& location, float quality) {
    LocationData plain = location;
    // Any old lightmaps are dropped first, so the location read back for baking carries none.
    plain.lightmapChunk.clear();
    const std::vector<uint8_t> bytes = EncodeLocation(plain);
    auto loaded = std::make_unique<Location>();
    if (loaded->Parse(bytes.data(), static_cast<uint32_t>(bytes.size())) == 0) {
        return {};
    }
    loaded->lightmaps.quality = quality;
    // The bake works on the location as parsed from the encoded bytes, not on the caller's data,
    // and uses the quality set just before.
    loaded->lightmaps.Bake(*loaded);
    plain.lightmapChunk = EncodeLightmapChunk(loaded->lightmaps);
    return EncodeLocation(plain);
}
