// SPDX-License-Identifier: GPL-3.0-or-later
// Key and pad bindings: every action rebindable by command, conflicts within a group swapped,
// the reset, the lines config.hbt saves and loading them back, unknown names refused with the
// usage line; and in play, a rebound key moves the player, a tap shorter than a tick jumps, a
// pad button bound to jump jumps once per press.
#include "PlayFixture.h"

#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "core/Commands.h"
#include "core/ConfigWriter.h"
#include "game/Actor.h"
#include "game/GameFlow.h"
#include "platform/Bindings.h"
#include "platform/Input.h"
#include "screens/LiveGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives the binding commands through RunCommand and checks the shared bindings table, the
// console's lines and the saved config text, then plays ticks with rebound keys. The bindings, the
// input state and the console are globals, so both fixtures reset the bindings and input before
// and after each test. The letter constants are virtual-key codes, which equal the capital
// letters' character codes. In the table a key slot of 0 is empty. The play tests write the input
// flags directly, as no real device is read.
constexpr uint8_t kKeyW = 0x57;
constexpr uint8_t kKeyA = 0x41;
constexpr uint8_t kKeyJ = 0x4A;
constexpr uint8_t kSpaceKey = 0x20;
constexpr uint8_t kUpKey = 0x26;

void ClearInput() {
    std::memset(inputState.keys, 0, sizeof inputState.keys);
    std::memset(inputState.pressed, 0, sizeof inputState.pressed);
    inputState.padButtons = 0;
    inputState.padPressed = 0;
    inputState.padTaken = 0;
}

// Gives each test the default bindings, which the expected results build on: Up alone for RUN_UP
// and Space alone for JUMP.
class BindingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCommands();
        ResetBindings(&bindings);
        ClearInput();
        // The tests look for messages at the front of the console log, so lines from an earlier
        // test must not be left there.
        console.Clear();
    }
    void TearDown() override {
        ResetBindings(&bindings);
        ClearInput();
    }
};

// ---- every action, by command --------------------------------------------------------------

struct ActionCase {
    const char* name;
    int action;
};

void PrintTo(const ActionCase& c, std::ostream* os) {
    *os << c.name;
}

class EveryAction : public BindingsFixture, public ::testing::WithParamInterface<ActionCase> {};

// Unbinding first empties both key slots and the pad button, so the two keys bound next have room
// whatever the action's defaults were. The commands are given in upper and lower case on purpose.
TEST_P(EveryAction, BindsAKeyAndAPadButtonAndUnbinds) {
    const ActionCase& c = GetParam();
    ASSERT_EQ(ActionFromName(c.name), c.action);
    RunCommand((std::string("UNBIND ") + c.name).c_str());
    EXPECT_EQ(bindings.actions[c.action].keys[0], 0);
    EXPECT_EQ(bindings.actions[c.action].keys[1], 0);
    EXPECT_EQ(bindings.actions[c.action].padButton, kNoPadButton);
    RunCommand((std::string("BIND ") + c.name + " J").c_str());
    EXPECT_TRUE(KeyIsBound(bindings, c.action, kKeyJ));
    RunCommand((std::string("bind ") + c.name + " Left Shift").c_str());
    // Left Shift is stored as 0x10, the general Shift code, not as a code for the left key alone.
    // The key name runs to the end of the line, so its space does not split it.
    EXPECT_TRUE(KeyIsBound(bindings, c.action, 0x10)) << "names with a space";
    EXPECT_TRUE(KeyIsBound(bindings, c.action, kKeyJ)) << "two keys";
    RunCommand((std::string("BIND_PAD ") + c.name + " y").c_str());
    EXPECT_EQ(bindings.actions[c.action].padButton, 3);
}

