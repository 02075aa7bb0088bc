// SPDX-License-Identifier: GPL-3.0-or-later
// The game's flow driven by its real ticks on levels made in the test: a new game, the next
// level after the air count-down, a lost life restarting the level from memory, the last life
// and a missing level ending in their end scenes, the end sequence back to the title, the
// pause, the debug keys (through the live key flags) and the flow lines; and in the live game
// the score label's two spellings and the HIGHSCORE command.
#include "tests/game/GameFixture.h"

#include "base/CommandRegistry.h"
#include "core/Commands.h"
#include "game/GameSound.h"
#include "game/StateHash.h"
#include "screens/GameScreens.h"

#include <cmath>

namespace {

using namespace gamefixture;

constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kKeyG = 0x47;
constexpr uint8_t kKeyO = 0x4F;
constexpr uint8_t kShift = 0x10;

void WriteFlowLevels() {
    WriteLevel("01", Level("First", {Entity("player", {0, 0, 0}), Entity("key1", {40, 0, 0}),
                                     Entity("key2", {-40, 0, 0})}));
    WriteLevel("02", Level("Second", {Entity("player", {0, 0, 100})}));
    WriteLevel("end", Level("Game over scene", {Entity("player_prop"), Entity("foot")}));
    WriteLevel("done", Level("Finale", {Entity("player_dance")}));
}

// The key that leaves the end sequence, held.
TickInput LeavingKey() {
    TickInput input;
    input.leavingKey = 1;
    return input;
}

TickInput Pause() {
    TickInput input;
    input.held = TICK_KEY_PAUSE;
    return input;
}

std::vector<std::string> Lines(const std::string& text);

class GameFlow : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        WriteFlowLevels();
    }

    // Ticks until the state or the level changes, at most `limit`; the ticks it took.
    int TicksUntilChange(int limit) {
        const uint8_t state = g.gameState;
        const uint32_t level = g.levelNumber;
        const int32_t livesBefore = g.lives;
        for (int i = 1; i <= limit; ++i) {
            QuietTick(g);
            if (g.gameState != state || g.levelNumber != level || g.lives != livesBefore) {
                return i;
            }
        }
        return -1;
    }
};

class LiveGameFlow : public LiveGameTest {
protected:
    void SetUp() override {
        LiveGameTest::SetUp();
        WriteFlowLevels();
    }
};

TEST_F(GameFlow, ANewGameStartsLevelOneFromZero) {
    g.score = 900;
    g.highScore = 2000;
    g.lives = 0;
    NewGame(g);
    EXPECT_EQ(g.gameState, GAME_PLAY);
    EXPECT_EQ(g.levelNumber, 1u);
    EXPECT_EQ(g.loadedLevel, 1u);
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(g.score, 0u);
    EXPECT_EQ(g.highScore, 2000u);
    EXPECT_STREQ(g.level->name, "First");
    ASSERT_NE(g.Player(), nullptr);
    EXPECT_EQ(SlotsOfKind(g, "key").size(), 2u);
    EXPECT_FLOAT_EQ(g.air, 100.0f);
    EXPECT_FLOAT_EQ(g.fadeAlpha, 1.0f);  // the white flash
}

TEST_F(GameFlow, TheCountDownFromAFullTankTakes125TicksFor1250PointsWith32Blips) {
    NewGame(g);
    g.levelComplete = 1;
    const uint32_t blips = g.sampleRequests[SAMPLE_BLIP];
    EXPECT_EQ(TicksUntilChange(200), 125);
    EXPECT_EQ(g.score, 1250u);
    EXPECT_EQ(g.sampleRequests[SAMPLE_BLIP] - blips, 32u);
    // The next level is loaded and started.
    EXPECT_EQ(g.levelNumber, 2u);
    EXPECT_EQ(g.loadedLevel, 2u);
    EXPECT_STREQ(g.level->name, "Second");
    EXPECT_EQ(g.levelComplete, 0u);
    EXPECT_FLOAT_EQ(g.air, 100.0f);
}

TEST_F(LiveGameFlow, TheScoreLabelReadsTheSameAfterALoadAndAfterAnAward) {
    NewGame(g);
    PlayLiveGameEvents();
    EXPECT_EQ(LabelText(scorePanel, 1), "Score:00000");
    EXPECT_EQ(LabelText(scorePanel, 0), "High-score:00000");
    g.levelComplete = 1;
    PlayTick(g, TickInput{});
    PlayLiveGameEvents();
    EXPECT_EQ(LabelText(scorePanel, 1), "Score:00010");
    EXPECT_EQ(LabelText(scorePanel, 0), "High-score:00010");
}

