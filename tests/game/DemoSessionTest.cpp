// SPDX-License-Identifier: GPL-3.0-or-later
// Demos through the real ticks on small levels made in the test: a recorded play played back
// gives the same game with every hash matching; a changed or missing level file is refused;
// a hash that differs stops the playback; a recording ends by itself when the game leaves the
// level, with the flow event it ended with. And round the live game as the main loop ticks it:
// a playback asked for before the game is up, the live keys and pad surviving a playback tick,
// the debug keys doing nothing while a demo runs.
#include "GameFixture.h"

#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/StateHash.h"
#include "screens/GameScreens.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

using namespace gamefixture;

// The live keys' virtual-key codes.
constexpr uint8_t kUpKey = 0x26;
constexpr uint8_t kLeftKey = 0x25;
constexpr uint8_t kSpaceKey = 0x20;
constexpr uint8_t kGKey = 0x47;

LocationData FloorLevel(int tiles = 3) {
    return Level("Demo floor", {Entity("player", {0, 0, 0}, {0, 90, 0})}, tiles);
}

std::string DemoPath(const char* name) {
    return (Folder() / (std::string(name) + ".hdm")).string();
}

Demo Load(const char* name) {
    Demo demo;
    DemoError error;
    EXPECT_TRUE(LoadDemo(DemoPath(name).c_str(), &demo, &error)) << error.line << ": " << error.message;
    return demo;
}

// Records the scripted play of the floor level, each tick given its held keys by tickWith
// (Space held again on each tick of its stretch, as auto-repeat would); returns the state hash
// at its end.
template <typename TickWith>
uint64_t RecordFloorPlayWith(DemoSession& s, GameState& g, const char* name, TickWith tickWith) {
    WriteLevel("01", FloorLevel());
    EXPECT_TRUE(StartDemoRecording(s, g, name, DemoPath(name).c_str()));
    const struct {
        int ticks;
        uint8_t held;
    } script[] = {{30, TICK_KEY_UP}, {1, TICK_KEY_UP | TICK_KEY_JUMP}, {40, TICK_KEY_UP | TICK_KEY_LEFT}, {30, 0}};
    for (const auto& stretch : script) {
        for (int i = 0; i < stretch.ticks; ++i) {
            tickWith(stretch.held);
        }
    }
    const uint64_t hash = GameStateHash(g);
    StopDemo(s, g);
    return hash;
}

// Demos on a simulation of the test's own with a session of its own.
class DemoSessionTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        session = DemoSession();
    }
    void TearDown() override {
        StopDemo(session, g);
        GameTest::TearDown();
    }

    // One game tick as any owner of a state runs it: the demo hooks round the state's tick,
    // its flow lines printed and its events dropped.
    void GameTick(TickInput input) {
        DemoBeforeTick(session, g, &input);
        if (g.gameState == GAME_PLAY) {
            PlayTick(g, input);
        } else if (g.gameState == GAME_END) {
            EndSequenceTick(g, input);
        }
        DemoAfterTick(session, g);
        PrintFlowLines(g);
        g.events.Clear();
    }

    void Ticks(int n, uint8_t held) {
        TickInput input;
        input.held = held;
        for (int i = 0; i < n; ++i) {
            GameTick(input);
        }
    }

    uint64_t RecordFloorPlay(const char* name) {
        return RecordFloorPlayWith(session, g, name, [this](uint8_t held) { Ticks(1, held); });
    }

    DemoSession session;
};

TEST_F(DemoSessionTest, ARecordedPlayPlaysBackTheSameGame) {
    g.score = 700;
    g.random = 12345;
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
    ASSERT_TRUE(CheckDemoLevel(g.files, demo, why, sizeof why)) << why;
    g.random = 999;  // the demo brings its own
    ASSERT_TRUE(StartDemoPlayback(session, g, demo, "round"));
    PlayDemoHeadless(session, g);
    EXPECT_EQ(session.result, DEMO_RESULT_ENDED);
    EXPECT_EQ(session.tick, 101u);
    EXPECT_EQ(GameStateHash(g), endHash);
    EXPECT_EQ(session.endHash, endHash);
    EXPECT_STREQ(console.log[0], "Demo round: end at tick 101, level 1, lives 3, score 0");
}

