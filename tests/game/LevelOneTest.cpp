// SPDX-License-Identifier: GPL-3.0-or-later
// Level 1 of the built data played to its end by a scripted input through the real ticks:
// the route of content/levels/ROUTES.md, every key taken, the door risen, the finish touched
// with air to spare, and the count-down ending in the next level's start. The same script
// played twice gives the same game tick for tick.
#include "PlayFixture.h"

#include "base/Console.h"
#include "game/Actor.h"
#include "game/GameFlow.h"
#include "resources/PackageSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One stretch of the script: the keys held for a number of ticks. U D L R are the arrows;
// J presses Space once, on the stretch's first tick.
struct Stretch {
    int ticks;
    const char* keys;
    const char* what;  // where the stretch should leave the player
};

const Stretch kRoute[] = {
    {98, "U", "run -z from the meadow towards the first ledge"},
    {1, "UJ", "jump onto the right side's first ledge"},
    {87, "U", "land, over key1 and into the wall at the corner"},
    {20, "L", "turn to -x"},
    {9, "U", "run towards the next ledge"},
    {1, "UJ", "jump onto the ledge at 72, -x along the back"},
    {82, "U", "land, over key2 and into the wall at the corner"},
    {20, "L", "turn to +z"},
    {11, "U", "run towards the next ledge"},
    {1, "UJ", "jump onto the ledge at 108, +z along the left"},
    {82, "U", "land, over key3 and into the wall at the corner"},
    {20, "L", "turn to +x"},
    {10, "U", "run towards the next ledge"},
    {1, "UJ", "jump onto the ledge at 144, +x along the front"},
    {82, "U", "land, over key4 and into the wall at the corner"},
    {20, "L", "turn to -z"},
    {10, "U", "run towards the next ledge"},
    {1, "UJ", "jump onto the ledge at 180, -z along the right"},
    {82, "U", "land, over key5 and into the wall at the corner"},
    {20, "L", "turn to -x"},
    {10, "U", "run towards the next ledge"},
    {1, "UJ", "jump onto the ledge at 216, -x along the back"},
    {82, "U", "land, over key6 and into the wall at the corner"},
    {20, "L", "turn to +z"},
    {11, "U", "run towards the next ledge"},
    {1, "UJ", "jump onto the ledge at 252, +z along the left"},
    {90, "U", "land, over key7 to z 135"},
    {20, "L", "turn to +x"},
    {10, "U", "run towards the front ledge"},
    {1, "UJ", "jump onto the front ledge at 288"},
    {91, "U", "along the front strip into the wall at its end"},
    {41, "D", "step back to the door's line"},
    {20, "L", "turn to -z"},
    {102, "U", "through the door to the finish"},
    {120, "", "the air counted into the score"},
};

// What a run leaves behind, compared between two runs.
struct Snapshot {
    Vec3 position;
    float yaw;
    uint32_t score;
    float air;
    uint32_t random;
    uint8_t state;
    uint8_t completed;
    bool operator==(const Snapshot& o) const {
        return position.x == o.position.x && position.y == o.position.y &&
               position.z == o.position.z && yaw == o.yaw && score == o.score && air == o.air &&
               random == o.random && state == o.state && completed == o.completed;
    }
};

Snapshot Take(const GameState& g) {
    Snapshot s{};
    if (const Actor* player = g.Player()) {
        s.position = player->position;
        s.yaw = player->rotation.y;
    }
    s.score = g.score;
    s.air = g.air;
    s.random = g.random;
    s.state = g.gameState;
    s.completed = static_cast<uint8_t>(g.levelComplete);
    return s;
}

// The built data folder, read through a package system of the test's own.
PackageSystem* DataFiles() {
    static PackageSystem files;
    std::snprintf(files.folder, sizeof files.folder, "data");
    return &files;
}

class LevelOne : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        g.files = DataFiles();
        StartGame();
    }

    // A new game from the title, from the generator's first state.
    void StartGame() {
        ResetPlay();
        g.gameState = GAME_TITLE;
        g.levelNumber = 0;
        g.loadedLevel = 0;
        NewGame(g);
    }

    void HoldKeys(const char* held, bool first) {
        Hold(kUp, std::strchr(held, 'U') != nullptr);
        Hold(kDown, std::strchr(held, 'D') != nullptr);
        Hold(kLeft, std::strchr(held, 'L') != nullptr);
        Hold(kRight, std::strchr(held, 'R') != nullptr);
        if (first && std::strchr(held, 'J') != nullptr) {
            Hold(kSpace);
        }
    }

    // Plays the script; returns a snapshot after every tick.
    std::vector<Snapshot> Play(bool trace) {
        std::vector<Snapshot> ticks;
        for (const Stretch& s : kRoute) {
            for (int t = 0; t < s.ticks; ++t) {
                HoldKeys(s.keys, t == 0);
                Tick();
                ticks.push_back(Take(g));
                const Actor* player = g.Player();
                if (trace && std::getenv("LEVEL_TRACE") != nullptr && player != nullptr) {
                    std::printf("  %4zu %7.2f %7.2f %7.2f yaw %6.1f ground %d\n", ticks.size(),
                                player->position.x, player->position.y, player->position.z,
                                player->rotation.y, g.onGround);
                }
                if (g.gameState != GAME_PLAY || g.levelNumber != 1) {
                    return ticks;
                }
            }
            const Actor* player = g.Player();
            if (trace && player != nullptr) {
                std::printf("%-40s at %7.2f %7.2f %7.2f yaw %6.1f ground %d score %u air %.1f\n",
                            s.what, player->position.x, player->position.y,
                            player->position.z, player->rotation.y, g.onGround, g.score, g.air);
            }
        }
        return ticks;
    }
};

// The level line: "Level 1 completed, score N" among the console's lines.
bool PrintedCompletion(uint32_t* points) {
    for (const auto& line : console.log) {
        if (std::sscanf(line, "Level 1 completed, score %u", points) == 1) {
            return true;
        }
    }
    return false;
}

TEST_F(LevelOne, TheRouteFinishesTheLevelWithAirToSpare) {
    ASSERT_EQ(g.gameState, GAME_PLAY);
    ASSERT_NE(g.Player(), nullptr);
    const std::vector<Snapshot> ticks = Play(true);
    size_t finished = 0;
    while (finished < ticks.size() && ticks[finished].completed == 0) {
        ++finished;
    }
    ASSERT_LT(finished, ticks.size()) << "the finish was never touched";
    EXPECT_EQ(ticks[finished].score, 700u) << "all seven keys taken";
    EXPECT_GT(ticks[finished].air, 60.0f) << "air to spare at the finish";
    EXPECT_EQ(g.levelNumber, 2u) << "the count-down ended and the next level started";
    uint32_t points = 0;
    ASSERT_TRUE(PrintedCompletion(&points));
    EXPECT_EQ(points, g.score);
    EXPECT_GT(g.score, 700u + 800u) << "the air left became points";
    EXPECT_EQ(g.lives, 3) << "no life lost on the way";
}

TEST_F(LevelOne, TheSameInputGivesTheSameGameTickForTick) {
    const std::vector<Snapshot> first = Play(false);
    StartGame();
    const std::vector<Snapshot> second = Play(false);
    ASSERT_EQ(first.size(), second.size());
    for (size_t t = 0; t < first.size(); ++t) {
        ASSERT_TRUE(first[t] == second[t]) << "tick " << t;
    }
    EXPECT_NE(first.back().random, 1u) << "the run drew random numbers";
}

}  // namespace
