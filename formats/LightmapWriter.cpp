// SPDX-License-Identifier: GPL-3.0-or-later
// Lightmap chunk writer: the store's records and sheets, laid out as Lightmapper::DataSize
// counts them.
#include "formats/LightmapWriter.h"

#include "base/ByteWriter.h"
#include "world/Lightmapper.h"

// Turns a lightmap store into one chunk: the counts, the corner records object by object, then the
// sheet images. EncodeLightmapChunk does the same into a fresh buffer.
void WriteLightmapChunk(ByteWriter* out, const Lightmapper& store) {
    const size_t start = out->BeginChunk(kLightmapMagic);
    out->U32(store.sheetCount);
    out->U32(store.regionCount);
    // The entry count stands before the entries, so a first pass counts the non-empty lists. Its
    // test must match the skip in the loop below.
    uint16_t entries = 0;
    for (const std::vector<LightmapCorner>& records : store.corners) {
        entries = static_cast<uint16_t>(entries + (records.empty() ? 0 : 1));
    }
    out->U16(entries);
    for (int i = 0; i < kMaxLocationObjects; ++i) {
        const std::vector<LightmapCorner>& records = store.corners[i];
        if (records.empty()) {
            continue;
        }
        // Empty objects are skipped, so each entry names its object: records on objects 0 and 3
        // alone give a count of 2 and the indices 0 and 3.
        out->U16(static_cast<uint16_t>(i));
        out->U32(static_cast<uint32_t>(records.size()));
        for (const LightmapCorner& c : records) {
            out->U32(c.sheet);
            out->F32(c.u);
            out->F32(c.v);
        }
    }
    for (uint32_t s = 0; s < store.sheetCount; ++s) {
        const std::vector<uint8_t>& image = store.sheetImages[s];
        if (image.size() == static_cast<size_t>(kSheetBytes)) {
            out->Bytes(image.data(), image.size());
        } else {
            // A sheet without a full-sized image is filled with zeros, so the sheets after it keep
            // their offsets.
            out->bytes.insert(out->bytes.end(), kSheetBytes, 0);
        }
    }
    out->EndChunk(start);
}

std::vector<uint8_t> EncodeLightmapChunk(const Lightmapper& store) {
    ByteWriter out;
    WriteLightmapChunk(&out, store);
    return out.bytes;
}
