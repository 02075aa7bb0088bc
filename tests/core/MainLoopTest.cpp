// SPDX-License-Identifier: GPL-3.0-or-later
// The main loop without a window: ticks per pass and the cap of 100 with the rest lost, frames
// only in passes that ran a tick, the console key and slide, Alt+Enter's size snapping, the
// joystick buttons as keys and the mouse-drag bookkeeping.
#include "core/MainLoop.h"

#include "tests/FakeClock.h"
#include "base/Console.h"
#include "platform/Renderer.h"
#include "tests/DisplayGuard.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The render callback counts here, so a test can compare the callback's calls with the renderer's
// own frame count.
int renderCalls = 0;
void CountingRender() {
    ++renderCalls;
}

// Puts the global loop, input, renderer, console and timer state back to a known start before each
// test, because these objects outlive a single test. Time moves through the fake clock in scope,
// so a test decides how many milliseconds a pass sees. The tests built on it either advance that
// clock and call RunPass, or call the tick and key functions directly.
class MainLoopFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Events that earlier tests' windows left behind would be taken by these passes.
        SDL_PumpEvents();
        // Flushing drops what is already in SDL's queue, so the pump has to come first to bring
        // the system's pending events into it.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        mainLoop = MainLoopState();
        inputState = InputState();
        renderer.video = VideoSettings();
        renderer.frameCount = 0;
        renderer.renderCallback = CountingRender;
        renderCalls = 0;
        console.open = 0;
        console.slideOffset = kConsoleHidden;
        // The tick period counts from here: a pass made straight after SetUp, with the clock not
        // advanced, has no tick due.
        timer.Init(TIMER_TICK_COUNT);
        timer.SetInterval(kGameTickSlot, kGameTickMs);
    }
    void TearDown() override {
        // The renderer is global, so frames drawn by later tests must not go on calling this
        // file's counter.
        renderer.renderCallback = nullptr;
    }
    // As a member it is built before SetUp runs, so the fake clock is in place when the timer is
    // initialised.
    FakeClockScope scope;
};

struct PassCase {
    uint32_t advanceMs;  // before the pass
    uint32_t ticks;      // ticks the pass runs
    const char* label;
};

// The passes of one sequence share the timer and the clock, so time left over from one pass counts
// towards the next: after a tick, 10 ms gives nothing and a further 10 ms completes the 20 ms
// period.
struct PassSequence {
    const char* label;
    std::vector<PassCase> passes;
};

// GoogleTest finds this overload by argument type and prints the label when a case fails, instead
// of the raw bytes of the struct.
void PrintTo(const PassSequence& c, std::ostream* os) {
    *os << c.label;
}

class MainLoopPasses : public MainLoopFixture,
                       public ::testing::WithParamInterface<PassSequence> {};

TEST_P(MainLoopPasses, TicksAndFramesPerPass) {
    for (const PassCase& pc : GetParam().passes) {
        scope.clock.Advance(pc.advanceMs);
        // The counters run on through the whole sequence, so each pass is checked by its
        // difference from the values taken just before it.
        const uint32_t ticksBefore = mainLoop.statsTickCount;
        const uint32_t framesBefore = renderer.frameCount;
        const int callsBefore = renderCalls;
        const int idle = RunPass();
        EXPECT_EQ(mainLoop.ticksThisPass, pc.ticks) << pc.label;
        EXPECT_EQ(mainLoop.statsTickCount - ticksBefore, pc.ticks) << pc.label;
        // Three ticks in one pass still draw a single frame, and a pass without a tick draws none
        // and reports itself idle by returning 1.
        const uint32_t frames = pc.ticks > 0 ? 1 : 0;
        EXPECT_EQ(renderer.frameCount - framesBefore, frames) << pc.label;
        EXPECT_EQ(renderCalls - callsBefore, static_cast<int>(frames)) << pc.label;
        EXPECT_EQ(idle, pc.ticks == 0 ? 1 : 0) << pc.label;
    }
}

