// SPDX-License-Identifier: GPL-3.0-or-later
// pack.json, as a pack stores it and as a maker writes it: an accepted manifest keeps its
// limits, and what a pack stores of it reads back the same.
#include "fuzz/FuzzCheck.h"
#include "game/Pack.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    for (const bool withFiles : {false, true}) {
        PackManifest m;
        std::string why;
        if (!ParsePackManifest(text, size, withFiles, &m, &why)) {
            FUZZ_CHECK(why.rfind("pack.json", 0) == 0);
            continue;
        }
        FUZZ_CHECK(ValidPackId(m.id));
        FUZZ_CHECK(m.version >= 1 && m.version <= kMaxPackVersion);
        FUZZ_CHECK(!m.levels.empty() && m.levels.size() <= kMaxPackLevels);
        const std::string stored = FormatPackManifest(m);
        PackManifest again;
        FUZZ_CHECK(ParsePackManifest(stored.data(), stored.size(), false, &again, &why));
        FUZZ_CHECK(again.id == m.id && again.version == m.version && again.levels.size() == m.levels.size());
        FUZZ_CHECK(again.title == m.title && again.description == m.description);
    }
    return 0;
}
