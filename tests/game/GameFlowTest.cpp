// SPDX-License-Identifier: GPL-3.0-or-later
// The game's flow driven by its real ticks on levels made in the test: a new game, the next
// level after the air count-down, a lost life restarting the level from memory, the last life
// and a missing level ending in their end scenes, the end sequence back to the title, the
// score label's two spellings, the pause, the debug keys and the flow lines on standard
// output.
#include "tests/game/GameFixture.h"

#include "core/Commands.h"
#include "game/GameSound.h"

#include <cmath>

namespace {

using namespace gamefixture;

constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kKeyP = 0x50;
constexpr uint8_t kKeyG = 0x47;
constexpr uint8_t kKeyO = 0x4F;
constexpr uint8_t kShift = 0x10;

std::vector<std::string> Lines(const std::string& text);

class GameFlow : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        WriteLevel("01", Level("First", {Entity("player", {0, 0, 0}), Entity("key1", {40, 0, 0}),
                                         Entity("key2", {-40, 0, 0})}));
        WriteLevel("02", Level("Second", {Entity("player", {0, 0, 100})}));
        WriteLevel("end", Level("Game over scene", {Entity("player_prop"), Entity("foot")}));
        WriteLevel("done", Level("Finale", {Entity("player_dance")}));
    }

    // Ticks until the state or the level changes, at most `limit`; the ticks it took.
    int TicksUntilChange(int limit) {
        const uint8_t state = gameState;
        const uint32_t level = levelNumber;
        const int32_t livesBefore = lives;
        for (int i = 1; i <= limit; ++i) {
            PlayTick();
            if (gameState != state || levelNumber != level || lives != livesBefore) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(GameFlow, ANewGameStartsLevelOneFromZero) {
    score = 900;
    highScore = 2000;
    lives = 0;
    NewGame();
    EXPECT_EQ(gameState, GAME_PLAY);
    EXPECT_EQ(levelNumber, 1u);
    EXPECT_EQ(loadedLevel, 1u);
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(score, 0u);
    EXPECT_EQ(highScore, 2000u);
    EXPECT_STREQ(levelLocation.name, "First");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(SlotsOfKind("key").size(), 2u);
    EXPECT_FLOAT_EQ(air, 100.0f);
    EXPECT_FLOAT_EQ(renderer.fadeAlpha, 1.0f);  // the white flash
}

TEST_F(GameFlow, TheCountDownFromAFullTankTakes125TicksFor1250PointsWith32Blips) {
    NewGame();
    levelComplete = 1;
    const uint32_t blips = gameSampleRequests[SAMPLE_BLIP];
    EXPECT_EQ(TicksUntilChange(200), 125);
    EXPECT_EQ(score, 1250u);
    EXPECT_EQ(gameSampleRequests[SAMPLE_BLIP] - blips, 32u);
    // The next level is loaded and started.
    EXPECT_EQ(levelNumber, 2u);
    EXPECT_EQ(loadedLevel, 2u);
    EXPECT_STREQ(levelLocation.name, "Second");
    EXPECT_EQ(levelComplete, 0u);
    EXPECT_FLOAT_EQ(air, 100.0f);
}

TEST_F(GameFlow, TheScoreLabelReadsCapitalAfterALoadAndLowerAfterAnAward) {
    NewGame();
    EXPECT_EQ(LabelText(scorePanel, 1), "Score:00000");
    EXPECT_EQ(LabelText(scorePanel, 0), "High-score:00000");
    levelComplete = 1;
    PlayTick();
    EXPECT_EQ(LabelText(scorePanel, 1), "score:00010");
    EXPECT_EQ(LabelText(scorePanel, 0), "High-score:00010");
}

TEST_F(GameFlow, ALostLifeRestartsTheLevelFromMemoryWithEveryKeyBack) {
    NewGame();
    actorTable.Remove(SlotsOfKind("key")[0]);
    RemoveLevel("01");  // a reload would fail
    air = 0.01f;
    const uint32_t deaths = gameSampleRequests[SAMPLE_DIE];
    EXPECT_EQ(TicksUntilChange(1), 1);
    EXPECT_EQ(lives, 2);
    EXPECT_EQ(gameState, GAME_PLAY);
    EXPECT_STREQ(levelLocation.name, "First");
    EXPECT_EQ(SlotsOfKind("key").size(), 2u);
    EXPECT_FLOAT_EQ(air, 100.0f);
    EXPECT_EQ(gameSampleRequests[SAMPLE_DIE] - deaths, 1u);
}

TEST_F(GameFlow, TheLastLifeEndsInTheGameOverScene) {
    NewGame();
    lives = 1;
    air = 0.01f;
    PlayTick();
    EXPECT_EQ(lives, 0);
    EXPECT_EQ(gameState, GAME_END);
    EXPECT_STREQ(endSceneFile, "levels\\end.hlc");
    EXPECT_STREQ(endLocation.name, "Game over scene");
    EXPECT_EQ(player, nullptr);
    EXPECT_EQ(SlotsOfKind("player").size(), 1u);  // the prop
    EXPECT_EQ(SlotsOfKind("foot").size(), 1u);
    EXPECT_FLOAT_EQ(renderer.fadeAlpha, 1.0f);
    EXPECT_FLOAT_EQ(sceneClock, 0.0f);
}

TEST_F(GameFlow, AMissingNextLevelEndsTheGameAsWonKeepingTheLevelNumber) {
    RemoveLevel("02");
    NewGame();
    levelComplete = 1;
    air = 0.5f;
    PlayTick();
    EXPECT_EQ(gameState, GAME_END);
    EXPECT_STREQ(endSceneFile, "levels\\done.hlc");
    EXPECT_STREQ(endLocation.name, "Finale");
    EXPECT_EQ(levelNumber, 2u);
    EXPECT_FLOAT_EQ(renderer.fadeAlpha, 1.0f);
    EXPECT_STREQ(levelLocation.name, "First");  // the old level stays loaded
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
        highScore = 5;
        testing::internal::CaptureStdout();
        NewGame();
        levelComplete = 1;
        air = 0.5f;
        PlayTick();  // level 1 completed with 10 points; level 2 cannot be played
        const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "Level 1: First", "Level 1 completed, score 10",
                             std::string("Level 2 cannot be played: levels\\02.hlc ") + c.why}))
            << c.label;
        EXPECT_EQ(gameState, GAME_TITLE) << c.label;
        EXPECT_EQ(highScore, 5u) << c.label;
        EXPECT_EQ(player, nullptr) << c.label;
        // A game started again from the title meets the same level the same way.
        NewGame();
        EXPECT_EQ(gameState, GAME_PLAY) << c.label;
        EXPECT_EQ(levelNumber, 1u) << c.label;
    }
    fs::remove_all(next);
}