// A pad's stick steers relative to the camera and runs; the demo keeps its axes tick by tick.
TEST_F(DemoSessionTest, TheSticksAxesPlayBackTheSame) {
    WriteLevel("01", FloorLevel());
    ASSERT_TRUE(StartDemoRecording(session, g, "stick", DemoPath("stick").c_str()));
    for (int i = 0; i < 60; ++i) {
        TickInput input;
        input.hasStick = 1;
        input.stickX = i < 30 ? 65535 : 20000;  // right, then forward and left
        input.stickY = i < 30 ? 32767 : 0;
        GameTick(input);
    }
    const Vec3 end = g.Player()->position;
    const uint64_t endHash = GameStateHash(g);
    StopDemo(session, g);
    const Demo demo = Load("stick");
    EXPECT_EQ(demo.InputAt(1).hasStick, 1);
    EXPECT_EQ(demo.InputAt(1).stickX, 65535);
    EXPECT_EQ(demo.InputAt(31).stickY, 0);
    EXPECT_GT(std::fabs(end.x) + std::fabs(end.z), 20.0f);  // it did run
    ASSERT_TRUE(StartDemoPlayback(session, g, demo, "stick"));
    PlayDemoHeadless(session, g);
    EXPECT_EQ(session.result, DEMO_RESULT_ENDED);
    EXPECT_EQ(GameStateHash(g), endHash);
}

TEST_F(DemoSessionTest, AChangedOrMissingLevelFileIsRefused) {
    RecordFloorPlay("level");
    const Demo demo = Load("level");
    char why[160] = {};
    WriteLevel("01", FloorLevel(4));
    EXPECT_FALSE(CheckDemoLevel(g.files, demo, why, sizeof why));
    EXPECT_STREQ(why, "levels\\01.hlc differs from the file it was made on");
    RemoveLevel("01");
    EXPECT_FALSE(CheckDemoLevel(g.files, demo, why, sizeof why));
    EXPECT_STREQ(why, "levels\\01.hlc is missing");
}

// Checked while it loads: the demo's own file plays as a start after CheckDemoLevel does; a
// changed or missing file is refused with CheckDemoLevel's words, no demo left playing and
// nothing the load printed on standard output.
TEST_F(DemoSessionTest, ACheckedStartPlaysOnlyTheFileTheDemoWasMadeOn) {
    const uint64_t endHash = RecordFloorPlay("checked");
    const Demo demo = Load("checked");
    const uint8_t echo = console.echo;
    struct EchoBack {
        uint8_t was;
        ~EchoBack() { console.echo = was; }
    } echoBack{echo};
    console.echo = 1;
    char why[160] = {};
    const DemoStart same = StartCheckedDemoPlayback(session, g, demo, "checked", why, sizeof why);
    ASSERT_EQ(same, DEMO_START_PLAYING) << why;
    EXPECT_EQ(session.mode, DEMO_PLAYING);
    PlayDemoHeadless(session, g);
    EXPECT_EQ(session.result, DEMO_RESULT_ENDED);
    EXPECT_EQ(GameStateHash(g), endHash);

    const struct {
        const char* label;
        bool remove;
        const char* why;
    } refusals[] = {
        {"another file", false, "levels\\01.hlc differs from the file it was made on"},
        {"no file", true, "levels\\01.hlc is missing"},
    };
    for (const auto& c : refusals) {
        if (c.remove) {
            RemoveLevel("01");
        } else {
            WriteLevel("01", FloorLevel(4));
        }
        testing::internal::CaptureStdout();
        const DemoStart refused = StartCheckedDemoPlayback(session, g, demo, "checked", why, sizeof why);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(refused, DEMO_START_REFUSED) << c.label;
        EXPECT_STREQ(why, c.why) << c.label;
        EXPECT_EQ(session.mode, DEMO_IDLE) << c.label;
        EXPECT_EQ(output, "") << c.label;
    }
}