// A lost life's second is the view's alone: it starts with the restart, the icon that went
// is the last one shown before, it runs out after its 50 ticks, and the state plays as one
// with no view round it does, hash for hash.
TEST_F(LiveGameFlow, ALostLifesSecondIsTheViewsAlone) {
    NewGame(g);
    PlayLiveGameEvents();
    EXPECT_EQ(liveGameView.lifeLostTicks, 0);
    GameState twin = g;
    LoseLife(g, LIFE_LOST_FALL);
    LoseLife(twin, LIFE_LOST_FALL);
    PlayLiveGameEvents();
    twin.events.Clear();
    EXPECT_EQ(liveGameView.lifeLostTicks, kLifeLostViewTicks);
    EXPECT_EQ(liveGameView.lostIcon, 2) << "3 lives showed icons 1 and 2; 2 lives show icon 1";
    for (int i = 0; i < kLifeLostViewTicks; ++i) {
        ScreenOfState(g.gameState).tick(TickInput{});
        PlayLiveGameEvents();
        PlayTick(twin, TickInput{});
        twin.events.Clear();
        ASSERT_EQ(GameStateHash(g), GameStateHash(twin)) << "tick " << i;
    }
    EXPECT_EQ(liveGameView.lifeLostTicks, 0);
}

// Both endings show the final score, and "New high score!" only when the player's own game
// beat the high score it began with; the title shows the high score.
TEST_F(LiveGameFlow, TheEndingsShowTheScoreAndTheTitleTheHighScore) {
    struct EndCase {
        const char* label;
        uint32_t highAtStart;
        uint8_t demoInGame;
        const char* second;
    };
    const EndCase cases[] = {
        {"beaten", 100, 0, "New high score!"},
        {"not beaten", 5000, 0, ""},
        {"a demo's score", 100, 1, ""},
    };
    for (const EndCase& c : cases) {
        NewGame(g);
        PlayLiveGameEvents();
        g.score = 1250;
        g.highScoreAtGameStart = c.highAtStart;
        g.highScore = c.highAtStart > g.score ? c.highAtStart : g.score;
        g.demoInGame = c.demoInGame;
        debugSwitches.overlay = 1;
        TickInput over;
        over.debug = TICK_DEBUG_GAME_OVER;
        PlayTick(g, over);
        debugSwitches.overlay = 0;
        PlayLiveGameEvents();
        ASSERT_EQ(g.gameState, GAME_END) << c.label;
        EXPECT_EQ(LabelText(endScorePanel, 0), "Score:01250") << c.label;
        EXPECT_EQ(LabelText(endScorePanel, 1), c.second) << c.label;
        g.gameState = GAME_TITLE;
    }
    g.highScore = 77;
    PlayLiveGameEvents();
    EXPECT_EQ(LabelText(titleScorePanel, 0), "High score:00077");
}

TEST_F(GameFlow, ALostLifeRestartsTheLevelFromMemoryWithEveryKeyBack) {
    NewGame(g);
    g.actors.Remove(SlotsOfKind(g, "key")[0]);
    RemoveLevel("01");  // a reload would fail
    g.air = 0.01f;
    const uint32_t deaths = g.sampleRequests[SAMPLE_DIE];
    EXPECT_EQ(TicksUntilChange(1), 1);
    EXPECT_EQ(g.lives, 2);
    EXPECT_EQ(g.gameState, GAME_PLAY);
    EXPECT_STREQ(g.level->name, "First");
    EXPECT_EQ(SlotsOfKind(g, "key").size(), 2u);
    EXPECT_FLOAT_EQ(g.air, 100.0f);
    EXPECT_EQ(g.sampleRequests[SAMPLE_DIE] - deaths, 1u);
}

TEST_F(GameFlow, TheLastLifeEndsInTheGameOverScene) {
    NewGame(g);
    g.lives = 1;
    g.air = 0.01f;
    QuietTick(g);
    EXPECT_EQ(g.lives, 0);
    EXPECT_EQ(g.gameState, GAME_END);
    EXPECT_STREQ(g.endSceneFile, "levels\\end.hlc");
    EXPECT_STREQ(g.endScene->name, "Game over scene");
    EXPECT_EQ(g.Player(), nullptr);
    EXPECT_EQ(SlotsOfKind(g, "player").size(), 1u);  // the prop
    EXPECT_EQ(SlotsOfKind(g, "foot").size(), 1u);
    EXPECT_FLOAT_EQ(g.fadeAlpha, 1.0f);
    EXPECT_FLOAT_EQ(g.sceneClock, 0.0f);
}

