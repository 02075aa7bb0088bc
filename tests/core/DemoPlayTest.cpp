// SPDX-License-Identifier: GPL-3.0-or-later
// Demos in the whole program, in a real window with the game's own data: a play recorded with
// DEMO_RECORD from real key presses and played back with DEMO_PLAY (fast) ends at the same
// tick in the same state, every hash matching; DEMO_PLAY refuses a demo made on another level
// file, a malformed one and a name with a folder, each with one console line.
#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "core/MainLoop.h"
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/StateHash.h"
#include "platform/Renderer.h"
#include "platform/System.h"
#include "screens/LiveGame.h"
#include "tests/DisplayGuard.h"
#include "tests/KeyEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Passes of the loop until the condition holds or about ten seconds have gone by.
template <typename Condition>
bool RunPassesUntil(Condition done) {
    for (int i = 0; i < 10000 && !done(); ++i) {
        if (RunPass()) {
            SDL_Delay(1);
        }
    }
    return done();
}

// Holds the key down until the recording has reached the tick.
void HoldUntilTick(SDL_Scancode key, uint32_t tick) {
    PushKey(SDL_KEYDOWN, key);
    EXPECT_TRUE(RunPassesUntil([tick] { return demoSession.tick >= tick; }));
    PushKey(SDL_KEYUP, key);
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST(DemoInTheGame, ARecordedPlayPlaysBackToTheSameEnd) {
    REQUIRE_DISPLAY();
    messageBoxesShown = false;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    char folder[] = "/tmp/halvek2_demo_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // Back to the test's own folder however the test ends, so later tests of this program
    // still find their data.
    struct Restore {
        const char* previous;
        const char* folder;
        ~Restore() {
            RunCommand("DEMO_FAST 0");
            if (chdir(previous) != 0) {
                std::perror("chdir");
            }
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } restore{previous, folder};
    ASSERT_EQ(symlink((std::string(previous) + "/data").c_str(), (std::string(folder) + "/data").c_str()), 0);
    ASSERT_EQ(chdir(folder), 0);
    ASSERT_EQ(StartUp(), 1);
    mainLoop.quitRequested = 0;
    EXPECT_TRUE(RunPassesUntil([] { return renderer.frameCount >= 3; }));

    // Recording from the title starts level 1; the keys come from the window as a player's.
    RunCommand("DEMO_RECORD walk");
    ASSERT_TRUE(RunPassesUntil([] { return demoSession.mode == DEMO_RECORDING; }));
    ASSERT_EQ(liveGame.gameState, GAME_PLAY);
    HoldUntilTick(SDL_SCANCODE_UP, 40);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_UP);
    HoldUntilTick(SDL_SCANCODE_SPACE, 45);
    HoldUntilTick(SDL_SCANCODE_LEFT, 110);
    PushKey(SDL_KEYUP, SDL_SCANCODE_UP);
    EXPECT_TRUE(RunPassesUntil([] { return demoSession.tick >= 160; }));
    RunCommand("DEMO_STOP");
    const uint32_t ticks = demoSession.demo.end;
    const uint64_t endHash = GameStateHash(liveGame);
    char endLine[160];
    std::snprintf(endLine, sizeof endLine, "Demo walk: end at tick %u, level %u, lives %d, score %u", ticks,
                  liveGame.levelNumber, liveGame.lives, liveGame.score);
    EXPECT_EQ(std::string(console.log[0]), "Demo walk: recorded demos/walk.hdm, " + std::to_string(ticks) + " ticks");
    Demo recorded;
    DemoError error;
    ASSERT_TRUE(LoadDemo("demos/walk.hdm", &recorded, &error)) << error.line << ": " << error.message;
    EXPECT_GE(recorded.hashes.size(), 3u);
    EXPECT_GE(recorded.runs.size(), 4u);  // the keys changed as they were pressed

    // Played back as fast as it goes, it ends where the recording ended.
    RunCommand("DEMO_FAST 1");
    RunCommand("DEMO_PLAY walk");
    // A fast machine plays the whole demo inside one pass, so the test waits for the result,
    // never for the playing state in between.
    EXPECT_TRUE(RunPassesUntil([] {
        return demoSession.pending == DEMO_IDLE && demoSession.mode == DEMO_IDLE &&
               demoSession.result != DEMO_RESULT_NONE;
    }));
    EXPECT_EQ(demoSession.result, DEMO_RESULT_ENDED);
    EXPECT_EQ(demoSession.nextHash, recorded.hashes.size());  // every hash line compared
    EXPECT_EQ(demoSession.endHash, endHash);  // the pass may have run on past the end
    EXPECT_STREQ(console.log[0], endLine);

    // Refusals, one line each.
    std::string changed;
    {
        std::ifstream in("demos/walk.hdm", std::ios::binary);
        changed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t at = changed.find("file levels\\01.hlc ") + 19;
    changed[at] = changed[at] == '0' ? '1' : '0';
    WriteText("demos/other.hdm", changed);
    WriteText("demos/bad.hdm", "HALVEK2 DEMO 1\nlevel 1\nlives three\n");
    struct Case {
        const char* command;
        const char* line;
    } cases[] = {
        {"DEMO_PLAY other", "Demo other: levels\\01.hlc differs from the file it was made on"},
        {"DEMO_PLAY bad", "Demo bad: line 3: lives \"three\" is not a number from 1 to 999"},
        {"DEMO_PLAY ../walk", "Demo names are plain file names: letters, digits, '_', '-' and '.'"},
        {"DEMO_PLAY none", "Demo none: demos/none.hdm is missing"},
        {"DEMO_STOP", "No demo is recording or playing"},
    };
    for (const Case& c : cases) {
        RunCommand(c.command);
        EXPECT_STREQ(console.log[0], c.line) << c.command;
        EXPECT_EQ(demoSession.mode, DEMO_IDLE) << c.command;
    }

    ShutDown();
    renderer.Destroy();
}

}  // namespace
