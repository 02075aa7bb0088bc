// SPDX-License-Identifier: GPL-3.0-or-later
// Console log: wrapping at 83 characters, the length limits of Print and Printf, overflow.
#include "base/Console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct WrapCase {
    const char* label;
    size_t length;
    int linesAdded;         // -1: nothing is added
    size_t newestLength;    // length of line 0 after the append
};

class ConsoleWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(ConsoleWrap, PrintAddsExpectedLines) {
    const WrapCase& wc = GetParam();
    Console c;
    c.Clear();
    c.Print("marker");
    const std::string text(wc.length, 'a');
    c.Print(text.c_str());
    if (wc.linesAdded < 0) {
        EXPECT_STREQ(c.log[0], "marker");
        return;
    }
    EXPECT_STREQ(c.log[wc.linesAdded], "marker");
    EXPECT_EQ(std::strlen(c.log[0]), wc.newestLength);
    for (int i = 1; i < wc.linesAdded; ++i) {
        EXPECT_EQ(std::strlen(c.log[i]), 83u) << "line " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ConsoleWrap,
    ::testing::Values(WrapCase{"empty", 0, 1, 0}, WrapCase{"short", 10, 1, 10},
                      WrapCase{"exactly83", 83, 2, 0}, WrapCase{"len84", 84, 2, 1},
                      WrapCase{"len256", 256, 4, 7}, WrapCase{"len257", 257, -1, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Console, PrintfAppendsLongResultsInFull) {
    Console c;
    const std::string word(600, 'x');
    c.Printf("%s", word.c_str());
    // 600 = 7 * 83 + 19: eight lines, the newest holds the last 19 characters.
    EXPECT_EQ(std::strlen(c.log[0]), 19u);
    EXPECT_EQ(std::strlen(c.log[7]), 83u);
}

TEST(Console, PrintfCutsResultsBeyondItsBuffer) {
    Console c;
    const std::string word(5000, 'y');
    c.Printf("%s", word.c_str());
    // 4095 characters fit the buffer: 49 full lines and a newest line of 28.
    EXPECT_EQ(std::strlen(c.log[0]), 4095u % 83u);
    EXPECT_EQ(std::strlen(c.log[49]), 83u);
}

TEST(Console, NullAndOverlongFormatsAreIgnored) {
    Console c;
    c.Print("marker");
    c.Print(nullptr);
    c.Printf(nullptr);
    const std::string longArgument(257, 'f');
    c.Printf("%s", longArgument.c_str());  // a long argument is fine
    EXPECT_EQ(std::strlen(c.log[0]), 257u % 83u);
    c.Print("marker");
    const std::string longFormat = std::string(255, 'f') + "%s";  // 257 characters
    c.Printf(longFormat.c_str(), "x");
    EXPECT_STREQ(c.log[0], "marker");
}

TEST(Console, OldestLineIsLostAfter256) {
    Console c;
    for (int i = 0; i < 300; ++i) {
        c.Printf("line %d", i);
    }
    EXPECT_STREQ(c.log[0], "line 299");
    EXPECT_STREQ(c.log[255], "line 44");
}

TEST(Console, ClearKeepsHistoryAndOpenFlag) {
    Console c;
    c.open = 1;
    std::strcpy(c.previousLine, "VID_FOV 45");
    std::strcpy(c.inputLine, "abc");
    c.Print("text");
    c.Clear();
    EXPECT_EQ(c.log[0][0], 0);
    EXPECT_EQ(c.inputLine[0], 0);
    EXPECT_STREQ(c.previousLine, "VID_FOV 45");
    EXPECT_EQ(c.open, 1);
}

}  // namespace

// Held echo: the log fills as ever, standard output waits; released, the texts come out in
// order, or not at all.
TEST(ConsoleEcho, HeldTextsAreWrittenOrDroppedOnRelease) {
    for (const bool show : {true, false}) {
        Console c;
        c.Clear();
        c.echo = 1;
        testing::internal::CaptureStdout();
        c.Print("before");
        c.HoldEcho();
        c.Print("first");
        c.Printf("second %d", 2);
        const std::string whileHeld = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        c.ReleaseEcho(show);
        c.Print("after");
        const std::string released = testing::internal::GetCapturedStdout();
        EXPECT_EQ(whileHeld, "before\n") << show;
        EXPECT_EQ(released, show ? "first\nsecond 2\nafter\n" : "after\n") << show;
        EXPECT_STREQ(c.log[0], "after");
        EXPECT_STREQ(c.log[1], "second 2");
        EXPECT_STREQ(c.log[2], "first");
    }
}
