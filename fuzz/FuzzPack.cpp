// SPDX-License-Identifier: GPL-3.0-or-later
// A package read as a level pack: a pack that is accepted holds only names a pack may hold,
// each once, every byte of it inside the input, a manifest within its limits and, for each of
// its levels, the level file and the proof.
#include "fuzz/FuzzCheck.h"
#include "game/Pack.h"
#include "resources/PackageFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PackContents pack;
    std::string why;
    if (!ParsePack(data, size, &pack, &why)) {
        FUZZ_CHECK(!why.empty());
        FUZZ_CHECK(pack.entries.empty());
        return 0;
    }
    size_t total = 0;
    for (size_t i = 0; i < pack.entries.size(); ++i) {
        FUZZ_CHECK(PackEntryNameFault(pack.entries[i].name) == nullptr);
        for (size_t j = 0; j < i; ++j) {
            FUZZ_CHECK(!PackageNamesEqual(pack.entries[i].name.c_str(), pack.entries[j].name.c_str()));
        }
        total += pack.entries[i].bytes.size();
    }
    FUZZ_CHECK(total <= size);
    const size_t levels = pack.manifest.levels.size();
    FUZZ_CHECK(levels >= 1 && levels <= kMaxPackLevels);
    FUZZ_CHECK(ValidPackId(pack.manifest.id));
    for (uint32_t level = 1; level <= levels; ++level) {
        FUZZ_CHECK(pack.Find(PackLevelEntry(level, "hlc")) != nullptr);
        FUZZ_CHECK(pack.Find(PackLevelEntry(level, "hdm")) != nullptr);
    }
    return 0;
}