TEST_F(DemoSessionTest, AHashThatDiffersStopsThePlayback) {
    RecordFloorPlay("differs");
    Demo demo = Load("differs");
    demo.hashes[1].hash ^= 1;
    ASSERT_TRUE(StartDemoPlayback(session, g, demo, "differs"));
    PlayDemoHeadless(session, g);
    EXPECT_EQ(session.result, DEMO_RESULT_DIFFERS);
    EXPECT_EQ(session.differsAt, 100u);
    EXPECT_EQ(session.mode, DEMO_IDLE);
    EXPECT_STREQ(console.log[0], "Demo differs: differs from the game at tick 100");
    EXPECT_EQ(g.gameState, GAME_PLAY);  // the game goes on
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
        ASSERT_TRUE(StartDemoRecording(session, g, "ends", DemoPath("ends").c_str())) << c.label;
        for (int i = 0; i < 400 && session.mode == DEMO_RECORDING; ++i) {
            Ticks(1, 0);
        }
        EXPECT_EQ(session.mode, DEMO_IDLE) << c.label;
        EXPECT_EQ(g.gameState, c.stateAfter) << c.label;
        const Demo demo = Load("ends");
        EXPECT_EQ(demo.expect, c.outcome) << c.label;
        EXPECT_EQ(demo.end, session.tick) << c.label;

        ASSERT_TRUE(StartDemoPlayback(session, g, demo, "ends")) << c.label;
        PlayDemoHeadless(session, g);
        EXPECT_EQ(session.result, DEMO_RESULT_ENDED) << c.label;
        EXPECT_EQ(session.outcome, c.outcome) << c.label;
    }
}

bool ConsoleSays(const char* text) {
    for (const char* line : console.log) {
        if (std::strstr(line, text) != nullptr) {
            return true;
        }
    }
    return false;
}

// The player's own recorded play keeps its record; the same play replayed, with its input
// idling on long past the moment the game left the level, ends when the game leaves (its
// expect checked then) and neither raises the high score nor says "New high score".
TEST_F(DemoSessionTest, APlaybackEndsWhenTheGameLeavesAndKeepsNoRecord) {
    LocationData level = Level("Ends", {Entity("player", {0, 0, 0})}, 1);
    LocationObjectData finish;
    finish.name = "finish";
    finish.textureName = "textures\\01\\finish.tga";
    finish.model = BoxModel({-20, 0, -20}, {20, 50, 20}, MF_SOLID);
    level.objects.push_back(finish);
    WriteLevel("01", level);
    g.highScore = 0;
    console.Clear();
    ASSERT_TRUE(StartDemoRecording(session, g, "idle", DemoPath("idle").c_str()));
    for (int i = 0; i < 400 && session.mode == DEMO_RECORDING; ++i) {
        Ticks(1, 0);
    }
    ASSERT_EQ(g.gameState, GAME_END);
    EXPECT_GT(g.highScore, 0u);
    EXPECT_TRUE(ConsoleSays("New high score"));

    Demo demo = Load("idle");
    const uint32_t leftAt = demo.end;
    for (int i = 0; i < 300; ++i) {
        demo.AppendTick(DemoInput{});
    }
    ASSERT_EQ(demo.expect, DEMO_EXPECT_COMPLETED);
    for (const uint32_t high : {0u, 5u, 100000u}) {
        g.highScore = high;
        console.Clear();
        ASSERT_TRUE(StartDemoPlayback(session, g, demo, "idle"));
        PlayDemoHeadless(session, g);
        EXPECT_EQ(session.result, DEMO_RESULT_ENDED) << high;
        EXPECT_EQ(session.tick, leftAt) << high;
        EXPECT_EQ(session.outcome, DEMO_EXPECT_COMPLETED) << high;
        EXPECT_EQ(g.highScore, high);
        EXPECT_FALSE(ConsoleSays("New high score")) << high;
        EXPECT_FALSE(ConsoleSays("before the demo's end")) << high;
    }
    // A new game of the player's own counts again.
    g.highScore = 0;
    NewGame(g);
    EXPECT_EQ(g.demoInGame, 0);
}