TEST_F(GameFlow, TheEndSequenceTakesAKeyOnlyAfterItsFirstSecond) {
    NewGame();
    lives = 1;
    air = 0.01f;
    PlayTick();
    ASSERT_EQ(gameState, GAME_END);
    renderer.input.keys[kShift] = 1;  // does not count
    renderer.input.keys[kSpace] = 1;
    int ticks = 0;
    while (gameState == GAME_END && ticks < 200) {
        EndSequenceTick();
        ++ticks;
        if (gameState == GAME_END) {
            ASSERT_LE(sceneClock, 1.0f) << "left at tick " << ticks;
            ASSERT_EQ(renderer.input.keys[kSpace], 1) << "cleared at tick " << ticks;
        }
    }
    EXPECT_EQ(gameState, GAME_TITLE);
    EXPECT_GE(ticks, 50);
    EXPECT_LE(ticks, 51);
    EXPECT_EQ(renderer.input.keys[kSpace], 0);
    EXPECT_EQ(renderer.input.keys[kShift], 0);  // every flag is cleared on leaving
    EXPECT_EQ(endLocation.objectCount, 0);
    EXPECT_FLOAT_EQ(sceneClock, 0.0f);
    // The end camera looks at the scene from its fixed place.
    EXPECT_FLOAT_EQ(camera.position.z, 1080.9f);
}

TEST_F(GameFlow, ANewGameAfterAGameOverLoadsLevelOneAgain) {
    NewGame();
    lives = 1;
    air = 0.01f;
    PlayTick();
    renderer.input.keys[kSpace] = 1;
    for (int i = 0; i < 60 && gameState == GAME_END; ++i) {
        EndSequenceTick();
    }
    ASSERT_EQ(gameState, GAME_TITLE);
    std::snprintf(levelLocation.name, sizeof levelLocation.name, "%s", "stale");
    NewGame();
    EXPECT_STREQ(levelLocation.name, "First");
    EXPECT_EQ(lives, 3);
}

TEST_F(GameFlow, PauseFreezesAirPhysicsAndParticlesWhileTheCameraOrbits) {
    NewGame();
    PlayTick();
    ParticleSpawn spark;
    spark.velocity = {1, 0, 0};
    spark.ageRate = 0.001f;
    const int slot = particleSystem.Spawn(spark);
    renderer.input.keys[kKeyP] = 1;
    PlayTick();
    EXPECT_EQ(renderer.input.keys[kKeyP], 0);
    EXPECT_EQ(orbitMode, 1);
    const float airPaused = air;
    const float clockPaused = sceneClock;
    for (int i = 0; i < 40; ++i) {
        PlayTick();
    }
    EXPECT_FLOAT_EQ(air, airPaused);
    EXPECT_FLOAT_EQ(sceneClock, clockPaused);
    EXPECT_FLOAT_EQ(particleSystem.pool[slot].position.x, 0.0f);
    EXPECT_LE(renderer.fadeAlpha, 0.0f);  // the flash still fades while paused
    // The camera circles 150 units out, 5 up from the player's line of sight.
    const Vec3 p = player->position;
    const float dx = camera.position.x - p.x;
    const float dy = camera.position.y - p.y;
    const float dz = camera.position.z - p.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), std::sqrt(150.0f * 150.0f + 25.0f),
                0.01f);
    EXPECT_NEAR(orbitClock, 41 * 0.05f, 1e-3f);
    renderer.input.keys[kKeyP] = 1;
    PlayTick();
    EXPECT_EQ(orbitMode, 0);
    EXPECT_LT(air, airPaused);
    EXPECT_FLOAT_EQ(particleSystem.pool[slot].position.x, 1.0f);
}

