// SPDX-License-Identifier: GPL-3.0-or-later
// Flare lists ("HFLR"): at most 100 records kept, each with a terminated texture name.
#include "fuzz/FuzzCheck.h"
#include "world/FlareList.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FlareList list;
    list.Parse(data, size);
    FUZZ_CHECK(list.recordCount <= static_cast<uint32_t>(kMaxFlareRecords));
    for (uint32_t i = 0; i < list.recordCount; ++i) {
        FUZZ_CHECK(list.records[i] != nullptr);
        FUZZ_CHECK(std::memchr(list.records[i]->textureName, 0, kFlareTextureNameBytes) != nullptr);
    }
    list.Clear();
    return 0;
}