TEST_F(DemoSessionTest, RecordingFromTheTitleStartsLevelOneAfresh) {
    WriteLevel("01", FloorLevel());
    g.gameState = GAME_TITLE;
    g.levelNumber = 7;
    g.lives = 1;
    g.score = 4000;
    ASSERT_TRUE(StartDemoRecording(session, g, "title", DemoPath("title").c_str()));
    EXPECT_EQ(g.gameState, GAME_PLAY);
    EXPECT_EQ(g.levelNumber, 1u);
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(g.score, 0u);
    RemoveLevel("01");
    g.gameState = GAME_TITLE;
    EXPECT_FALSE(StartDemoRecording(session, g, "none", DemoPath("none").c_str()));
    EXPECT_STREQ(console.log[0], "Demo none: level 1 cannot be loaded");
}

// The main loop's session round the live game, ticked as the main loop ticks it (the input
// from the live key flags and the pad, the events played).
class LiveDemoSession : public LiveGameTest {
protected:
    void TearDown() override {
        StopDemo(demoSession, g);
        LiveGameTest::TearDown();
    }

    // The live key flags of the game's keys as held, then one main-loop tick.
    static void Ticks(int n, uint8_t held) {
        for (int i = 0; i < n; ++i) {
            inputState.keys[kUpKey] = (held & TICK_KEY_UP) != 0 ? 1 : 0;
            inputState.keys[kLeftKey] = (held & TICK_KEY_LEFT) != 0 ? 1 : 0;
            inputState.keys[kSpaceKey] = (held & TICK_KEY_JUMP) != 0 ? 1 : 0;
            TickGameScreen();
        }
    }

    uint64_t RecordFloorPlay(const char* name) {
        return RecordFloorPlayWith(demoSession, g, name, [](uint8_t held) { Ticks(1, held); });
    }
};

// autoexec.hbt runs before the game's assets load: a playback asked for there starts at the
// first tick, after the load, and plays as it would have later.
TEST_F(LiveDemoSession, APlaybackAskedForBeforeTheGameIsUpStartsAtTheFirstTick) {
    const uint64_t endHash = RecordFloorPlay("early");
    const Demo demo = Load("early");
    g.gameState = GAME_TITLE;
    QueueDemoPlayback(demoSession, demo, "early");
    EXPECT_EQ(demoSession.mode, DEMO_IDLE);
    LoadLiveGameAssets();
    EXPECT_EQ(g.Player(), nullptr);
    TickGameScreen();
    EXPECT_EQ(demoSession.mode, DEMO_PLAYING);
    EXPECT_EQ(demoSession.tick, 1u);
    PlayDemoHeadless(demoSession, g);
    EXPECT_EQ(demoSession.result, DEMO_RESULT_ENDED);
    EXPECT_EQ(GameStateHash(g), endHash);
}

// A level started before the assets load (a command in autoexec.hbt) leaves no player behind
// when the load empties the actor table.
TEST_F(LiveDemoSession, LoadingTheAssetsAfterALevelStartLeavesNoPlayer) {
    WriteLevel("01", FloorLevel());
    ASSERT_TRUE(StartDemoLevel(g, 1, 3, 0));
    ASSERT_NE(g.Player(), nullptr);
    LoadLiveGameAssets();
    EXPECT_EQ(g.Player(), nullptr);
    Ticks(3, TICK_KEY_UP);  // the play tick without a player
    EXPECT_EQ(g.gameState, GAME_PLAY);
}

