// SPDX-License-Identifier: GPL-3.0-or-later
// Demos through the real ticks on small levels made in the test: a recorded play played back
// gives the same game with every hash matching; a changed or missing level file is refused;
// a hash that differs stops the playback; a recording ends by itself when the game leaves the
// level, with the flow event it ended with; the live keys survive a playback tick.
#include "GameFixture.h"

#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/Random.h"
#include "game/StateHash.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

using namespace gamefixture;

constexpr uint8_t kUp = 0x26;
constexpr uint8_t kLeft = 0x25;
constexpr uint8_t kSpace = 0x20;

// One game tick as the main loop runs it: the demo hooks round the state's tick.
void GameTick() {
    DemoBeforeTick();
    if (gameState == GAME_PLAY) {
        PlayTick();
    } else if (gameState == GAME_END) {
        EndSequenceTick();
    }
    DemoAfterTick();
}

void HoldKeys(std::initializer_list<uint8_t> keys) {
    for (uint8_t key : {kUp, kLeft, kSpace}) {
        renderer.input.keys[key] = 0;
    }
    for (uint8_t key : keys) {
        renderer.input.keys[key] = 1;
    }
}

// Runs ticks with the keys held (Space pressed again on each tick, as auto-repeat would).
void Ticks(int n, std::initializer_list<uint8_t> keys) {
    for (int i = 0; i < n; ++i) {
        HoldKeys(keys);
        GameTick();
    }
}

LocationData FloorLevel(int tiles = 3) {
    return Level("Demo floor", {Entity("player", {0, 0, 0}, {0, 90, 0})}, tiles);
}

std::string DemoPath(const char* name) {
    return (Folder() / (std::string(name) + ".hdm")).string();
}

class DemoSessionTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        demoSession.mode = DEMO_IDLE;
        demoSession.freshHashes = 0;
    }
    void TearDown() override { StopDemo(); }

    // Records the scripted play of the floor level; returns the state hash at its end.
    uint64_t RecordFloorPlay(const char* name) {
        WriteLevel("01", FloorLevel());
        EXPECT_TRUE(StartDemoRecording(name, DemoPath(name).c_str()));
        Ticks(30, {kUp});
        Ticks(1, {kUp, kSpace});
        Ticks(40, {kUp, kLeft});
        Ticks(30, {});
        const uint64_t hash = GameStateHash();
        StopDemo();
        return hash;
    }

    Demo Load(const char* name) {
        Demo demo;
        DemoError error;
        EXPECT_TRUE(LoadDemo(DemoPath(name).c_str(), &demo, &error)) << error.line << ": " << error.message;
        return demo;
    }
};

TEST_F(DemoSessionTest, ARecordedPlayPlaysBackTheSameGame) {
    score = 700;
    randomState = 12345;
    const uint64_t endHash = RecordFloorPlay("round");
    const Demo demo = Load("round");
    EXPECT_EQ(demo.level, 1u);
    EXPECT_STREQ(demo.file, "levels\\01.hlc");
    EXPECT_EQ(demo.lives, 3);
    EXPECT_EQ(demo.score, 0u);  // a recording starts the level afresh
    EXPECT_EQ(demo.random, 12345u);
    EXPECT_EQ(demo.end, 101u);
    ASSERT_EQ(demo.hashes.size(), 2u);
    EXPECT_EQ(demo.hashes[0].tick, 50u);
    EXPECT_EQ(demo.hashes[1].tick, 100u);
    EXPECT_EQ(std::string(console.log[0]), "Demo round: recorded " + DemoPath("round") + ", 101 ticks");

    char why[160] = {};
    ASSERT_TRUE(CheckDemoLevel(demo, why, sizeof why)) << why;
    randomState = 999;  // the demo brings its own
    ASSERT_TRUE(StartDemoPlayback(demo, "round"));
    PlayDemoHeadless();
    EXPECT_EQ(demoSession.result, DEMO_RESULT_ENDED);
    EXPECT_EQ(demoSession.tick, 101u);
    EXPECT_EQ(GameStateHash(), endHash);
    EXPECT_STREQ(console.log[0], "Demo round: end at tick 101, level 1, lives 3, score 0");
}

