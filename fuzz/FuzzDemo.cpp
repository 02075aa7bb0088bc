// SPDX-License-Identifier: GPL-3.0-or-later
// Demo (replay) text: a demo read back has counts that add up to its end, hash ticks rising
// within it, an expect value of the table, and formats to text that reads back the same; a
// refused one is cleared and names a line of the input (or the one after the last).
#include "fuzz/FuzzCheck.h"
#include "game/Demo.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Demo demo;
    DemoError error;
    const char* text = reinterpret_cast<const char*>(data);
    if (!ParseDemo(text, size, &demo, &error)) {
        FUZZ_CHECK(demo.runs.empty() && demo.hashes.empty() && demo.end == 0);
        FUZZ_CHECK(std::memchr(error.message, 0, sizeof error.message) != nullptr);
        size_t lines = 1;
        for (size_t i = 0; i < size; ++i) {
            lines += data[i] == '\n' ? 1 : 0;
        }
        FUZZ_CHECK(error.line >= 0 && static_cast<size_t>(error.line) <= lines + 1);
        return 0;
    }
    uint64_t total = 0;
    for (const DemoRun& run : demo.runs) {
        FUZZ_CHECK(run.ticks > 0);
        total += run.ticks;
    }
    FUZZ_CHECK(total == demo.end && demo.end <= kMaxDemoTicks);
    uint32_t previous = 0;
    for (const DemoHash& hash : demo.hashes) {
        FUZZ_CHECK(hash.tick >= 1 && hash.tick <= demo.end && hash.tick >= previous);
        previous = hash.tick;
    }
    FUZZ_CHECK(demo.expect <= DEMO_EXPECT_GAME_OVER);
    const std::string again = FormatDemo(demo);
    Demo reread;
    FUZZ_CHECK(ParseDemo(again.data(), again.size(), &reread, &error));
    FUZZ_CHECK(reread.end == demo.end && reread.level == demo.level &&
               reread.fileHash == demo.fileHash && reread.hashes.size() == demo.hashes.size());
    for (uint32_t t = 1; t <= demo.end && t <= 64; ++t) {
        FUZZ_CHECK(reread.InputAt(t).keys == demo.InputAt(t).keys);
    }
    return 0;
}