// With a 20 ms tick, 5000 ms makes 250 ticks due: 100 run and 150 are dropped, so the pass after
// it, with no time added, runs none. 2000 ms is exactly 100 ticks, and the 19 ms after it fall one
// short of a period. The labels become parts of the test names, so they must be unique and hold no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainLoopPasses,
    ::testing::Values(
        PassSequence{"Steady", {{0, 0, "none yet"}, {20, 1, "one"}, {10, 0, "half"},
                                {10, 1, "other half"}, {60, 3, "three"}}},
        PassSequence{"StallIsCappedAndTheRestLost",
                     {{5000, 100, "stall of 250 due"}, {0, 0, "nothing carried"},
                      {20, 1, "next period"}}},
        PassSequence{"ExactlyTheCap", {{2000, 100, "100 due"}, {19, 0, "not yet"}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MainLoopFixture, NoTimerMeansNoTicksAndNoFrames) {
    // A blank timer has no game tick interval set. With the interval from SetUp, the 1000 ms below
    // would have made 50 ticks due.
    timer = Timer();
    scope.clock.Advance(1000);
    EXPECT_EQ(RunPass(), 1);
    EXPECT_EQ(renderer.frameCount, 0u);
}

struct ToggleCase {
    const char* label;
    uint8_t nonUkLayout;
    int key;
    bool toggles;
};

void PrintTo(const ToggleCase& c, std::ostream* os) {
    *os << c.label;
}

class ConsoleToggle : public MainLoopFixture, public ::testing::WithParamInterface<ToggleCase> {};

// The clock stands still in this test, so the passes run no tick: the console key is acted on by
// the pass itself.
TEST_P(ConsoleToggle, LayoutChoosesTheKey) {
    const ToggleCase& tc = GetParam();
    inputState.nonUkLayout = tc.nonUkLayout;
    inputState.keys[tc.key] = 1;
    RunPass();
    EXPECT_EQ(console.open, tc.toggles ? 1 : 0);
    // A toggle clears both console keys; a key that is not the toggle stays set.
    EXPECT_EQ(inputState.keys[tc.key], tc.toggles ? 0 : 1);
    // The first toggle cleared the flag, so the second press has to set it again before the next
    // pass can close the console.
    if (tc.toggles) {
        inputState.keys[tc.key] = 1;
        RunPass();
        EXPECT_EQ(console.open, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleToggle,
                         ::testing::Values(ToggleCase{"UkDF", 0, 0xDF, true},
                                           ToggleCase{"UkC0", 0, 0xC0, false},
                                           ToggleCase{"OtherC0", 1, 0xC0, true},
                                           ToggleCase{"OtherDF", 1, 0xDF, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Only 0xC0 is the toggle in this layout, yet 0xDF is cleared with it. The console ending up open
// also shows that two flags set together count as one toggle, not as two that cancel out.
TEST_F(MainLoopFixture, ToggleClearsBothConsoleKeys) {
    inputState.nonUkLayout = 1;
    inputState.keys[0xC0] = 1;
    inputState.keys[0xDF] = 1;
    RunPass();
    EXPECT_EQ(console.open, 1);
    EXPECT_EQ(inputState.keys[0xC0], 0);
    EXPECT_EQ(inputState.keys[0xDF], 0);
}

TEST_F(MainLoopFixture, ConsoleSlidesOverFiveTicks) {
    console.open = 1;
    // Each tick moves the console by 48, so the 240 from hidden to fully open take five ticks. The
    // sixth value checks that the slide stops at its end and does not overshoot.
    const float opening[] = {-192, -144, -96, -48, 0, 0};
    for (float expected : opening) {
        GameTick();
        EXPECT_FLOAT_EQ(console.slideOffset, expected);
    }
    // Closing starts from the offset 0 that the opening loop left, so the two loops must stay in
    // this order.
    console.open = 0;
    const float closing[] = {-48, -96, -144, -192, -240, -240};
    for (float expected : closing) {
        GameTick();
        EXPECT_FLOAT_EQ(console.slideOffset, expected);
    }
}

struct SnapCase {
    int32_t width, height;
    int32_t newWidth, newHeight;
};

void PrintTo(const SnapCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class AltEnterSnap : public ::testing::TestWithParam<SnapCase> {};

// The width alone picks the mode: 200x500 becomes 320x240 and 321x100 becomes 640x480. A width of
// exactly 320 is the exception and keeps its height, so 320x999 stays as it is.
TEST_P(AltEnterSnap, SnapsToStandardModes) {
    const SnapCase& sc = GetParam();
    int32_t w = 0;
    int32_t h = 0;
    AltEnterSize(sc.width, sc.height, &w, &h);
    EXPECT_EQ(w, sc.newWidth);
    EXPECT_EQ(h, sc.newHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, AltEnterSnap,
    ::testing::Values(SnapCase{0, 0, 320, 240}, SnapCase{200, 500, 320, 240},
                      SnapCase{319, 100, 320, 240}, SnapCase{320, 200, 320, 200},
                      SnapCase{320, 999, 320, 999}, SnapCase{321, 100, 640, 480},
                      SnapCase{640, 480, 640, 480}, SnapCase{641, 480, 800, 600},
                      SnapCase{800, 700, 800, 600}, SnapCase{801, 600, 1024, 768},
                      SnapCase{1024, 768, 1024, 768}, SnapCase{1025, 768, 1152, 864},
                      SnapCase{1152, 900, 1152, 864}, SnapCase{1153, 900, 1280, 960},
                      SnapCase{1280, 1024, 1280, 960}, SnapCase{2000, 1500, 1280, 960}));

TEST_F(MainLoopFixture, AltEnterActsOncePerPress) {
    REQUIRE_DISPLAY();
    // Each press snaps the size, inverts the full-screen flag and recreates the window (a new
    // window id); the display may refuse the full-screen mode, which leaves it windowed.
    renderer.video.fullScreen = 0;
    // 700 lies between 640 and 800, so the first press snaps the size to 800x600. The later
    // presses start from 800 and leave it there.
    renderer.video.width = 700;
    renderer.video.height = 500;
    const struct {
        bool down;
        bool restarts;
    } passes[] = {{false, false}, {true, true},  {true, false}, {true, false}, {false, false},
                  {true, true},   {true, false}, {false, false}, {false, false}, {true, true}};
    // Passes 1, 5 and 9 are the ones where the key goes down after being up. Holding it in passes
    // 2, 3 and 6 must not restart again, and a release re-arms it without a restart of its own.
    for (size_t i = 0; i < sizeof(passes) / sizeof(passes[0]); ++i) {
        const uint32_t windowBefore = renderer.windowId;
        HandleAltEnter(passes[i].down);
        EXPECT_EQ(renderer.windowId != windowBefore, passes[i].restarts) << "pass " << i;
    }
    EXPECT_NE(renderer.window, nullptr);
    EXPECT_EQ(renderer.video.width, 800);
    EXPECT_EQ(renderer.video.height, 600);
    // TearDown does not close the window, so a test that made one has to do it.
    renderer.Destroy();
}

TEST_F(MainLoopFixture, AltEnterGoesBackToTheFullScreenKindLeft) {
    REQUIRE_DISPLAY();
    // From the desktop's full screen (VID_FULL 2) to a window and back to VID_FULL 2; from a
    // window that never was full screen, to VID_FULL 1.
    const struct {
        uint8_t before;
        uint8_t after;
    } presses[] = {{2, 0}, {0, 2}, {2, 0}, {0, 2}};
    // Starts with the other kind on purpose: if leaving full screen 2 did not record it, the
    // second press would go to 1 and the row {0, 2} would fail.
    mainLoop.altEnterFullScreen = 1;
    renderer.video.width = 640;
    renderer.video.height = 480;
    renderer.video.fullScreen = 2;
    for (const auto& p : presses) {
        EXPECT_EQ(renderer.video.fullScreen, p.before);
        HandleAltEnter(true);
        // The release is needed for the next round's press to count as a new one.
        HandleAltEnter(false);
        EXPECT_EQ(renderer.video.fullScreen, p.after);
        // The setting is what was asked for, while fullScreenMade tells what kind the window
        // really got, so both are compared.
        EXPECT_EQ(renderer.fullScreenMade, p.after == 0 ? FULLSCREEN_NONE : FULLSCREEN_DESKTOP);
    }
    // Forgets the kind remembered from the presses above, so the next press is like the first one
    // from a window that never was full screen.
    mainLoop = MainLoopState();
    renderer.video.fullScreen = 0;
    HandleAltEnter(true);
    EXPECT_EQ(renderer.video.fullScreen, 1);
    renderer.Destroy();
    renderer.video.fullScreen = 0;
}

// One tick's joystick buttons and what the consumer does before the next tick.
struct JoystickStep {
    uint32_t buttons;
    int key;             // key flag to look at after the tick
    uint8_t expected;
    bool consumerClears; // the game clears the flag after the tick
};

struct JoystickCase {
    const char* label;
    std::vector<JoystickStep> steps;
};

void PrintTo(const JoystickCase& c, std::ostream* os) {
    *os << c.label;
}

class JoystickKeys : public MainLoopFixture, public ::testing::WithParamInterface<JoystickCase> {};

// The steps run in order on the same state, because the result depends on the buttons of the step
// before: a held 0x800 sets its key on the first step and not on the second. The flag is cleared
// after the check, standing in for a game that has used the key.
TEST_P(JoystickKeys, ButtonsDriveKeyFlags) {
    const JoystickCase& jc = GetParam();
    for (size_t i = 0; i < jc.steps.size(); ++i) {
        const JoystickStep& s = jc.steps[i];
        ApplyJoystickButtons(s.buttons);
        EXPECT_EQ(inputState.keys[s.key], s.expected) << "step " << i;
        if (s.consumerClears) {
            inputState.keys[s.key] = 0;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickKeys,
    ::testing::Values(
        // Held buttons: the key is down while held, even after a consumer cleared it.
        JoystickCase{"SpaceHeld", {{0x001, 0x20, 1, true}, {0x001, 0x20, 1, false},
                                   {0x000, 0x20, 0, false}, {0x000, 0x20, 0, false}}},
        JoystickCase{"ZHeld", {{0x040, 0x5A, 1, false}, {0x000, 0x5A, 0, false}}},
        JoystickCase{"XHeld", {{0x080, 0x58, 1, false}, {0x000, 0x58, 0, false}}},
        // Press only: set once per press, left for the consumer, not cleared on release.
        JoystickCase{"PauseOncePerPress",
                     {{0x800, 0x50, 1, true}, {0x800, 0x50, 0, false}, {0x000, 0x50, 0, false},
                      {0x800, 0x50, 1, false}, {0x000, 0x50, 1, false}}},
        // The D-pad holds the arrows.
        JoystickCase{"DpadUpHeld", {{0x1000, 0x26, 1, false}, {0x0000, 0x26, 0, false}}},
        JoystickCase{"DpadDownHeld", {{0x2000, 0x28, 1, false}, {0x0000, 0x28, 0, false}}},
        JoystickCase{"DpadLeftHeld", {{0x4000, 0x25, 1, false}, {0x0000, 0x25, 0, false}}},
        JoystickCase{"DpadRightHeld", {{0x8000, 0x27, 1, false}, {0x0000, 0x27, 0, false}}},
        // Other buttons map to nothing.
        JoystickCase{"UnmappedButton", {{0x002, 0x20, 0, false}, {0x002, 0x50, 0, false}}}),
    [](const auto& info) { return std::string(info.param.label); });

// A button's release clears its key, but a button that was never down must not, or an idle
// joystick would cancel keys held on the keyboard. The second call covers a tick that follows
// another idle one.
TEST_F(MainLoopFixture, IdleJoystickLeavesKeyboardKeysAlone) {
    inputState.keys[0x20] = 1;  // Space held on the keyboard
    ApplyJoystickButtons(0);
    ApplyJoystickButtons(0);
    EXPECT_EQ(inputState.keys[0x20], 1);
}

struct DragCase {
    const char* label;
    uint8_t buttonMode;
    uint8_t buttonsDown;
    float dx, dy;
    uint8_t dragMode;
    uint8_t dragMoved;
};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.label;
}

class MouseDrag : public MainLoopFixture, public ::testing::WithParamInterface<DragCase> {};

// A drag is recorded while the button named by the mode is down, and movement is the difference
// from the mouse position of the previous tick. The previous position is brought up to date even
// when there is no drag.
TEST_P(MouseDrag, TickRecordsTheDrag) {
    const DragCase& dc = GetParam();
    inputState.mouse2D[0] = 100.0f;
    inputState.mouse2D[1] = 100.0f;
    // Without this first tick the 100, 100 set above would itself count as movement, and the
    // LeftStill case could not be told from a moved one.
    GameTick();  // previousMouse = (100, 100)
    inputState.buttonMode = dc.buttonMode;
    inputState.buttonsDown = dc.buttonsDown;
    inputState.mouse2D[0] += dc.dx;
    inputState.mouse2D[1] += dc.dy;
    GameTick();
    EXPECT_EQ(mainLoop.dragMode, dc.dragMode);
    EXPECT_EQ(mainLoop.dragMoved, dc.dragMoved);
    EXPECT_FLOAT_EQ(mainLoop.previousMouse[0], 100.0f + dc.dx);
    EXPECT_FLOAT_EQ(mainLoop.previousMouse[1], 100.0f + dc.dy);
}

// Movement on one axis is enough, in either direction: RightMoved goes from 100 to 98 in y. A
// button down without a mode, or a mode without its button, gives neither a drag nor movement,
// however far the mouse went.
INSTANTIATE_TEST_SUITE_P(
    Cases, MouseDrag,
    ::testing::Values(DragCase{"LeftMoved", 1, 1, 3, 0, 1, 1},
                      DragCase{"LeftStill", 1, 1, 0, 0, 1, 0},
                      DragCase{"RightMoved", 2, 2, 0, -2, 2, 1},
                      DragCase{"MiddleMoved", 4, 4, 1, 1, 4, 1},
                      DragCase{"NoMode", 0, 1, 5, 5, 0, 0},
                      DragCase{"ReleasedEndsDrag", 2, 0, 4, 4, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// The mouse position is left alone throughout, so the first tick starts a drag that has not moved
// and the second ends it, with dragMoved still 0.
TEST_F(MainLoopFixture, ClickWithoutMovingEndsTheLeftDrag) {
    inputState.buttonMode = 1;
    inputState.buttonsDown = 1;
    GameTick();
    EXPECT_EQ(mainLoop.dragMode, 1);
    EXPECT_EQ(mainLoop.dragMoved, 0);
    inputState.buttonMode = 0;
    inputState.buttonsDown = 0;
    GameTick();
    EXPECT_EQ(mainLoop.dragMode, 0);
    EXPECT_EQ(mainLoop.dragMoved, 0);
}

}  // namespace
