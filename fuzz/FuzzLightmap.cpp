// SPDX-License-Identifier: GPL-3.0-or-later
// The lightmap chunk ("HLLM"): the bytes consumed stay within the input, the sheet count is
// within the table, every used sheet image is whole, and every corner names a sheet that exists
// or the no-lightmap mark.
#include "fuzz/FuzzCheck.h"
#include "world/Lightmapper.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) {
        return 0;
    }
    static Lightmapper store;
    const uint32_t used = store.ReadChunk(data, static_cast<uint32_t>(size));
    FUZZ_CHECK(used <= size);
    FUZZ_CHECK(store.sheetCount <= static_cast<uint32_t>(kMaxSheets));
    if (used != 0) {
        for (uint32_t s = 0; s < store.sheetCount; ++s) {
            FUZZ_CHECK(store.sheetImages[s].size() == static_cast<size_t>(kSheetBytes));
        }
        for (const std::vector<LightmapCorner>& corners : store.corners) {
            for (const LightmapCorner& c : corners) {
                FUZZ_CHECK(c.sheet < store.sheetCount || c.sheet >= kNoLightmap);
            }
        }
    }
    store.Release();
    return 0;
}