// A pad's stick steers relative to the camera and runs; the demo keeps its axes tick by tick.
TEST_F(DemoSessionTest, TheSticksAxesPlayBackTheSame) {
    WriteLevel("01", FloorLevel());
    ASSERT_TRUE(StartDemoRecording("stick", DemoPath("stick").c_str()));
    renderer.input.stickRead = 1;
    for (int i = 0; i < 60; ++i) {
        renderer.input.stickX = i < 30 ? 65535 : 20000;  // right, then forward and left
        renderer.input.stickY = i < 30 ? 32767 : 0;
        Ticks(1, {});
    }
    renderer.input.stickRead = 0;
    const Vec3 end = player->position;
    const uint64_t endHash = GameStateHash();
    StopDemo();
    const Demo demo = Load("stick");
    EXPECT_EQ(demo.InputAt(1).hasStick, 1);
    EXPECT_EQ(demo.InputAt(1).stickX, 65535);
    EXPECT_EQ(demo.InputAt(31).stickY, 0);
    EXPECT_GT(std::fabs(end.x) + std::fabs(end.z), 20.0f);  // it did run
    ASSERT_TRUE(StartDemoPlayback(demo, "stick"));
    PlayDemoHeadless();
    EXPECT_EQ(demoSession.result, DEMO_RESULT_ENDED);
    EXPECT_EQ(GameStateHash(), endHash);
    EXPECT_EQ(renderer.input.stickRead, 0);  // the live pad's reading is back
}

TEST_F(DemoSessionTest, AChangedOrMissingLevelFileIsRefused) {
    RecordFloorPlay("level");
    const Demo demo = Load("level");
    char why[160] = {};
    WriteLevel("01", FloorLevel(4));
    EXPECT_FALSE(CheckDemoLevel(demo, why, sizeof why));
    EXPECT_STREQ(why, "levels\\01.hlc differs from the file it was made on");
    RemoveLevel("01");
    EXPECT_FALSE(CheckDemoLevel(demo, why, sizeof why));
    EXPECT_STREQ(why, "levels\\01.hlc is missing");
}

TEST_F(DemoSessionTest, AHashThatDiffersStopsThePlayback) {
    RecordFloorPlay("differs");
    Demo demo = Load("differs");
    demo.hashes[1].hash ^= 1;
    ASSERT_TRUE(StartDemoPlayback(demo, "differs"));
    PlayDemoHeadless();
    EXPECT_EQ(demoSession.result, DEMO_RESULT_DIFFERS);
    EXPECT_EQ(demoSession.differsAt, 100u);
    EXPECT_EQ(demoSession.mode, DEMO_IDLE);
    EXPECT_STREQ(console.log[0], "Demo differs: differs from the game at tick 100");
    EXPECT_EQ(gameState, GAME_PLAY);  // the game goes on
}

// autoexec.hbt runs before the game's assets load: a playback asked for there starts at the
// first tick, after the load, and plays as it would have later.
TEST_F(DemoSessionTest, APlaybackAskedForBeforeTheGameIsUpStartsAtTheFirstTick) {
    const uint64_t endHash = RecordFloorPlay("early");
    const Demo demo = Load("early");
    gameState = GAME_TITLE;
    QueueDemoPlayback(demo, "early");
    EXPECT_EQ(demoSession.mode, DEMO_IDLE);
    LoadGameAssets();
    EXPECT_EQ(player, nullptr);
    GameTick();
    EXPECT_EQ(demoSession.mode, DEMO_PLAYING);
    EXPECT_EQ(demoSession.tick, 1u);
    PlayDemoHeadless();
    EXPECT_EQ(demoSession.result, DEMO_RESULT_ENDED);
    EXPECT_EQ(GameStateHash(), endHash);
}

// A level started before the assets load (a command in autoexec.hbt) leaves no player behind
// when the load empties the actor table.
TEST_F(DemoSessionTest, LoadingTheAssetsAfterALevelStartLeavesNoPlayer) {
    WriteLevel("01", FloorLevel());
    ASSERT_TRUE(StartDemoLevel(1, 3, 0));
    ASSERT_NE(player, nullptr);
    LoadGameAssets();
    EXPECT_EQ(player, nullptr);
    Ticks(3, {kUp});  // the play tick without a player
    EXPECT_EQ(gameState, GAME_PLAY);
}

