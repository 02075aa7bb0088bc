// SPDX-License-Identifier: GPL-3.0-or-later
// Demo text: what a good demo reads as, the writer's merging and splitting, the round trip,
// the FNV-1a hash, and a table of malformed demos each refused at its line.
#include "game/Demo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

const char kGoodDemo[] =
    "HALVEK2 DEMO 1\n"
    "# made by hand\n"
    "level 1\n"
    "file levels\\01.hlc 9ae16a3b2f90d3c1\n"
    "lives 3\n"
    "score 0\n"
    "random 1\n"
    "input\n"
    "50 -\n"
    "24 U\n"
    "1 UJ\n"
    "\n"
    "25 UR\n"
    "hash 100 5be1c2d3a4b5c6d7\n"
    "10 RU 40000 0\n"
    "expect completed\n"
    "end 110\n";

// Hands over the length with the pointer, so a zero byte inside the string reaches ParseDemo
// instead of ending the text early. The NUL case among the malformed demos needs this.
bool Parse(const std::string& text, Demo* demo, DemoError* error) {
    return ParseDemo(text.data(), text.size(), demo, error);
}

TEST(Demo, ReadsEveryLineKind) {
    Demo d;
    DemoError e;
    ASSERT_TRUE(Parse(kGoodDemo, &d, &e)) << e.line << ": " << e.message;
    EXPECT_EQ(d.level, 1u);
    EXPECT_STREQ(d.file, "levels\\01.hlc");
    EXPECT_EQ(d.fileHash, 0x9ae16a3b2f90d3c1ull);
    EXPECT_EQ(d.lives, 3);
    EXPECT_EQ(d.score, 0u);
    EXPECT_EQ(d.random, 1u);
    // Five tick lines make five runs. The blank line between them adds none, and the hash line
    // goes to hashes instead.
    ASSERT_EQ(d.runs.size(), 5u);
    EXPECT_EQ(d.runs[0].ticks, 50u);
    EXPECT_EQ(d.runs[0].input.keys, 0);
    EXPECT_EQ(d.runs[2].input.keys, DEMO_KEY_UP | DEMO_KEY_JUMP);
    // Written "RU" here but "UR" on the tick line before, so the order of the letters does not
    // matter. The two runs hold the same keys yet stay separate, because only this one carries a
    // stick position.
    EXPECT_EQ(d.runs[4].input.keys, DEMO_KEY_UP | DEMO_KEY_RIGHT);
    EXPECT_EQ(d.runs[4].input.hasStick, 1);
    EXPECT_EQ(d.runs[4].input.stickX, 40000);
    EXPECT_EQ(d.runs[4].input.stickY, 0);
    ASSERT_EQ(d.hashes.size(), 1u);
    EXPECT_EQ(d.hashes[0].tick, 100u);
    EXPECT_EQ(d.hashes[0].hash, 0x5be1c2d3a4b5c6d7ull);
    EXPECT_EQ(d.expect, DEMO_EXPECT_COMPLETED);
    EXPECT_EQ(d.end, 110u);
}