// The list is written out by hand; a new action is tested here only once it is added.
INSTANTIATE_TEST_SUITE_P(
    Actions, EveryAction,
    ::testing::Values(ActionCase{"RUN_UP", ACTION_RUN_UP}, ActionCase{"RUN_DOWN", ACTION_RUN_DOWN},
                      ActionCase{"RUN_LEFT", ACTION_RUN_LEFT},
                      ActionCase{"RUN_RIGHT", ACTION_RUN_RIGHT}, ActionCase{"JUMP", ACTION_JUMP},
                      ActionCase{"PAUSE", ACTION_PAUSE}, ActionCase{"MENU_UP", ACTION_MENU_UP},
                      ActionCase{"MENU_DOWN", ACTION_MENU_DOWN},
                      ActionCase{"MENU_LEFT", ACTION_MENU_LEFT},
                      ActionCase{"MENU_RIGHT", ACTION_MENU_RIGHT},
                      ActionCase{"MENU_SELECT", ACTION_MENU_SELECT},
                      ActionCase{"MENU_BACK", ACTION_MENU_BACK}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- binding rules -------------------------------------------------------------------------

struct BindCase {
    const char* label;
    // Run in order, starting from the default bindings.
    std::vector<std::string> lines;
    int action;
    // Slot order counts: the older key comes first, and a lone key sits in slot 0 with 0 after it.
    uint8_t keys[2];     // the action's keys afterwards
    int other;           // another action to look at, -1 none
    // Not compared when other is -1, so those cases leave it empty.
    uint8_t otherKeys[2];
};

void PrintTo(const BindCase& c, std::ostream* os) {
    *os << c.label;
}

class BindRules : public BindingsFixture, public ::testing::WithParamInterface<BindCase> {};

TEST_P(BindRules, GiveTheseKeys) {
    const BindCase& c = GetParam();
    for (const std::string& line : c.lines) {
        RunCommand(line.c_str());
    }
    EXPECT_EQ(bindings.actions[c.action].keys[0], c.keys[0]);
    EXPECT_EQ(bindings.actions[c.action].keys[1], c.keys[1]);
    if (c.other >= 0) {
        EXPECT_EQ(bindings.actions[c.other].keys[0], c.otherKeys[0]);
        EXPECT_EQ(bindings.actions[c.other].keys[1], c.otherKeys[1]);
    }
}

// A key that is free in its group fills the empty slot, but a conflicting one is exchanged even if
// a slot is empty: RUN_UP with Up takes Space and ends with Space alone, while JUMP gets Up. With
// both slots full the older key drops out. In SwapGivesTheReplacedKey RUN_UP holds Up and W; Space
// pushes out Up, leaving W and Space, and JUMP receives Up in place of Space.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindRules,
    ::testing::Values(
        BindCase{"SecondKeyAdded", {"BIND RUN_UP W"}, ACTION_RUN_UP, {kUpKey, kKeyW}, -1, {}},
        BindCase{"ThirdReplacesTheOlder", {"BIND RUN_UP W", "BIND RUN_UP J"}, ACTION_RUN_UP,
                 {kKeyW, kKeyJ}, -1, {}},
        BindCase{"OwnKeyAgainChangesNothing", {"BIND RUN_UP Up"}, ACTION_RUN_UP, {kUpKey, 0},
                 -1, {}},
        // Space jumps; bound to run up, the two swap: jump gets run up's only key.
        BindCase{"ConflictInTheGroupSwapped", {"BIND RUN_UP Space"}, ACTION_RUN_UP,
                 {kSpaceKey, 0}, ACTION_JUMP, {kUpKey, 0}},
        // An action with no key takes another's: there is nothing to give it back.
        BindCase{"NoKeyToGiveTakesIt", {"UNBIND RUN_UP", "BIND RUN_UP Space"}, ACTION_RUN_UP,
                 {kSpaceKey, 0}, ACTION_JUMP, {0, 0}},
        BindCase{"SwapGivesTheReplacedKey", {"BIND RUN_UP W", "BIND RUN_UP Space"},
                 ACTION_RUN_UP, {kKeyW, kSpaceKey}, ACTION_JUMP, {kUpKey, 0}},
        // Menus and play act at different times: the arrows serve both.
        BindCase{"OtherGroupKeepsTheKey", {"BIND MENU_UP W", "BIND RUN_UP W"}, ACTION_MENU_UP,
                 {kUpKey, kKeyW}, ACTION_RUN_UP, {kUpKey, kKeyW}},
        BindCase{"CaseOfNamesIgnored", {"bind run_left a"}, ACTION_RUN_LEFT, {0x25, kKeyA}, -1,
                 {}},
        BindCase{"ResetGivesTheDefaults", {"UNBIND JUMP", "BIND RUN_UP Space", "BIND_RESET"},
                 ACTION_JUMP, {kSpaceKey, 0}, ACTION_RUN_UP, {kUpKey, 0}},
        BindCase{"UnknownKeyChangesNothing", {"BIND RUN_UP NoSuchKey"}, ACTION_RUN_UP,
                 {kUpKey, 0}, -1, {}},
        BindCase{"UnknownActionChangesNothing", {"BIND FLY W"}, ACTION_RUN_UP, {kUpKey, 0}, -1,
                 {}}),
    [](const auto& info) { return std::string(info.param.label); });

// An action has a single pad button, so a new one replaces the old instead of being added. JUMP
// therefore holds only b when PAUSE asks for it, and the two buttons change places.
TEST_F(BindingsFixture, PadConflictSwapped) {
    RunCommand("BIND_PAD JUMP b");  // b is nobody's in play
    EXPECT_EQ(bindings.actions[ACTION_JUMP].padButton, 1);
    RunCommand("BIND_PAD PAUSE b");
    EXPECT_EQ(bindings.actions[ACTION_PAUSE].padButton, 1);
    EXPECT_EQ(bindings.actions[ACTION_JUMP].padButton, 11) << "jump takes pause's Start";
    // The message of the last command is expected at index 0, the front of the log.
    EXPECT_NE(std::string(console.log[0]).find("swapped"), std::string::npos) << console.log[0];
}

struct RefusedCase {
    const char* line;
    // Left empty when only the usage line is expected.
    const char* says;   // in the line before the usage
    const char* usage;  // start of the usage line
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.line;
}

class RefusedLines : public BindingsFixture, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedLines, SayWhyAndPrintTheUsage) {
    const RefusedCase& c = GetParam();
    // A copy of the whole table, so a refused line that altered some other action would also be
    // noticed.
    const Bindings before = bindings;
    RunCommand(c.line);
    EXPECT_EQ(std::memcmp(&before, &bindings, sizeof bindings), 0) << "nothing changed";
    // With no reason to look for, this part counts as met from the start.
    bool saidWhy = c.says[0] == '\0';
    bool usage = false;
    // The reason and the usage may stand in any of the first five log lines; their order is not
    // checked.
    for (int i = 0; i < 5; ++i) {
        const std::string line = console.log[i];
        saidWhy = saidWhy || line.find(c.says) != std::string::npos;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        usage = usage || line.rfind(c.usage, 0) == 0;
    }
    EXPECT_TRUE(saidWhy) << c.line;
    EXPECT_TRUE(usage) << c.line;
}