TEST_F(GameFlow, AMissingNextLevelEndsTheGameAsWonKeepingTheLevelNumber) {
    RemoveLevel("02");
    NewGame(g);
    g.levelComplete = 1;
    g.air = 0.5f;
    QuietTick(g);
    EXPECT_EQ(g.gameState, GAME_END);
    EXPECT_STREQ(g.endSceneFile, "levels\\done.hlc");
    EXPECT_STREQ(g.endScene->name, "Finale");
    EXPECT_EQ(g.levelNumber, 2u);
    EXPECT_FLOAT_EQ(g.fadeAlpha, 1.0f);
    EXPECT_STREQ(g.level->name, "First");  // the old level stays loaded
}

// After the last level of each world but the last, a scene says which world is done and shows
// the score, then the next world's first level starts by itself (or at a key after the first
// second). The last world's last level, and a world with no level after it, end as any other.
TEST_F(GameFlow, AWorldsLastLevelShowsItsSceneThenTheNextWorldsFirstLevel) {
    WriteLevel("world", Level("World scene", {Entity("player_dance")}));
    const struct {
        uint32_t level;
        bool nextThere;
        uint32_t world;           // 0: no world scene
        bool key;                 // the leaving key held throughout
        uint8_t stateAfter;       // once the scene is over
        const char* sceneAfter;   // the end scene then (null: none)
    } cases[] = {
        {5, true, 1, false, GAME_PLAY, nullptr},
        {10, true, 2, true, GAME_PLAY, nullptr},
        {15, false, 3, false, GAME_END, "levels\\done.hlc"},
        {20, true, 0, false, GAME_PLAY, nullptr},
        {4, true, 0, false, GAME_PLAY, nullptr},
    };
    for (const auto& c : cases) {
        char name[8];
        std::snprintf(name, sizeof name, "%02u", c.level);
        char next[8];
        std::snprintf(next, sizeof next, "%02u", c.level + 1);
        WriteLevel(name, Level("Last", {Entity("player", {0, 0, 0})}));
        if (c.nextThere) {
            WriteLevel(next, Level("Next", {Entity("player", {0, 0, 100})}));
        } else {
            RemoveLevel(next);
        }
        g.Reset();
        g.levelNumber = c.level;
        StartLevel(g);
        ASSERT_EQ(g.gameState, GAME_PLAY) << c.level;
        g.events.Clear();
        g.levelComplete = 1;
        g.air = 0.5f;
        testing::internal::CaptureStdout();
        QuietTick(g);
        std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
        ASSERT_FALSE(lines.empty()) << c.level;
        EXPECT_EQ(g.levelNumber, c.level + 1) << c.level;
        if (c.world == 0) {
            EXPECT_EQ(g.worldEnd, 0u) << c.level;
            EXPECT_EQ(g.gameState, c.stateAfter) << c.level;
            RemoveLevel(name);
            RemoveLevel(next);
            continue;
        }
        const std::string done = "World " + std::to_string(c.world) + " complete, score " + std::to_string(g.score);
        EXPECT_EQ(lines.back(), done) << c.level;
        EXPECT_EQ(g.gameState, GAME_END) << c.level;
        EXPECT_EQ(g.worldEnd, c.world) << c.level;
        EXPECT_STREQ(g.endSceneFile, "levels\\world.hlc") << c.level;
        EXPECT_STREQ(g.endScene->name, "World scene") << c.level;
        EXPECT_EQ(g.Player(), nullptr) << c.level;
        TickInput input;
        input.leavingKey = c.key ? 1 : 0;
        int ticks = 0;
        const uint32_t random = g.random;
        while (g.gameState == GAME_END && g.worldEnd != 0 && ticks < 400) {
            EndSequenceTick(g, input);
            g.events.Clear();
            ++ticks;
            if (g.worldEnd != 0) {
                ASSERT_EQ(g.random, random) << "the scene drew on the random generator";
            }
        }
        // A key moves on once the first second is over; otherwise the scene lasts four.
        EXPECT_EQ(ticks, c.key ? 51 : 201) << c.level;
        EXPECT_EQ(g.worldEnd, 0u) << c.level;
        EXPECT_EQ(g.gameState, c.stateAfter) << c.level;
        if (c.sceneAfter != nullptr) {
            EXPECT_STREQ(g.endSceneFile, c.sceneAfter) << c.level;
        } else {
            EXPECT_EQ(g.levelNumber, c.level + 1) << c.level;
            EXPECT_EQ(g.loadedLevel, c.level + 1) << c.level;
            EXPECT_STREQ(g.level->name, "Next") << c.level;
            EXPECT_NE(g.Player(), nullptr) << c.level;
            EXPECT_EQ(g.lives, 3) << c.level;
        }
        RemoveLevel(name);
        RemoveLevel(next);
    }
}