TEST(Demo, InputAtCountsTicksFromOne) {
    Demo d;
    DemoError e;
    ASSERT_TRUE(Parse(kGoodDemo, &d, &e));
    // The ticks sit on both sides of the run borders. Run one covers 1 to 50, run two 51 to 74,
    // run three only 75, and the last two 76 to 110. Tick 0 and tick 111 lie outside the demo and
    // must give no keys.
    struct Case {
        uint32_t tick;
        uint8_t keys;
    } cases[] = {{0, 0},   {1, 0},
                 {50, 0},  {51, DEMO_KEY_UP},
                 {74, DEMO_KEY_UP}, {75, DEMO_KEY_UP | DEMO_KEY_JUMP},
                 {76, DEMO_KEY_UP | DEMO_KEY_RIGHT}, {110, DEMO_KEY_UP | DEMO_KEY_RIGHT},
                 {111, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(d.InputAt(c.tick).keys, c.keys) << "tick " << c.tick;
    }
    // The keys are the same at ticks 100 and 101, so only the stick shows that the lookup has
    // moved on to the last run.
    EXPECT_EQ(d.InputAt(101).hasStick, 1);
    EXPECT_EQ(d.InputAt(100).hasStick, 0);
}

// Every space, including those in the magic line, becomes space, tab, space, and every newline
// gains a carriage return. The blank line turns into a lone carriage return and must still count
// as blank.
TEST(Demo, CarriageReturnsAndSpacingAreAccepted) {
    std::string text = kGoodDemo;
    std::string crlf;
    for (char c : text) {
        if (c == '\n') {
            crlf += "\r\n";
        } else if (c == ' ') {
            crlf += " \t ";
        } else {
            crlf += c;
        }
    }
    Demo d;
    DemoError e;
    ASSERT_TRUE(Parse(crlf, &d, &e)) << e.line << ": " << e.message;
    EXPECT_EQ(d.end, 110u);
}

TEST(Demo, WriterMergesRunsAndSplitsThemAtHashes) {
    Demo d;
    d.level = 2;
    std::strcpy(d.file, "levels\\02.hlc");
    // A small value shows that the writer pads hashes with zeros to the 16 digits the reader
    // insists on.
    d.fileHash = 0x00000000000000ffull;
    d.lives = 2;
    d.score = 1450;
    // Larger than a signed 32-bit integer can hold, so a signed conversion in the writer or the
    // reader would show up.
    d.random = 4000000000u;
    for (int i = 0; i < 120; ++i) {
        // Ticks 1 to 70 hold U and ticks 71 to 120 hold nothing. AppendTick also moves end
        // forward, which is why end is already 120 after the loop.
        d.AppendTick(DemoInput{static_cast<uint8_t>(i < 70 ? int{DEMO_KEY_UP} : 0), 0, 0, 0});
    }
    d.runs.push_back(DemoRun{5, DemoInput{}});  // the same input again: merged when written
    // Pushing a run directly bypasses AppendTick, so end has to be raised by hand to stay equal to
    // the sum of the runs, 125.
    d.end += 5;
    d.hashes = {{50, 0x1ull}, {100, 0xabcdef0123456789ull}, {125, 0x2ull}};
    d.expect = DEMO_EXPECT_LIFE_LOST;
    // A hash line must follow exactly the ticks it covers, so the 70 ticks of U are cut into 50
    // and 20 by the hash at 50. The 50 idle ticks are cut at 100 into 30 and 20, and those last 20
    // merge with the extra 5 into "25 -".
    EXPECT_EQ(FormatDemo(d),
              "HALVEK2 DEMO 1\n"
              "level 2\n"
              "file levels\\02.hlc 00000000000000ff\n"
              "lives 2\n"
              "score 1450\n"
              "random 4000000000\n"
              "input\n"
              "50 U\n"
              "hash 50 0000000000000001\n"
              "20 U\n"
              "30 -\n"
              "hash 100 abcdef0123456789\n"
              "25 -\n"
              "hash 125 0000000000000002\n"
              "expect life-lost\n"
              "end 125\n");
    Demo back;
    DemoError e;
    ASSERT_TRUE(Parse(FormatDemo(d), &back, &e)) << e.line << ": " << e.message;
    // Compares tick by tick rather than run by run, since the text splits runs at hashes and the
    // two run lists need not match. Ticks count from 1, so the loop includes end.
    for (uint32_t t = 1; t <= d.end; ++t) {
        EXPECT_EQ(back.InputAt(t).keys, d.InputAt(t).keys) << "tick " << t;
    }
    EXPECT_EQ(back.hashes.size(), 3u);
    EXPECT_EQ(back.score, 1450u);
    EXPECT_EQ(back.random, 4000000000u);
    EXPECT_EQ(FormatDemo(back), FormatDemo(d));
}

TEST(Demo, AnEmptyPlayIsStillADemo) {
    Demo d;
    d.level = 10;
    // The reader refuses a file name that belongs to another level, and zero lives, so even a demo
    // without ticks needs a matching name and at least one life.
    std::strcpy(d.file, "levels\\10.hlc");
    d.lives = 1;
    Demo back;
    DemoError e;
    ASSERT_TRUE(Parse(FormatDemo(d), &back, &e)) << e.line << ": " << e.message;
    EXPECT_EQ(back.end, 0u);
    EXPECT_TRUE(back.runs.empty());
}

TEST(Demo, SaveWritesAsideAndRenames) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("demo_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "a.hdm").string();
    Demo d;
    DemoError e;
    ASSERT_TRUE(Parse(kGoodDemo, &d, &e));
    ASSERT_TRUE(SaveDemo(path.c_str(), d));
    // The file written aside must be gone after a successful save.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    Demo back;
    ASSERT_TRUE(LoadDemo(path.c_str(), &back, &e)) << e.line << ": " << e.message;
    EXPECT_EQ(FormatDemo(back), FormatDemo(d));
    // The parent directory does not exist, and SaveDemo is expected to fail rather than create it.
    EXPECT_FALSE(SaveDemo((dir / "missing" / "b.hdm").string().c_str(), d));
    EXPECT_FALSE(LoadDemo((dir / "none.hdm").string().c_str(), &back, &e));
    EXPECT_EQ(e.line, 0);
    std::filesystem::remove_all(dir);
}

TEST(Demo, Fnv1aKnownValues) {
    struct Case {
        const char* text;
        uint64_t hash;
    } cases[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
    };
    for (const Case& c : cases) {
        // strlen leaves out the terminating zero, which would otherwise change the hash.
        EXPECT_EQ(Fnv1a64(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text)), c.hash) << c.text;
    }
    // Hashing in pieces gives the hash of the whole.
    EXPECT_EQ(Fnv1a64Add(Fnv1a64(reinterpret_cast<const uint8_t*>("foo"), 3), "bar", 3), 0x85944171f73967e8ull);
}