TEST_F(LiveDemoSession, LiveKeysAndPadSurviveAPlaybackTickAndTheDemosKeysDoNotStay) {
    RecordFloorPlay("keys");
    const Demo demo = Load("keys");
    ASSERT_TRUE(StartDemoPlayback(demoSession, g, demo, "keys"));
    inputState.keys[kSpaceKey] = 1;  // held live: the demo does not jump, and Space stays
    inputState.keys[kUpKey] = 0;
    inputState.stickRead = 1;  // the live pad pushed hard left: the demo does not turn
    inputState.stickX = 0;
    for (int i = 0; i < 20; ++i) {
        TickGameScreen();
        EXPECT_EQ(inputState.keys[kSpaceKey], 1) << "tick " << i;
        EXPECT_EQ(inputState.keys[kUpKey], 0) << "tick " << i;
        EXPECT_EQ(inputState.stickRead, 1) << "tick " << i;
        EXPECT_EQ(inputState.stickX, 0u) << "tick " << i;
    }
    EXPECT_EQ(demoSession.mode, DEMO_PLAYING);
    EXPECT_EQ(g.Player()->animState, 1);  // running on the demo's Up, not jumping on the live Space
    EXPECT_FLOAT_EQ(g.Player()->rotation.y, 90.0f) << "the live stick did not steer";
}

// Direct controls: the arrow keys drive the hero exactly as the pad's stick pushed the same
// way does, tick for tick, and a recording keeps them as stick axes; a pad pushed out of its
// dead zone wins over them. Classic keys still turn the hero as U, D, L and R do.
TEST_F(LiveDemoSession, DirectArrowsDriveTheHeroAsTheStickDoes) {
    constexpr uint8_t kRightKey = 0x27;
    constexpr uint8_t kDownKey = 0x28;
    struct Stretch {
        int ticks;
        std::vector<uint8_t> keys;
        uint16_t x, y;  // the stick the keys stand for
    };
    const Stretch script[] = {
        {25, {kUpKey}, 32767, 0},
        {25, {kUpKey, kLeftKey}, 0, 0},
        {20, {kRightKey}, 65535, 32767},
        {20, {kDownKey, kRightKey}, 65535, 65535},
        {10, {}, 32767, 32767},
    };
    WriteLevel("01", FloorLevel(6));
    ASSERT_TRUE(StartDemoRecording(demoSession, g, "direct", DemoPath("direct").c_str()));
    controlSettings.style = CONTROL_DIRECT;
    GameState twin = g;  // a simulation of its own, given the stick's axes
    float moved = 0.0f;
    int tick = 0;
    for (const Stretch& stretch : script) {
        for (int i = 0; i < stretch.ticks; ++i, ++tick) {
            for (const uint8_t key : stretch.keys) {
                inputState.keys[key] = 1;
            }
            const Vec3 before = g.Player()->position;
            TickGameScreen();
            for (const uint8_t key : stretch.keys) {
                inputState.keys[key] = 0;
            }
            TickInput stick;
            stick.hasStick = stretch.keys.empty() ? 0 : 1;
            stick.stickX = stretch.x;
            stick.stickY = stretch.y;
            PlayTick(twin, stick);
            twin.events.Clear();
            const Vec3& a = g.Player()->position;
            const Vec3& b = twin.Player()->position;
            ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "tick " << tick;
            ASSERT_EQ(g.Player()->rotation.y, twin.Player()->rotation.y) << "tick " << tick;
            moved += Distance(&before, &a);
        }
    }
    EXPECT_GT(moved, 100.0f) << "the hero ran";
    StopDemo(demoSession, g);
    const Demo demo = Load("direct");
    EXPECT_EQ(demo.InputAt(1).hasStick, 1);
    EXPECT_EQ(demo.InputAt(1).keys & (DEMO_KEY_UP | DEMO_KEY_LEFT), 0) << "recorded as axes, not keys";
    EXPECT_EQ(demo.InputAt(30).stickX, 0);
    EXPECT_EQ(demo.InputAt(30).stickY, 0);

    // The pad's stick pushed wins; centred, the arrows speak.
    uint16_t x = 0;
    uint16_t y = 0;
    inputState.keys[kUpKey] = 1;
    inputState.stickRead = 1;
    inputState.stickX = 65535;
    inputState.stickY = 32767;
    EXPECT_EQ(LiveTickInput().stickX, 65535);
    inputState.stickX = 32767;
    EXPECT_EQ(LiveTickInput().stickY, 0);
    EXPECT_EQ(LiveTickInput().held & TICK_KEY_UP, 0);
    EXPECT_TRUE(ArrowStick(inputState, &x, &y));
    controlSettings.style = CONTROL_CLASSIC;
    EXPECT_NE(LiveTickInput().held & TICK_KEY_UP, 0);
    EXPECT_EQ(LiveTickInput().stickY, 32767);
    inputState = InputState();
}