TEST_F(DemoSessionTest, LiveKeysSurviveAPlaybackTickAndTheDemosKeysDoNotStay) {
    RecordFloorPlay("keys");
    const Demo demo = Load("keys");
    ASSERT_TRUE(StartDemoPlayback(demo, "keys"));
    renderer.input.keys[kSpace] = 1;  // held live: the demo does not jump, and Space stays
    renderer.input.keys[kUp] = 0;
    for (int i = 0; i < 20; ++i) {
        GameTick();
        EXPECT_EQ(renderer.input.keys[kSpace], 1) << "tick " << i;
        EXPECT_EQ(renderer.input.keys[kUp], 0) << "tick " << i;
    }
    EXPECT_EQ(demoSession.mode, DEMO_PLAYING);
    EXPECT_EQ(player->animState, 1);  // running on the demo's Up, not jumping on the live Space
}

TEST_F(DemoSessionTest, DebugKeysDoNothingWhileADemoRuns) {
    debugSwitches.overlay = 1;
    WriteLevel("01", FloorLevel());
    ASSERT_TRUE(StartDemoRecording("debug", DemoPath("debug").c_str()));
    renderer.input.keys[0x47] = 1;  // G would end the game
    GameTick();
    EXPECT_EQ(gameState, GAME_PLAY);
    EXPECT_EQ(lives, 3);
}

struct EndCase {
    const char* label;
    std::vector<LocationEntityData> entities;
    bool finish;             // a finish object where the player stands
    uint8_t outcome;
    uint8_t stateAfter;
};

// A recording ends by itself when the game leaves the level, and keeps how it ended; played
// back, the demo ends the same way and meets its expect.
TEST_F(DemoSessionTest, ARecordingEndsWhenTheGameLeavesTheLevel) {
    const EndCase cases[] = {
        {"completed, no next level", {Entity("player", {0, 0, 0})}, true, DEMO_EXPECT_COMPLETED, GAME_END},
        {"spikes until the game is over", {Entity("player", {0, 0, 0}), Entity("spike", {0, 0, 0})}, false,
         DEMO_EXPECT_GAME_OVER, GAME_END},
    };
    for (const EndCase& c : cases) {
        SetUp();
        LocationData level = Level("Ends", c.entities, 1);
        if (c.finish) {
            LocationObjectData finish;
            finish.name = "finish";
            finish.textureName = "textures\\01\\finish.tga";
            finish.model = BoxModel({-20, 0, -20}, {20, 50, 20}, MF_SOLID);
            level.objects.push_back(finish);
        }
        WriteLevel("01", level);
        ASSERT_TRUE(StartDemoRecording("ends", DemoPath("ends").c_str())) << c.label;
        for (int i = 0; i < 400 && demoSession.mode == DEMO_RECORDING; ++i) {
            Ticks(1, {});
        }
        EXPECT_EQ(demoSession.mode, DEMO_IDLE) << c.label;
        EXPECT_EQ(gameState, c.stateAfter) << c.label;
        const Demo demo = Load("ends");
        EXPECT_EQ(demo.expect, c.outcome) << c.label;
        EXPECT_EQ(demo.end, demoSession.tick) << c.label;

        ASSERT_TRUE(StartDemoPlayback(demo, "ends")) << c.label;
        PlayDemoHeadless();
        EXPECT_EQ(demoSession.result, DEMO_RESULT_ENDED) << c.label;
        EXPECT_EQ(demoSession.outcome, c.outcome) << c.label;
    }
}

TEST_F(DemoSessionTest, RecordingFromTheTitleStartsLevelOneAfresh) {
    WriteLevel("01", FloorLevel());
    gameState = GAME_TITLE;
    levelNumber = 7;
    lives = 1;
    score = 4000;
    ASSERT_TRUE(StartDemoRecording("title", DemoPath("title").c_str()));
    EXPECT_EQ(gameState, GAME_PLAY);
    EXPECT_EQ(levelNumber, 1u);
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(score, 0u);
    RemoveLevel("01");
    gameState = GAME_TITLE;
    EXPECT_FALSE(StartDemoRecording("none", DemoPath("none").c_str()));
    EXPECT_STREQ(console.log[0], "Demo none: level 1 cannot be loaded");
}

TEST(DemoNames, PlainFileNamesOnly) {
    static const std::string longest(47, 'x');
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"run1", true},         {"level_02-fast.v2", true}, {"", false},
        {".hidden", false},     {"..", false},              {"a/b", false},
        {"a\\b", false},        {"with space", false},      {longest.c_str(), true},
        {"name;rm", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidDemoName(c.name), c.valid) << c.name;
    }
    EXPECT_FALSE(ValidDemoName(std::string(48, 'x').c_str()));
    EXPECT_FALSE(ValidDemoName(nullptr));
}

}  // namespace