// kGoodDemo with one line replaced (1-based), or with a line inserted before it.
std::string WithLine(int number, const std::string& replacement, bool insert = false) {
    std::string out;
    int line = 1;
    size_t start = 0;
    const std::string text = kGoodDemo;
    // The loop relies on the text ending in a newline. Without one, find would return npos and
    // stop + 1 would wrap to 0, starting the scan over.
    while (start < text.size()) {
        const size_t stop = text.find('\n', start);
        const std::string current = text.substr(start, stop - start);
        if (line == number) {
            out += replacement;
            if (!replacement.empty()) {
                out += "\n";
            }
            if (insert) {
                out += current + "\n";
            }
        } else {
            out += current + "\n";
        }
        ++line;
        start = stop + 1;
    }
    return out;
}

struct BadCase {
    const char* label;
    std::string text;
    // Counted in the altered text, not in kGoodDemo.
    int line;
    const char* says;  // part of the message
};

TEST(Demo, MalformedDemosAreRefusedWithTheirLine) {
    const BadCase cases[] = {
        {"empty file", "", 1, "empty"},
        {"wrong magic", WithLine(1, "HALVEK2 DEMX 1"), 1, "not a demo"},
        {"magic cut", WithLine(1, "HALVEK2 DEMO"), 1, "not a demo"},
        {"magic not first", WithLine(1, "# comment\nHALVEK2 DEMO 1"), 1, "not a demo"},
        {"unknown version", WithLine(1, "HALVEK2 DEMO 3"), 1, "version"},
        {"version 0", WithLine(1, "HALVEK2 DEMO 0"), 1, "version"},
        {"air drain in version 1", WithLine(7, "airdrain 75", true), 7, "version 2"},
        {"level cut", WithLine(3, "level"), 3, "needs 1 value"},
        {"level not a number", WithLine(3, "level one"), 3, "level"},
        {"level 0", WithLine(3, "level 0"), 3, "level"},
        {"level huge", WithLine(3, "level 99999999999999999999999"), 3, "level"},
        {"level twice", WithLine(4, "level 1", true), 4, "second \"level\""},
        {"file cut", WithLine(4, "file levels\\01.hlc"), 4, "needs 2 values"},
        {"file hash short", WithLine(4, "file levels\\01.hlc 9ae16a3b"), 4, "16 lower-case"},
        {"file hash upper case", WithLine(4, "file levels\\01.hlc 9AE16A3B2F90D3C1"), 4, "16 lower-case"},
        {"file of another level", WithLine(4, "file levels\\02.hlc 9ae16a3b2f90d3c1"), 8, "level 1's file"},
        {"file name too long", WithLine(4, "file " + std::string(80, 'x') + " 9ae16a3b2f90d3c1"), 4, "longer"},
        {"lives cut", WithLine(5, "lives"), 5, "needs 1 value"},
        {"lives 0", WithLine(5, "lives 0"), 5, "lives"},
        {"lives negative", WithLine(5, "lives -1"), 5, "lives"},
        {"score cut", WithLine(6, "score"), 6, "needs 1 value"},
        {"score too big", WithLine(6, "score 4294967296"), 6, "score"},
        {"random cut", WithLine(7, "random"), 7, "needs 1 value"},
        {"random with a sign", WithLine(7, "random +1"), 7, "random"},
        {"random with extra field", WithLine(7, "random 1 2"), 7, "too many"},
        {"header line missing", WithLine(7, ""), 7, "no \"random\" line"},
        {"unknown header line", WithLine(7, "speed 1", true), 7, "unknown line"},
        {"no input line", WithLine(8, ""), 8, "unknown line"},
        {"input with a value", WithLine(8, "input 3"), 8, "too many"},
        {"tick line cut", WithLine(9, "50"), 9, "tick line"},
        {"tick count 0", WithLine(9, "0 -"), 9, "count of 0"},
        {"tick count not a number", WithLine(9, "5x -"), 9, "not a number"},
        {"tick count huge", WithLine(9, "99999999999999999999999999 -"), 9, "longer than"},
        {"tick count over an hour", WithLine(9, "180001 -"), 9, "longer than"},
        {"ticks add up past an hour", WithLine(9, "179990 -"), 10, "longer than"},
        {"unknown key", WithLine(10, "24 X"), 10, "keys"},
        {"repeated key", WithLine(10, "24 UU"), 10, "keys"},
        {"lower-case key", WithLine(10, "24 u"), 10, "keys"},
        {"stick cut", WithLine(10, "24 U 100"), 10, "tick line"},
        {"stick axis too large", WithLine(10, "24 U 100 65536"), 10, "stick"},
        {"stick axis negative", WithLine(10, "24 U -1 5"), 10, "stick"},
        {"hash cut", WithLine(14, "hash 100"), 14, "needs 2 values"},
        {"hash tick 0", WithLine(14, "hash 0 5be1c2d3a4b5c6d7"), 14, "hash tick"},
        {"hash value bad", WithLine(14, "hash 100 5be1c2d3a4b5c6dz"), 14, "16 lower-case"},
        {"hash ticks not rising", WithLine(15, "hash 100 5be1c2d3a4b5c6d7", true), 15, "does not come after"},
        {"hash beyond the end", WithLine(14, "hash 111 5be1c2d3a4b5c6d7"), 17, "beyond the end"},
        {"expect cut", WithLine(16, "expect"), 16, "needs 1 value"},
        {"expect unknown", WithLine(16, "expect won"), 16, "expect"},
        {"expect twice", WithLine(17, "expect completed", true), 17, "second \"expect\""},
        {"end cut", WithLine(17, "end"), 17, "needs 1 value"},
        {"end disagrees", WithLine(17, "end 111"), 17, "add up to 110"},
        {"end not a number", WithLine(17, "end many"), 17, "end"},
        {"end missing", WithLine(17, ""), 17, "no \"end\""},
        {"text after end", std::string(kGoodDemo) + "5 U\n", 18, "after the end"},
        {"header line after input", WithLine(9, "lives 2", true), 9, "unknown line"},
        {"unknown input line", WithLine(9, "wait 5", true), 9, "unknown line"},
        {"NUL byte", WithLine(9, std::string("50 -\0", 5)), 9, "NUL"},
    };
    for (const BadCase& c : cases) {
        Demo d;
        DemoError e;
        EXPECT_FALSE(Parse(c.text, &d, &e)) << c.label;
        EXPECT_EQ(e.line, c.line) << c.label << ": " << e.message;
        EXPECT_NE(std::strstr(e.message, c.says), nullptr) << c.label << ": " << e.message;
        // Many cases fail only after tick lines have been read, so this checks that a refused demo
        // hands back no partial runs or end.
        EXPECT_TRUE(d.runs.empty()) << c.label;
        EXPECT_EQ(d.end, 0u) << c.label;
    }
}