// Only a missing next level means the set is done. A next level that is there but cannot be
// used is no win: one line names it and why, the game goes back to the title, and the score of
// the game cut short is no record (the high score is what it was when the game began).
TEST_F(GameFlow, ADamagedNextLevelGoesBackToTheTitleWithNoRecord) {
    const fs::path next = Folder() / "levels" / "02.hlc";
    const struct {
        const char* label;
        void (*damage)(const fs::path& file);
        const char* why;
    } cases[] = {
        {"cut short",
         [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); },
         "is not a location the game can read"},
        {"a folder",
         [](const fs::path& file) {
             fs::remove(file);
             fs::create_directory(file);
         },
         "is not a regular file"},
        {"larger than a level may be",
         [](const fs::path& file) { fs::resize_file(file, 3ull << 30); },
         "is larger than 67108864 bytes"},
    };
    for (const auto& c : cases) {
        WriteLevel("01", Level("First", {Entity("player", {0, 0, 0})}));
        fs::remove_all(next);
        WriteLevel("02", Level("Second", {Entity("player", {0, 0, 100})}));
        c.damage(next);
        g.highScore = 5;
        testing::internal::CaptureStdout();
        NewGame(g);
        g.levelComplete = 1;
        g.air = 0.5f;
        QuietTick(g);  // level 1 completed with 10 points; level 2 cannot be played
        const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "Level 1: First", "Level 1 completed, score 10",
                             std::string("Level 2 cannot be played: levels\\02.hlc ") + c.why}))
            << c.label;
        EXPECT_EQ(g.gameState, GAME_TITLE) << c.label;
        EXPECT_EQ(g.highScore, 5u) << c.label;
        EXPECT_EQ(g.Player(), nullptr) << c.label;
        // A game started again from the title meets the same level the same way.
        g.events.Clear();
        NewGame(g);
        g.events.Clear();
        EXPECT_EQ(g.gameState, GAME_PLAY) << c.label;
        EXPECT_EQ(g.levelNumber, 1u) << c.label;
    }
    fs::remove_all(next);
}

// Through the live key flags: which keys leave and which flags are cleared are the live
// loop's share.
TEST_F(GameFlow, TheEndSequenceTakesAKeyOnlyAfterItsFirstSecond) {
    NewGame(g);
    g.lives = 1;
    g.air = 0.01f;
    QuietTick(g);
    ASSERT_EQ(g.gameState, GAME_END);
    inputState.keys[kShift] = 1;  // does not count
    inputState.keys[kSpace] = 1;
    int ticks = 0;
    while (g.gameState == GAME_END && ticks < 200) {
        LiveKeysTick(g);
        ++ticks;
        if (g.gameState == GAME_END) {
            ASSERT_LE(g.sceneClock, 1.0f) << "left at tick " << ticks;
            ASSERT_EQ(inputState.keys[kSpace], 1) << "cleared at tick " << ticks;
        }
    }
    EXPECT_EQ(g.gameState, GAME_TITLE);
    EXPECT_GE(ticks, 50);
    EXPECT_LE(ticks, 51);
    EXPECT_EQ(inputState.keys[kSpace], 0);
    EXPECT_EQ(inputState.keys[kShift], 0);  // every flag is cleared on leaving
    EXPECT_EQ(g.endScene->objectCount, 0);
    EXPECT_FLOAT_EQ(g.sceneClock, 0.0f);
    // The end camera looks at the scene from its fixed place.
    EXPECT_FLOAT_EQ(g.camera.position.z, 1080.9f);
}

