// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped levels and their proofs: every level has a demo in content/levels that finishes
// it through the game's own ticks with at least 15 of its 100 air left and no life lost; and
// the whole game played from the title, proof after proof, reaches the won ending, returns to
// the title, keeping no record of the proofs' score (a replay is not the player's own play).
#include "base/Console.h"
#include "core/ConfigWriter.h"
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/LevelLoad.h"
#include "platform/Renderer.h"
#include "resources/PackageSystem.h"
#include "screens/GameScreens.h"
#include "screens/LiveGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr float kAirToSpare = 15.0f;

// The numbered levels of content/levels, in order.
std::vector<std::string> LevelNumbers() {
    std::vector<std::string> numbers;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(HALVEK_SOURCE_DIR) / "content/levels")) {
        const std::string stem = e.path().stem().string();
        if (e.path().extension() == ".json" && stem.size() == 2 && std::isdigit(stem[0]) && std::isdigit(stem[1])) {
            numbers.push_back(stem);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string ProofPath(const std::string& number) {
    return (fs::path(HALVEK_SOURCE_DIR) / "content/levels" / (number + ".hdm")).string();
}

// The built data folder, read through a package system of the test's own.
PackageSystem* DataFiles() {
    static PackageSystem files;
    std::snprintf(files.folder, sizeof files.folder, "data");
    return &files;
}

class Proof : public testing::TestWithParam<std::string> {};

// Each proof plays headless in a simulation of its own with a session of its own.
TEST_P(Proof, FinishesItsLevelWithAirToSpare) {
    Simulation sim(DataFiles());
    GameState& g = sim.state;
    DemoSession session;
    Demo demo;
    DemoError error;
    ASSERT_TRUE(LoadDemo(ProofPath(GetParam()).c_str(), &demo, &error))
        << GetParam() << ".hdm: line " << error.line << ": " << error.message;
    EXPECT_EQ(demo.level, static_cast<uint32_t>(std::stoi(GetParam())));
    EXPECT_EQ(demo.expect, DEMO_EXPECT_COMPLETED);
    char why[160] = {};
    ASSERT_TRUE(CheckDemoLevel(g.files, demo, why, sizeof why)) << why;
    ASSERT_TRUE(StartDemoPlayback(session, g, demo, GetParam().c_str()));
    PlayDemoHeadless(session, g);
    EXPECT_EQ(session.result, DEMO_RESULT_ENDED) << "differs at tick " << session.differsAt;
    EXPECT_EQ(session.outcome, DEMO_EXPECT_COMPLETED);
    EXPECT_GE(session.finishAir, kAirToSpare);
    EXPECT_EQ(g.lives, demo.lives);
    EXPECT_EQ(g.levelNumber, demo.level + 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, Proof, testing::ValuesIn(LevelNumbers()),
                         [](const testing::TestParamInfo<std::string>& info) { return "level_" + info.param; });

// Presses the key on every tick until the live game's state changes; false when it does not.
bool PressUntilStateChanges(uint8_t key, int maxTicks) {
    const uint8_t before = liveGame.gameState;
    for (int i = 0; i < maxTicks && liveGame.gameState == before; ++i) {
        inputState.keys[key] = 1;
        TickGameScreen();  // the demo session's hooks run round the tick, as in the main loop
    }
    inputState.keys[key] = 0;
    return liveGame.gameState != before;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The live game as the window plays it, over the built data, quiet on standard output; the
// data folder, the console's echo, the key flags and the demo session are given back however
// the test ends.
struct LiveGameOverData {
    char folder[sizeof packageSystem.folder] = {};
    uint8_t echo = 1;

    LiveGameOverData() {
        std::snprintf(folder, sizeof folder, "%s", packageSystem.folder);
        echo = console.echo;
        std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "data");
        console.echo = 0;
        static bool assetsLoaded = false;
        if (!assetsLoaded) {
            LoadLiveGameAssets();
            assetsLoaded = true;
        }
        demoSession = DemoSession();
    }
    ~LiveGameOverData() {
        StopDemo(demoSession, liveGame);
        demoSession = DemoSession();
        DeleteAllActors(liveGame);
        inputState = InputState();
        std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "%s", folder);
        console.echo = echo;
    }
};

// A world's "complete" scene between two levels: the screen's ticks until it moves on by itself
// (it draws nothing from the random generator, so the next proof starts where the last ended).
void PassWorldScene(GameState& g) {
    if (g.gameState != GAME_END || g.worldEnd == 0) {
        return;
    }
    const uint32_t random = g.random;
    for (int t = 0; t < 1000 && g.gameState == GAME_END && g.worldEnd != 0; ++t) {
        TickGameScreen();
    }
    EXPECT_EQ(g.worldEnd, 0u) << "the world's scene did not end";
    EXPECT_EQ(g.random, random);
}

TEST(WholeGame, FromTheTitleThroughEveryProofToTheEndingAndBack) {
    const LiveGameOverData live;
    GameState& g = liveGame;
    g.gameState = GAME_TITLE;
    g.highScore = 0;
    g.score = 0;
    g.random = 1;
    ASSERT_TRUE(PressUntilStateChanges(0x20, 500)) << "the title did not start a game";
    const std::vector<std::string> levels = LevelNumbers();
    ASSERT_FALSE(levels.empty());
    for (const std::string& number : levels) {
        PassWorldScene(g);
        ASSERT_EQ(g.gameState, GAME_PLAY) << "before level " << number;
        ASSERT_EQ(g.levelNumber, static_cast<uint32_t>(std::stoi(number)));
        Demo demo;
        DemoError error;
        ASSERT_TRUE(LoadDemo(ProofPath(number).c_str(), &demo, &error)) << number;
        // The proofs are made one after the other: each starts where the one before ended,
        // so its hash lines hold in a whole game too. (The first takes the random generator
        // from its file, as every demo does at its first tick: the title has drawn on it for
        // as long as it was shown.)
        EXPECT_EQ(demo.score, g.score) << "level " << number;
        if (number != levels.front()) {
            EXPECT_EQ(demo.random, g.random) << "level " << number;
        }
        EXPECT_EQ(demo.lives, g.lives) << "level " << number;
        ASSERT_TRUE(ContinueWithDemo(demoSession, g, demo, number.c_str()));
        for (uint32_t t = 0; t <= demo.end && demoSession.mode == DEMO_PLAYING; ++t) {
            TickGameScreen();
        }
        ASSERT_EQ(demoSession.result, DEMO_RESULT_ENDED) << "level " << number << " differs at tick "
                                                         << demoSession.differsAt;
        ASSERT_EQ(demoSession.outcome, DEMO_EXPECT_COMPLETED) << "level " << number;
    }
    PassWorldScene(g);
    ASSERT_EQ(g.gameState, GAME_END);
    EXPECT_STREQ(g.endSceneFile, "levels\\done.hlc");
    EXPECT_GT(g.score, 0u);
    // The score was the proofs', not the player's: no record is kept or said.
    EXPECT_EQ(g.highScore, 0u);
    for (const char* line : console.log) {
        EXPECT_EQ(std::strstr(line, "New high score"), nullptr) << line;
    }

    // The ending takes a key once its first second is over, and goes back to the title.
    ASSERT_TRUE(PressUntilStateChanges(0x0D, 200)) << "the ending did not end";
    EXPECT_EQ(g.gameState, GAME_TITLE);

    // The configuration as the game writes it at exit.
    const std::string path = "wholegame_config_" + std::to_string(getpid()) + ".hbt";
    ASSERT_EQ(WriteConfigFile(path.c_str()), 1);
    const std::string text = ReadText(path);
    std::remove(path.c_str());
    EXPECT_EQ(text.find("HIGHSCORE"), std::string::npos) << text;
}

}  // namespace
