// SPDX-License-Identifier: GPL-3.0-or-later
// The replay tool run as a program over the built data: its exit status for a demo that
// passes, one whose hash differs or whose expect is not met, and for a demo it refuses (bad
// text, a missing level, a level file other than the one it was made on), each with one line;
// --record-hashes writes fresh hash lines that then pass.
#include "ToolRun.h"

#include "base/ByteWriter.h"
#include "game/Demo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const kReplay = "tools/replay/replay";

fs::path Scratch() {
    static const fs::path folder = "replaytest_" + std::to_string(getpid());
    fs::create_directories(folder);
    return folder;
}

// A demo of level 1 standing still for 120 ticks, on the level file as it was built.
Demo StandingDemo() {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes("data/levels/01.hlc", &bytes));
    Demo demo;
    demo.level = 1;
    std::snprintf(demo.file, sizeof demo.file, "levels\\01.hlc");
    demo.fileHash = Fnv1a64(bytes.data(), bytes.size());
    demo.lives = 3;
    demo.random = 1;
    for (int i = 0; i < 120; ++i) {
        demo.AppendTick(DemoInput{});
    }
    return demo;
}

std::string Save(const std::string& name, const Demo& demo) {
    const std::string path = (Scratch() / name).string();
    EXPECT_TRUE(SaveDemo(path.c_str(), demo));
    return path;
}

std::string SaveText(const std::string& name, const std::string& text) {
    const std::string path = (Scratch() / name).string();
    EXPECT_TRUE(WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end())));
    return path;
}

ToolRun Replay(const std::string& arguments) {
    return RunTool(std::string(kReplay) + " --data data " + arguments);
}

// The lines the tool printed that begin with "replay:".
std::vector<std::string> ToolLines(const std::string& output) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        const size_t end = output.find('\n', start);
        const std::string line = output.substr(start, end - start);
        if (line.rfind("replay:", 0) == 0) {
            lines.push_back(line);
        }
        start = end == std::string::npos ? output.size() : end + 1;
    }
    return lines;
}

class ReplayTool : public testing::Test {
protected:
    static void TearDownTestSuite() { fs::remove_all(Scratch()); }
};

TEST_F(ReplayTool, FreshHashesAreWrittenAndThenPass) {
    const std::string path = Save("still.hdm", StandingDemo());
    const ToolRun first = Replay(path);
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("Demo still: end at tick 120, level 1, lives 3, score 0"), std::string::npos)
        << first.output;
    // No expect line: the verdict names no outcome.
    const std::vector<std::string> lines = ToolLines(first.output);
    ASSERT_FALSE(lines.empty()) << first.output;
    EXPECT_EQ(lines.back(), "replay: passed") << first.output;

    const ToolRun record = Replay("--record-hashes " + path);
    EXPECT_EQ(record.status, 0) << record.output;
    Demo written;
    DemoError error;
    ASSERT_TRUE(LoadDemo(path.c_str(), &written, &error)) << error.message;
    ASSERT_EQ(written.hashes.size(), 2u);
    EXPECT_EQ(written.hashes[1].tick, 100u);
    EXPECT_EQ(Replay(path).status, 0);

    written.hashes[0].hash ^= 0x10;
    const ToolRun differs = Replay(Save("differs.hdm", written));
    EXPECT_EQ(differs.status, 1);
    EXPECT_NE(differs.output.find("replay: failed: the game differs from the demo at tick 50"), std::string::npos)
        << differs.output;
}

TEST_F(ReplayTool, AnUnmetExpectFails) {
    Demo demo = StandingDemo();
    demo.expect = DEMO_EXPECT_COMPLETED;
    const ToolRun run = Replay(Save("expects.hdm", demo));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("replay: failed: expected completed, but it ended with nothing"), std::string::npos)
        << run.output;
}

TEST_F(ReplayTool, RefusedDemosSayWhyInOneLine) {
    Demo changed = StandingDemo();
    changed.fileHash ^= 1;
    Demo missing = StandingDemo();
    missing.level = 42;
    std::snprintf(missing.file, sizeof missing.file, "levels\\42.hlc");
    struct Case {
        const char* label;
        std::string path;
        const char* says;
    } cases[] = {
        {"another level file", Save("changed.hdm", changed), "levels\\01.hlc differs from the file it was made on"},
        {"a missing level", Save("missing.hdm", missing), "levels\\42.hlc is missing"},
        {"a bad line", SaveText("bad.hdm", "HALVEK2 DEMO 1\nlevel x\n"), "line 2: level \"x\" is not a number"},
        {"no file", (Scratch() / "none.hdm").string(), "none.hdm: is missing"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Replay(c.path);
        EXPECT_EQ(run.status, 2) << c.label << ": " << run.output;
        const std::vector<std::string> lines = ToolLines(run.output);
        ASSERT_EQ(lines.size(), 1u) << c.label << ": " << run.output;
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << c.label << ": " << lines[0];
    }
    EXPECT_EQ(RunTool(std::string(kReplay) + " --data data").status, 2);
    EXPECT_EQ(RunTool(std::string(kReplay) + " --data no_such_folder x.hdm").status, 2);
}

}  // namespace