// Only keys that leave count: Shift alone keeps the end sequence however long it is held.
TEST_F(GameFlow, ShiftAloneDoesNotLeaveTheEndSequence) {
    NewGame(g);
    g.lives = 1;
    g.air = 0.01f;
    QuietTick(g);
    ASSERT_EQ(g.gameState, GAME_END);
    inputState.keys[kShift] = 1;
    for (int i = 0; i < 100; ++i) {
        LiveKeysTick(g);
    }
    EXPECT_EQ(g.gameState, GAME_END);
    EXPECT_EQ(inputState.keys[kShift], 1);
}

TEST_F(GameFlow, ANewGameAfterAGameOverLoadsLevelOneAgain) {
    NewGame(g);
    g.lives = 1;
    g.air = 0.01f;
    QuietTick(g);
    for (int i = 0; i < 60 && g.gameState == GAME_END; ++i) {
        EndSequenceTick(g, LeavingKey());
    }
    ASSERT_EQ(g.gameState, GAME_TITLE);
    EXPECT_EQ(g.takenLeavingKey, 1);
    EXPECT_EQ(g.inputReset, 1) << "every key flag is to be cleared on leaving";
    std::snprintf(g.level->name, sizeof g.level->name, "%s", "stale");
    NewGame(g);
    EXPECT_STREQ(g.level->name, "First");
    EXPECT_EQ(g.lives, 3);
}

TEST_F(GameFlow, PauseFreezesAirPhysicsAndParticlesWhileTheCameraOrbits) {
    NewGame(g);
    QuietTick(g);
    ParticleSpawn spark;
    spark.velocity = {1, 0, 0};
    spark.ageRate = 0.001f;
    const int slot = g.particles.Spawn(spark);
    PlayTick(g, Pause());
    EXPECT_EQ(g.taken & TICK_KEY_PAUSE, TICK_KEY_PAUSE) << "the pause takes its key";
    EXPECT_EQ(g.orbitMode, 1);
    const float airPaused = g.air;
    const float clockPaused = g.sceneClock;
    for (int i = 0; i < 40; ++i) {
        QuietTick(g);
    }
    EXPECT_FLOAT_EQ(g.air, airPaused);
    EXPECT_FLOAT_EQ(g.sceneClock, clockPaused);
    EXPECT_FLOAT_EQ(g.particles.pool[slot].position.x, 0.0f);
    EXPECT_LE(g.fadeAlpha, 0.0f);  // the flash still fades while paused
    // The camera circles 150 units out, 5 up from the player's line of sight.
    const Vec3 p = g.Player()->position;
    const float dx = g.camera.position.x - p.x;
    const float dy = g.camera.position.y - p.y;
    const float dz = g.camera.position.z - p.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), std::sqrt(150.0f * 150.0f + 25.0f),
                0.01f);
    EXPECT_NEAR(g.orbitClock, 41 * 0.05f, 1e-3f);
    PlayTick(g, Pause());
    EXPECT_EQ(g.orbitMode, 0);
    EXPECT_LT(g.air, airPaused);
    EXPECT_FLOAT_EQ(g.particles.pool[slot].position.x, 1.0f);
}

// Through the live key flags: the live loop hands the debug keys in only with the overlay on.
TEST_F(GameFlow, DebugKeysActOnlyWithTheOverlay) {
    NewGame(g);
    inputState.keys[kKeyO] = 1;
    inputState.keys[kKeyG] = 1;
    LiveKeysTick(g);
    EXPECT_EQ(SlotsOfKind(g, "key").size(), 2u);
    EXPECT_EQ(g.gameState, GAME_PLAY);
    EXPECT_EQ(inputState.keys[kKeyG], 1);  // left for another consumer

    debugSwitches.overlay = 1;
    inputState.keys[kKeyG] = 0;
    LiveKeysTick(g);
    EXPECT_TRUE(SlotsOfKind(g, "key").empty());
    EXPECT_EQ(inputState.keys[kKeyO], 0);
    EXPECT_NE(g.Player(), nullptr);

    inputState.keys[kKeyG] = 1;
    LiveKeysTick(g);
    EXPECT_EQ(inputState.keys[kKeyG], 0);
    EXPECT_EQ(g.lives, 0);
    EXPECT_EQ(g.gameState, GAME_END);
    EXPECT_STREQ(g.endSceneFile, "levels\\end.hlc");
}