TEST_F(LiveDemoSession, DebugKeysDoNothingWhileADemoRuns) {
    debugSwitches.overlay = 1;
    WriteLevel("01", FloorLevel());
    ASSERT_TRUE(StartDemoRecording(demoSession, g, "debug", DemoPath("debug").c_str()));
    inputState.keys[kGKey] = 1;  // G would end the game
    TickGameScreen();
    EXPECT_EQ(g.gameState, GAME_PLAY);
    EXPECT_EQ(g.lives, 3);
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

// A play with the air assist is recorded with its drain (a version 2 demo) and plays back the
// same game by it, whatever the state playing it had; the same keys by the rules' own drain
// are another game (the air is in the hash).
TEST_F(DemoSessionTest, AnAssistedPlayPlaysBackByItsOwnAirDrain) {
    g.airDrain = 50;
    const uint64_t endHash = RecordFloorPlay("assisted");
    const Demo demo = Load("assisted");
    EXPECT_EQ(demo.airDrain, 50);
    EXPECT_EQ(FormatDemo(demo).rfind("HALVEK2 DEMO 2\n", 0), 0u);
    EXPECT_NE(FormatDemo(demo).find("\nairdrain 50\n"), std::string::npos);

    g.airDrain = 100;  // the demo brings its own
    ASSERT_TRUE(StartDemoPlayback(session, g, demo, "assisted"));
    PlayDemoHeadless(session, g);
    EXPECT_EQ(session.result, DEMO_RESULT_ENDED);
    EXPECT_EQ(GameStateHash(g), endHash);
    EXPECT_EQ(g.airDrain, 50);

    Demo unassisted = demo;
    unassisted.airDrain = 100;
    unassisted.hashes.clear();
    ASSERT_TRUE(StartDemoPlayback(session, g, unassisted, "unassisted"));
    PlayDemoHeadless(session, g);
    EXPECT_NE(GameStateHash(g), endHash);
    EXPECT_EQ(FormatDemo(unassisted).rfind("HALVEK2 DEMO 1\n", 0), 0u) << "the rules' own drain: version 1";
}

// The air runs down at the assist's share of the rules' drain a tick.
TEST_F(DemoSessionTest, TheAirDrainsAtTheAssistsShare) {
    WriteLevel("01", FloorLevel());
    struct Case {
        uint8_t drain;
        float share;
    };
    float full = 0.0f;
    for (const Case& c : {Case{100, 1.0f}, Case{75, 0.75f}, Case{50, 0.5f}}) {
        ASSERT_TRUE(StartDemoLevel(g, 1, 3, 0));
        g.airDrain = c.drain;
        const float before = g.air;
        Ticks(100, 0);
        const float used = before - g.air;
        if (c.drain == 100) {
            full = used;
        }
        EXPECT_NEAR(used, full * c.share, 1e-3f) << int(c.drain);
    }
    EXPECT_GT(full, 1.0f);
}

}  // namespace