TEST(Demo, EveryCutOfAGoodDemoIsRefused) {
    const std::string text = kGoodDemo;
    // The whole text less its last newline still reads; every shorter cut is refused.
    for (size_t n = 0; n + 1 < text.size(); ++n) {
        Demo d;
        DemoError e;
        EXPECT_FALSE(Parse(text.substr(0, n), &d, &e)) << "cut at " << n;
        EXPECT_GT(e.line, 0) << "cut at " << n;
    }
    Demo d;
    DemoError e;
    EXPECT_TRUE(Parse(text.substr(0, text.size() - 1), &d, &e)) << e.line << ": " << e.message;
}

// Version 2 holds the air assist's drain; version 1 demos are read as made by the rules' own
// drain, and a demo without the assist is written as version 1 byte for byte.
TEST(Demo, TheAirDrainLineOfVersionTwo) {
    Demo d;
    DemoError e;
    ASSERT_TRUE(Parse(kGoodDemo, &d, &e)) << e.message;
    EXPECT_EQ(d.airDrain, kFullAirDrain);
    // A search from the back limited to position 0 tests whether the text starts with this line.
    EXPECT_EQ(FormatDemo(d).rfind("HALVEK2 DEMO 1\n", 0), 0u);
    EXPECT_EQ(FormatDemo(d).find("airdrain"), std::string::npos);

    std::string v2 = WithLine(1, "HALVEK2 DEMO 2");
    // Inserts the new line just ahead of "input", as the last header line.
    v2 = v2.substr(0, v2.find("input\n")) + "airdrain 60\n" + v2.substr(v2.find("input\n"));
    ASSERT_TRUE(Parse(v2, &d, &e)) << e.line << ": " << e.message;
    EXPECT_EQ(d.airDrain, 60);
    Demo again;
    // Version 1 refuses an "airdrain" line, so getting 60 back also shows that the writer chose
    // version 2.
    ASSERT_TRUE(Parse(FormatDemo(d), &again, &e)) << e.message;
    EXPECT_EQ(again.airDrain, 60);
    EXPECT_EQ(FormatDemo(again), FormatDemo(d));
    EXPECT_TRUE(Parse(WithLine(1, "HALVEK2 DEMO 2"), &d, &e)) << "the line is optional";
    // d still held 60 from the earlier parse, so this also shows that reading resets the drain
    // when the line is absent.
    EXPECT_EQ(d.airDrain, kFullAirDrain);

    const BadCase cases[] = {
        {"below the assist's range", WithLine(7, "airdrain 49", true), 7, "50 to 100"},
        {"above it", WithLine(7, "airdrain 101", true), 7, "50 to 100"},
        {"twice", WithLine(7, "airdrain 60\nairdrain 70", true), 8, "second"},
    };
    for (const BadCase& c : cases) {
        std::string text = c.text;
        // WithLine has already used its one change on the drain line, so the version is switched
        // here. The magic starts at offset 0 and both strings are equally long, so no line moves.
        text.replace(0, std::strlen("HALVEK2 DEMO 1"), "HALVEK2 DEMO 2");
        Demo out;
        DemoError error;
        EXPECT_FALSE(Parse(text, &out, &error)) << c.label;
        EXPECT_EQ(error.line, c.line) << c.label;
        EXPECT_NE(std::string(error.message).find(c.says), std::string::npos) << c.label << ": " << error.message;
    }
}

}  // namespace