TEST_F(GameFlow, APlaySceneWithoutAPlayerKeepsItsAir) {
    WriteLevel("01", Level("Empty", {Entity("key1")}));
    NewGame(g);
    ASSERT_EQ(g.Player(), nullptr);
    for (int i = 0; i < 10; ++i) {
        QuietTick(g);
    }
    EXPECT_FLOAT_EQ(g.air, 100.0f);
    EXPECT_NEAR(g.sceneClock, 0.2f, 1e-5f);
    EXPECT_EQ(g.gameState, GAME_PLAY);
}

TEST_F(LiveGameFlow, TheHighScoreCommandRewritesItsLabel) {
    NewGame(g);
    PlayLiveGameEvents();
    RunCommand("HIGHSCORE 4321");
    EXPECT_EQ(g.highScore, 4321u);
    EXPECT_EQ(LabelText(scorePanel, 0), "High-score:04321");
    EXPECT_EQ(LabelText(scorePanel, 1), "Score:00000");
}

// Each line of the captured text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST_F(GameFlow, EveryTurnOfTheFlowPrintsItsLine) {
    g.highScore = 5;
    testing::internal::CaptureStdout();
    NewGame(g);                 // Level 1: First
    g.air = 0.01f;
    QuietTick(g);               // Life lost (air), 2 left; Level 1: First
    g.levelComplete = 1;
    g.air = 0.5f;
    QuietTick(g);               // Level 1 completed, score 10; Level 2: Second
    g.levelComplete = 1;
    g.air = 0.5f;
    RemoveLevel("03");
    QuietTick(g);               // Level 2 completed, score 20; All levels done; new high score
    const std::vector<std::string> won = Lines(testing::internal::GetCapturedStdout());
    EXPECT_EQ(won, (std::vector<std::string>{
                       "Level 1: First", "Life lost (air), 2 left", "Level 1: First",
                       "Level 1 completed, score 10", "Level 2: Second",
                       "Level 2 completed, score 20", "All levels done, score 20",
                       "New high score: 20"}));

    // Back on the title, a game lost without beating the high score.
    for (int i = 0; i < 60 && g.gameState == GAME_END; ++i) {
        EndSequenceTick(g, LeavingKey());
    }
    g.events.Clear();
    testing::internal::CaptureStdout();
    NewGame(g);
    g.lives = 1;
    g.air = 0.01f;
    QuietTick(g);
    const std::vector<std::string> lost = Lines(testing::internal::GetCapturedStdout());
    EXPECT_EQ(lost, (std::vector<std::string>{"Level 1: First", "Life lost (air), 0 left",
                                              "Game over, score 0"}));
    // The console keeps the same lines.
    EXPECT_STREQ(console.log[0], "Game over, score 0");
}

// A tick prints nothing itself: its flow lines wait among its events until their owner
// prints them.
TEST_F(GameFlow, FlowLinesWaitAmongTheEventsUntilPrinted) {
    NewGame(g);
    g.air = 0.01f;
    PlayTick(g, TickInput{});
    for (const char* line : console.log) {
        EXPECT_STRNE(line, "Level 1: First") << "printed by the tick";
        EXPECT_STRNE(line, "Life lost (air), 2 left") << "printed by the tick";
    }
    std::vector<std::string> lines;
    for (int i = 0; i < g.events.count; ++i) {
        if (g.events.list[i].kind == EVENT_FLOW_LINE) {
            lines.emplace_back(g.events.list[i].text);
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Level 1: First", "Life lost (air), 2 left",
                                               "Level 1: First"}));
    PrintFlowLines(g);
    EXPECT_STREQ(console.log[0], "Level 1: First");
    EXPECT_STREQ(console.log[1], "Life lost (air), 2 left");
}

TEST(FlowLines, EveryCauseHasItsWord) {
    const struct {
        LifeLostCause cause;
        const char* line;
    } cases[] = {{LIFE_LOST_ENEMY, "Life lost (enemy), 2 left"},
                 {LIFE_LOST_SPIKES, "Life lost (spikes), 2 left"},
                 {LIFE_LOST_FALL, "Life lost (fall), 2 left"},
                 {LIFE_LOST_AIR, "Life lost (air), 2 left"}};
    const auto g = std::make_unique<GameState>();
    for (const auto& c : cases) {
        g->events.Clear();
        PrintLifeLost(*g, c.cause, 2);
        ASSERT_EQ(g->events.count, 1);
        EXPECT_EQ(g->events.list[0].kind, EVENT_FLOW_LINE);
        EXPECT_STREQ(g->events.list[0].text, c.line);
    }
}

}  // namespace