// No name generator is given, so the cases are numbered; PrintTo shows the command line in a
// failure.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedLines,
    ::testing::Values(RefusedCase{"BIND", "", "BIND <action> <key>"},
                      RefusedCase{"BIND JUMP", "no key", "BIND <action> <key>"},
                      RefusedCase{"BIND JUMP Nokey", "no key \"Nokey\"", "BIND <action>"},
                      RefusedCase{"BIND HOP J", "no action \"HOP\"", "BIND <action>"},
                      RefusedCase{"UNBIND", "", "UNBIND <action>"},
                      RefusedCase{"UNBIND HOP", "no action \"HOP\"", "UNBIND <action>"},
                      RefusedCase{"BIND_PAD JUMP z", "no pad button \"z\"", "BIND_PAD <action>"},
                      RefusedCase{"BIND_PAD", "", "BIND_PAD <action>"}));

// ---- saved and loaded ----------------------------------------------------------------------

// The config lines the bindings save, in order.
std::vector<std::string> SavedBindingLines() {
    char text[8192];
    EXPECT_GT(FormatConfig(text, sizeof text), 0);
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at the line feed only. A carriage return left at the end would make the
        // comparisons with the expected lines fail.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The first prefix also takes in the BIND_PAD lines; UNBIND starts differently and needs
        // its own test.
        if (line.rfind("BIND", 0) == 0 || line.rfind("UNBIND", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Loading happens on top of the defaults, so the saved text has to remove them first. Without the
// UNBIND RUN_UP line, BIND RUN_UP W would add to the default Up and give two keys instead of W
// alone.
TEST_F(BindingsFixture, SavedLinesLoadBackToTheSameBindings) {
    RunCommand("UNBIND RUN_UP");
    RunCommand("BIND RUN_UP W");
    RunCommand("BIND RUN_LEFT A");
    RunCommand("BIND RUN_RIGHT D");
    RunCommand("BIND JUMP Left Shift");
    RunCommand("BIND_PAD JUMP x");
    // An action left with nothing bound must be saved too, or its defaults would come back on
    // loading.
    RunCommand("UNBIND MENU_BACK");
    const Bindings saved = bindings;
    const std::vector<std::string> lines = SavedBindingLines();
    EXPECT_EQ(lines.front(), "UNBIND RUN_UP");
    EXPECT_EQ(lines[1], "BIND RUN_UP W");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "BIND JUMP Left Shift"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "BIND_PAD JUMP x"), lines.end());

    // Back to the defaults, so the lines alone must bring back the changes.
    ResetBindings(&bindings);
    for (const std::string& line : lines) {
        RunCommand(line.c_str());
    }
    // Compares slot by slot, so two keys that come back in the other order also fail.
    for (int a = 0; a < ACTION_COUNT; ++a) {
        SCOPED_TRACE(ActionName(a));
        EXPECT_EQ(bindings.actions[a].keys[0], saved.actions[a].keys[0]);
        EXPECT_EQ(bindings.actions[a].keys[1], saved.actions[a].keys[1]);
        EXPECT_EQ(bindings.actions[a].padButton, saved.actions[a].padButton);
    }
}

// ---- in play -------------------------------------------------------------------------------

LocationData FloorLevel() {
    LocationData level;
    level.name = "floor";
    // The top of the floor is at height 0, where the player is placed; the height checks below
    // measure from there.
    level.objects = {SolidBox("floor", {-500, -40, -500}, {500, 0, 500})};
    return level;
}

class BoundPlay : public PlayTest {
protected:
    void SetUp() override {
        // The play fixture is set up first and torn down last, so the bindings are changed only
        // while it is in place.
        PlayTest::SetUp();
        RegisterCommands();
        ResetBindings(&bindings);
        ClearInput();
    }
    void TearDown() override {
        ResetBindings(&bindings);
        ClearInput();
        PlayTest::TearDown();
    }
    // One tick as the live loop runs it: the tick input from the bound keys, the tick, the
    // taken keys let go.
    void LiveTick() {
        // The input is worked out before the tick from the current flags and bindings, so whatever
        // a test sets takes effect in the next call.
        const TickInput input = LiveTickInput();
        PlayTick(g, input);
        ClearTakenKeys(g);
        // Nothing here plays the events, so they are dropped after each tick.
        g.events.Clear();
    }
};

TEST_F(BoundPlay, AReboundKeyMovesThePlayerAndTheOldOneNoLonger) {
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    Actor* p = AddPlayer({0, 0, 0}, 0);
    LiveTick();
    RunCommand("UNBIND RUN_UP");
    RunCommand("BIND RUN_UP W");
    inputState.keys[kUpKey] = 1;
    // Taken after the first tick, so whatever that tick does to the position is not counted as
    // movement.
    const Vec3 start = p->position;
    for (int i = 0; i < 10; ++i) {
        LiveTick();
    }
    EXPECT_FLOAT_EQ(p->position.x, start.x);
    EXPECT_FLOAT_EQ(p->position.z, start.z);
    inputState.keys[kUpKey] = 0;
    inputState.keys[kKeyW] = 1;
    for (int i = 0; i < 10; ++i) {
        LiveTick();
    }
    const float dx = p->position.x - start.x;
    const float dz = p->position.z - start.z;
    // Compares the squared distance along the floor: more than 10 units in ten ticks, whichever
    // way the player faces.
    EXPECT_GT(dx * dx + dz * dz, 100.0f) << "W runs";
}

TEST_F(BoundPlay, ATapBetweenTwoTicksJumps) {
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    Actor* p = AddPlayer({0, 0, 0}, 0);
    RunCommand("BIND JUMP J");
    LiveTick();
    // Down and up again before the tick: only "pressed since the last tick" is left.
    inputState.pressed[kKeyJ] = 1;
    // The held flag is already 0, so input taken from held keys alone would miss the tap.
    inputState.keys[kKeyJ] = 0;
    LiveTick();
    LiveTick();
    EXPECT_GT(p->position.y, 1.0f) << "the tap jumped";
}

TEST_F(BoundPlay, APadButtonJumpsOncePerPress) {
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    Actor* p = AddPlayer({0, 0, 0}, 0);
    RunCommand("BIND_PAD JUMP x");
    LiveTick();
    // x held for the whole jump and after: one jump, then none until let go.
    inputState.padButtons = 1u << 2;
    // Bit 2 is x. Both the held and the pressed flag are set once, before the loop, and the test
    // never lets the button go.
    inputState.padPressed = 1u << 2;
    int jumps = 0;
    bool wasUp = false;
    for (int i = 0; i < 150; ++i) {
        LiveTick();
        const bool up = p->position.y > 0.5f;
        // Counts the moments the player rises past 0.5, not the ticks spent above it, so one long
        // jump counts once and a second take-off after landing would make 2.
        jumps += up && !wasUp ? 1 : 0;
        wasUp = up;
    }
    // Exactly one: 0 would mean the button does nothing, and more that holding it repeats the
    // jump.
    EXPECT_EQ(jumps, 1);
}

// Space is still bound to JUMP as a key; only the pad's button has moved to x. The Space flag set
// here is marked as coming from the pad, and that mark is what tells it from a real press of
// Space, which would jump.
TEST_F(BoundPlay, APadButtonReboundNoLongerActsThroughItsOldKey) {
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    Actor* p = AddPlayer({0, 0, 0}, 0);
    RunCommand("BIND_PAD JUMP x");
    LiveTick();
    // South held: the main loop holds Space's flag for it, as it does for the title's start.
    inputState.padButtons = 1u << 0;
    inputState.padPressed = 1u << 0;
    inputState.keys[kSpaceKey] = 1;
    inputState.keyFromPad[kSpaceKey] = 1;
    for (int i = 0; i < 10; ++i) {
        LiveTick();
    }
    EXPECT_LT(p->position.y, 0.5f) << "south is no longer jump";
}

}  // namespace