TEST_F(GameFlow, DebugKeysActOnlyWithTheOverlay) {
    NewGame();
    renderer.input.keys[kKeyO] = 1;
    renderer.input.keys[kKeyG] = 1;
    PlayTick();
    EXPECT_EQ(SlotsOfKind("key").size(), 2u);
    EXPECT_EQ(gameState, GAME_PLAY);
    EXPECT_EQ(renderer.input.keys[kKeyG], 1);  // left for another consumer

    debugSwitches.overlay = 1;
    renderer.input.keys[kKeyG] = 0;
    PlayTick();
    EXPECT_TRUE(SlotsOfKind("key").empty());
    EXPECT_EQ(renderer.input.keys[kKeyO], 0);
    EXPECT_NE(player, nullptr);

    renderer.input.keys[kKeyG] = 1;
    PlayTick();
    EXPECT_EQ(renderer.input.keys[kKeyG], 0);
    EXPECT_EQ(lives, 0);
    EXPECT_EQ(gameState, GAME_END);
    EXPECT_STREQ(endSceneFile, "levels\\end.hlc");
}

TEST_F(GameFlow, APlaySceneWithoutAPlayerKeepsItsAir) {
    WriteLevel("01", Level("Empty", {Entity("key1")}));
    NewGame();
    ASSERT_EQ(player, nullptr);
    for (int i = 0; i < 10; ++i) {
        PlayTick();
    }
    EXPECT_FLOAT_EQ(air, 100.0f);
    EXPECT_NEAR(sceneClock, 0.2f, 1e-5f);
    EXPECT_EQ(gameState, GAME_PLAY);
}

TEST_F(GameFlow, TheHighScoreCommandRewritesItsLabel) {
    NewGame();
    RunCommand("HIGHSCORE 4321");
    EXPECT_EQ(highScore, 4321u);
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
    highScore = 5;
    testing::internal::CaptureStdout();
    NewGame();                  // Level 1: First
    air = 0.01f;
    PlayTick();                 // Life lost (air), 2 left; Level 1: First
    levelComplete = 1;
    air = 0.5f;
    PlayTick();                 // Level 1 completed, score 10; Level 2: Second
    levelComplete = 1;
    air = 0.5f;
    RemoveLevel("03");
    PlayTick();                 // Level 2 completed, score 20; All levels done; new high score
    const std::vector<std::string> won = Lines(testing::internal::GetCapturedStdout());
    EXPECT_EQ(won, (std::vector<std::string>{
                       "Level 1: First", "Life lost (air), 2 left", "Level 1: First",
                       "Level 1 completed, score 10", "Level 2: Second",
                       "Level 2 completed, score 20", "All levels done, score 20",
                       "New high score: 20"}));

    // Back on the title, a game lost without beating the high score.
    renderer.input.keys[kSpace] = 1;
    for (int i = 0; i < 60 && gameState == GAME_END; ++i) {
        EndSequenceTick();
    }
    testing::internal::CaptureStdout();
    NewGame();
    lives = 1;
    air = 0.01f;
    PlayTick();
    const std::vector<std::string> lost = Lines(testing::internal::GetCapturedStdout());
    EXPECT_EQ(lost, (std::vector<std::string>{"Level 1: First", "Life lost (air), 0 left",
                                              "Game over, score 0"}));
    // The console keeps the same lines.
    EXPECT_STREQ(console.log[0], "Game over, score 0");
}

TEST(FlowLines, EveryCauseHasItsWord) {
    const struct {
        LifeLostCause cause;
        const char* line;
    } cases[] = {{LIFE_LOST_ENEMY, "Life lost (enemy), 2 left"},
                 {LIFE_LOST_SPIKES, "Life lost (spikes), 2 left"},
                 {LIFE_LOST_FALL, "Life lost (fall), 2 left"},
                 {LIFE_LOST_AIR, "Life lost (air), 2 left"}};
    for (const auto& c : cases) {
        PrintLifeLost(c.cause, 2);
        EXPECT_STREQ(console.log[0], c.line);
    }
}

}  // namespace
