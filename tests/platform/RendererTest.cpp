// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer on a real window under Xvfb: creation (size, centring, context, the refused
// full-screen fallback), frames, the event handler's input (keys, mouse events reaching the
// button modes, mouse 3D, wheel, size) and PumpMessage (events of no window discarded, the quit event and
// SIGTERM ending the loop).
#include "platform/Renderer.h"

#include "base/Console.h"
#include "core/MainLoop.h"
#include "core/Commands.h"
#include "core/ConfigWriter.h"
#include "base/Timer.h"
#include "platform/System.h"
#include "base/StopRequest.h"
#include "tests/DisplayGuard.h"
#include "tests/KeyEvents.h"
#include "render/View.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <ostream>
#include <string>

namespace {

void DrainEvents() {
    while (PumpMessage()) {
    }
}

// Only the kinds of event the queue tests push reach the queue from here on (SDL drops what is
// queued already). The display is shared with the tests running beside this one: another
// window opening over this one or closing gives it focus, crossing and exposure events at any
// moment, and those would be counted with the test's own.
int OnlyPushedKinds(void*, SDL_Event* event) {
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_JOYBUTTONDOWN:
    case SDL_QUIT:
        return 1;
    default:
        return 0;
    }
}

void OnlyPushedEvents() {
    SDL_SetEventFilter(OnlyPushedKinds, nullptr);
}

class RendererFixture : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        messageBoxesShown = false;
        mainLoop = MainLoopState();
        inputState = InputState();
        renderer.video.windowActive = 1;
        ASSERT_EQ(renderer.Create("Halvek2", 640, 480, 0), 1);
        DrainEvents();
        mainLoop.quitRequested = 0;
        inputState = InputState();
        inputState.nonUkLayout = 1;
    }
    void TearDown() override {
        SDL_SetEventFilter(nullptr, nullptr);
        renderer.renderCallback = nullptr;
        renderer.Destroy();
        DrainEvents();
    }

    SDL_Event MotionEvent(int32_t x, int32_t y, Uint32 state) {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = renderer.windowId;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = state;
        return e;
    }
    SDL_Event ButtonEvent(Uint32 type, Uint8 button, int32_t x, int32_t y, Uint8 clicks = 1) {
        SDL_Event e = {};
        e.type = type;
        e.button.windowID = renderer.windowId;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
};

// ---- creation ----------------------------------------------------------------------------

TEST_F(RendererFixture, CreatesTheCentredWindowWithItsContext) {
    ASSERT_NE(renderer.window, nullptr);
    ASSERT_NE(renderer.context, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(renderer.window), "Halvek2");
    EXPECT_STREQ(renderer.title, "Halvek2");
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(renderer.window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    int x = -1;
    int y = -1;
    SDL_GetWindowPosition(renderer.window, &x, &y);
    EXPECT_EQ(x, desktop.w / 2 - 320);
    EXPECT_EQ(y, desktop.h / 2 - 240);

    int value = 0;
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &value);
    EXPECT_EQ(value, 1);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &value);
    EXPECT_GE(value, 16);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &value);
    EXPECT_GE(value, 1);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &value);
    EXPECT_EQ(value, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    EXPECT_NE(glGetString(GL_VERSION), nullptr);

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    // Mesa offers multitexturing.
    EXPECT_NE(renderer.activeTexture, nullptr);
    EXPECT_NE(renderer.multiTexCoord2f, nullptr);
}

TEST_F(RendererFixture, SizeWithoutADisplayModeGoesFullScreenOnTheDesktop) {
    // No display has a 123 x 77 mode: the desktop's own mode is used instead of a window.
    ASSERT_EQ(renderer.Create(nullptr, 123, 77, 1), 1);
    EXPECT_EQ(renderer.video.fullScreen, 1);
    EXPECT_EQ(renderer.fullScreenMade, FULLSCREEN_DESKTOP);
    EXPECT_STREQ(renderer.title, "Halvek2");
    EXPECT_EQ(SDL_GetWindowFlags(renderer.window) & SDL_WINDOW_FULLSCREEN_DESKTOP,
              static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
    // The asked size stays the setting; the picture fills the desktop's height.
    EXPECT_EQ(renderer.video.width, 123);
    EXPECT_EQ(renderer.video.height, 77);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    EXPECT_EQ(renderer.layout.drawableWidth, desktop.w);
    EXPECT_EQ(renderer.layout.drawableHeight, desktop.h);
}

bool LogHas(const std::string& text) {
    for (const auto& line : console.log) {
        if (text == line) {
            return true;
        }
    }
    return false;
}

// A window asked larger than the desktop (VID_SIZE 16000,12000 would hold gigabytes of
// buffers) is made at the desktop's usable size, centred there, with one line saying so;
// config.hbt keeps the size asked (a larger desktop later gets it) until the player resizes
// the window.
TEST_F(RendererFixture, AnOversizedWindowIsClampedToTheDesktop) {
    SDL_Rect usable = {};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    const struct {
        int32_t width;
        int32_t height;
    } cases[] = {{16000, 12000}, {usable.w + 1, 300}, {300, usable.h + 50}};
    for (const auto& c : cases) {
        console.Clear();
        ASSERT_EQ(renderer.Create(nullptr, c.width, c.height, 0), 1);
        const int32_t w = c.width < usable.w ? c.width : usable.w;
        const int32_t h = c.height < usable.h ? c.height : usable.h;
        int windowW = 0;
        int windowH = 0;
        SDL_GetWindowSize(renderer.window, &windowW, &windowH);
        EXPECT_EQ(windowW, w) << c.width;
        EXPECT_EQ(windowH, h) << c.height;
        int drawableW = 0;
        int drawableH = 0;
        SDL_GL_GetDrawableSize(renderer.window, &drawableW, &drawableH);
        EXPECT_LE(drawableW, usable.w);
        EXPECT_LE(drawableH, usable.h);
        EXPECT_EQ(renderer.video.width, w);
        EXPECT_EQ(renderer.video.height, h);
        EXPECT_TRUE(LogHas("Window " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                           " is too large for the desktop (" + std::to_string(usable.w) + " x " +
                           std::to_string(usable.h) + "): made " + std::to_string(w) + " x " +
                           std::to_string(h)));
        EXPECT_EQ(renderer.video.askedWidth, c.width);
        EXPECT_EQ(renderer.video.askedHeight, c.height);
        RegisterCommands();
        char config[8192];
        ASSERT_GT(FormatConfig(config, sizeof config), 0);
        const std::string asked = "VID_SIZE " + std::to_string(c.width) + "," + std::to_string(c.height) + "\r\n";
        EXPECT_NE(std::string(config).find(asked), std::string::npos) << config;
    }
    // The window made at its size again (the first frame's resize) keeps what was asked; a
    // size of the player's own is saved as it is.
    renderer.Resize(renderer.video.width, renderer.video.height);
    EXPECT_GT(renderer.video.askedWidth, 0);
    renderer.Resize(320, 240);
    EXPECT_EQ(renderer.video.askedWidth, 0);
    char config[8192];
    ASSERT_GT(FormatConfig(config, sizeof config), 0);
    EXPECT_NE(std::string(config).find("VID_SIZE 320,240\r\n"), std::string::npos) << config;
    renderer.video.askedWidth = 0;
    renderer.video.askedHeight = 0;
}

// The desktop's full screen is made at the desktop's size whatever VID_SIZE says; the setting
// itself stays as it was asked.
TEST_F(RendererFixture, DesktopFullScreenIsTheDesktopsSize) {
    ASSERT_EQ(renderer.Create(nullptr, 16000, 12000, FULLSCREEN_DESKTOP), 1);
    EXPECT_EQ(renderer.fullScreenMade, FULLSCREEN_DESKTOP);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    int drawableW = 0;
    int drawableH = 0;
    SDL_GL_GetDrawableSize(renderer.window, &drawableW, &drawableH);
    EXPECT_EQ(drawableW, desktop.w);
    EXPECT_EQ(drawableH, desktop.h);
    EXPECT_EQ(renderer.video.width, 16000);
    EXPECT_EQ(renderer.video.height, 12000);
}

TEST_F(RendererFixture, ZeroSizeKeepsTheCurrentOneAndRecreates) {
    SDL_Window* first = renderer.window;
    (void)first;
    ASSERT_EQ(renderer.Create(nullptr, 0, 0, 0), 1);
    EXPECT_EQ(renderer.video.width, 640);
    EXPECT_EQ(renderer.video.height, 480);
    EXPECT_NE(renderer.window, nullptr);
    EXPECT_EQ(renderer.windowId, SDL_GetWindowID(renderer.window));
}

TEST_F(RendererFixture, DestroyTwiceIsSafe) {
    renderer.Destroy();
    renderer.Destroy();
    EXPECT_EQ(renderer.window, nullptr);
    EXPECT_EQ(renderer.context, nullptr);
    EXPECT_EQ(renderer.windowId, 0u);
}

// ---- frames -------------------------------------------------------------------------------

int presentCalls = 0;
void CountPresent() {
    ++presentCalls;
}

TEST_F(RendererFixture, ClearCountsFramesAndPaintsTheClearColour) {
    renderer.video.clearColour[0] = 1.0f;
    renderer.video.clearColour[1] = 0.0f;
    renderer.video.clearColour[2] = 0.5f;
    renderer.polygonCount = 77;
    const uint32_t frames = renderer.frameCount;
    renderer.Clear();
    EXPECT_EQ(renderer.frameCount, frames + 1);
    EXPECT_EQ(renderer.polygonCount, 0u);
    unsigned char pixel[4] = {};
    glReadPixels(320, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_NEAR(pixel[2], 128, 1);
}

TEST_F(RendererFixture, PresentCallsTheCallbackOnlyWhenSet) {
    presentCalls = 0;
    renderer.renderCallback = nullptr;
    renderer.Present();
    EXPECT_EQ(presentCalls, 0);
    renderer.renderCallback = CountPresent;
    renderer.Present();
    EXPECT_EQ(presentCalls, 1);
}

TEST_F(RendererFixture, ResizeKeepsHeightAboveZero) {
    renderer.Resize(300, 0);
    EXPECT_EQ(renderer.video.width, 300);
    EXPECT_EQ(renderer.video.height, 1);
    // The picture of a 300 x 1 window: one pixel, in the middle.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 149);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1);
    EXPECT_EQ(viewport[3], 1);
}

// ---- the event handler --------------------------------------------------------------------
// The button modes and the pointer's scaling are tested without a window (MouseInputTest);
// these check that the window's events reach them.

TEST_F(RendererFixture, MoveWithOneButtonSetsItsModeAndThePointer) {
    inputState.buttonMode = 9;
    SDL_SetModState(KMOD_NONE);
    WindowProc(MotionEvent(320, 240, SDL_BUTTON_LMASK));
    EXPECT_EQ(inputState.buttonMode, 1);
    EXPECT_FLOAT_EQ(inputState.mouse2D[0], 400.0f);
    EXPECT_FLOAT_EQ(inputState.mouse2D[1], 300.0f);
    SDL_SetModState(KMOD_LSHIFT);
    WindowProc(MotionEvent(10, 10, SDL_BUTTON_LMASK));
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(inputState.buttonMode, 0);
}

TEST_F(RendererFixture, DoubleClickIsAnOrdinaryPress) {
    WindowProc(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 320, 120, 2));
    EXPECT_EQ(inputState.buttonMode, 1);
    EXPECT_EQ(inputState.buttonsDown, 1);
    EXPECT_FLOAT_EQ(inputState.mouse2D[0], 400.0f);
    EXPECT_FLOAT_EQ(inputState.mouse2D[1], 150.0f);
    WindowProc(ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 320, 120));
    EXPECT_EQ(inputState.buttonMode, 0);
    EXPECT_EQ(inputState.buttonsDown, 0);
}

TEST_F(RendererFixture, SecondButtonKeepsTheFirstDown) {
    WindowProc(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0));
    WindowProc(ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, 0));
    EXPECT_EQ(inputState.buttonMode, 2);
    WindowProc(ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 0, 0));
    EXPECT_EQ(inputState.buttonMode, 0);
    EXPECT_EQ(inputState.buttonsDown, 1);
}

TEST_F(RendererFixture, Mouse3DUnprojectsTheDepthUnderTheCursor) {
    // Identity matrices: the far plane (depth 1) unprojects to z = 1 and the window to -1..1.
    for (int i = 0; i < 16; ++i) {
        viewState.savedModelview[i] = (i % 5 == 0) ? 1.0 : 0.0;
        viewState.savedProjection[i] = (i % 5 == 0) ? 1.0 : 0.0;
    }
    const int32_t viewport[4] = {0, 0, 640, 480};
    std::memcpy(viewState.savedViewport, viewport, sizeof(viewport));
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    WindowProc(MotionEvent(320, 240, 0));
    ApplyInputToView();
    EXPECT_NEAR(inputState.mouse3D[0], 0.0f, 1e-4f);
    EXPECT_NEAR(inputState.mouse3D[1], 0.0f, 1e-4f);
    EXPECT_NEAR(inputState.mouse3D[2], 1.0f, 1e-4f);
    WindowProc(MotionEvent(0, 0, 0));
    ApplyInputToView();
    EXPECT_NEAR(inputState.mouse3D[0], -1.0f, 1e-4f);
    EXPECT_NEAR(inputState.mouse3D[1], 1.0f, 1e-4f);
    // Depth 0.5 is the middle of the clip range: z = 0.
    glClearDepth(0.5);
    glClear(GL_DEPTH_BUFFER_BIT);
    WindowProc(MotionEvent(480, 120, 0));
    ApplyInputToView();
    EXPECT_NEAR(inputState.mouse3D[0], 0.5f, 1e-4f);
    EXPECT_NEAR(inputState.mouse3D[1], 0.5f, 1e-4f);
    EXPECT_NEAR(inputState.mouse3D[2], 0.0f, 1e-3f);
}

TEST_F(RendererFixture, WheelChangesTheFieldOfViewByFive) {
    viewState.fieldOfView = 20.0f;
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = renderer.windowId;
    const struct {
        Sint32 y;
        Uint32 direction;
        float fov;
    } steps[] = {{1, SDL_MOUSEWHEEL_NORMAL, 15.0f},   {3, SDL_MOUSEWHEEL_NORMAL, 10.0f},
                 {-1, SDL_MOUSEWHEEL_NORMAL, 15.0f},  {0, SDL_MOUSEWHEEL_NORMAL, 15.0f},
                 {1, SDL_MOUSEWHEEL_FLIPPED, 20.0f},  {-2, SDL_MOUSEWHEEL_FLIPPED, 15.0f},
                 {1, SDL_MOUSEWHEEL_NORMAL, 10.0f},   {1, SDL_MOUSEWHEEL_NORMAL, 5.0f},
                 {1, SDL_MOUSEWHEEL_NORMAL, 0.0f},    {1, SDL_MOUSEWHEEL_NORMAL, -5.0f}};
    for (const auto& s : steps) {
        e.wheel.y = s.y;
        e.wheel.direction = s.direction;
        WindowProc(e);
        ApplyInputToView();
        EXPECT_FLOAT_EQ(viewState.fieldOfView, s.fov);
    }
}

TEST_F(RendererFixture, KeysSetAndClearTheirFlags) {
    WindowProc(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A));
    EXPECT_EQ(inputState.keys[0x41], 1);
    inputState.keys[0x41] = 0;  // a consumer acted on it
    WindowProc(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A));  // auto-repeat
    EXPECT_EQ(inputState.keys[0x41], 1);
    WindowProc(KeyEvent(SDL_KEYUP, SDL_SCANCODE_A));
    EXPECT_EQ(inputState.keys[0x41], 0);
    WindowProc(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
    WindowProc(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_GRAVE, KMOD_LSHIFT));
    EXPECT_EQ(inputState.keys[0x10], 1);
    EXPECT_EQ(inputState.keys[0xC0], 1);
}

TEST_F(RendererFixture, AltCombinationsAreSystemKeys) {
    WindowProc(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT));
    WindowProc(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT));
    EXPECT_EQ(inputState.keys[0x0D], 0);
    EXPECT_EQ(inputState.keys[0x12], 1);
    // Control with Alt is not a system combination.
    WindowProc(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_E, KMOD_LALT | KMOD_LCTRL));
    EXPECT_EQ(inputState.keys[0x45], 1);
    // Releases always clear.
    inputState.keys[0x0D] = 1;
    WindowProc(KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT));
    EXPECT_EQ(inputState.keys[0x0D], 0);
}

TEST_F(RendererFixture, FullScreenIgnoresSizeChanges) {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = renderer.windowId;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 500;
    e.window.data2 = 400;
    renderer.fullScreenMade = FULLSCREEN_DESKTOP;
    WindowProc(e);
    EXPECT_EQ(renderer.video.width, 640);
    EXPECT_EQ(renderer.video.height, 480);
    renderer.fullScreenMade = FULLSCREEN_NONE;
    WindowProc(e);
    EXPECT_EQ(renderer.video.width, 500);
    EXPECT_EQ(renderer.video.height, 400);
}

// ---- PumpMessage and the loop -------------------------------------------------------------

TEST_F(RendererFixture, EmptyQueueTakesNothing) {
    OnlyPushedEvents();
    EXPECT_EQ(PumpMessage(), 0);
}

TEST_F(RendererFixture, EventsOfNoWindowAreDiscarded) {
    OnlyPushedEvents();
    const struct {
        const char* label;
        Uint32 windowId;
        uint8_t flag;
    } cases[] = {{"no window", 0, 0}, {"other window", renderer.windowId + 100, 0},
                 {"this window", renderer.windowId, 1}};
    for (const auto& c : cases) {
        inputState.keys[0x42] = 0;
        SDL_Event e = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_B);
        e.key.windowID = c.windowId;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        EXPECT_EQ(PumpMessage(), 1) << c.label;
        EXPECT_EQ(inputState.keys[0x42], c.flag) << c.label;
    }
    // A joystick event belongs to no window.
    SDL_Event e = {};
    e.type = SDL_JOYBUTTONDOWN;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    EXPECT_EQ(PumpMessage(), 1);
    EXPECT_EQ(mainLoop.quitRequested, 0u);
}

TEST_F(RendererFixture, PumpTakesOneEventPerCall) {
    OnlyPushedEvents();
    for (SDL_Scancode sc : {SDL_SCANCODE_C, SDL_SCANCODE_D}) {
        SDL_Event e = KeyEvent(SDL_KEYDOWN, sc);
        SDL_PushEvent(&e);
    }
    EXPECT_EQ(PumpMessage(), 1);
    EXPECT_EQ(inputState.keys[0x43], 1);
    EXPECT_EQ(inputState.keys[0x44], 0);
    EXPECT_EQ(PumpMessage(), 1);
    EXPECT_EQ(inputState.keys[0x44], 1);
}

class LoopFixture : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        timer.Init(TIMER_PERFORMANCE_COUNTER);
        timer.SetInterval(kGameTickSlot, kGameTickMs);
    }
};

TEST_F(LoopFixture, QuitEventEndsTheLoop) {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    RunLoop();
    EXPECT_EQ(mainLoop.quitRequested, 1u);
}

TEST_F(LoopFixture, CloseButtonEndsTheLoopAndKeepsTheWindow) {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = renderer.windowId;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    RunLoop();
    EXPECT_EQ(mainLoop.quitRequested, 1u);
    EXPECT_NE(renderer.window, nullptr);
}

// Each quit signal, as the first one: the loop ends and the long steps are asked to stop.
TEST_F(LoopFixture, QuitSignalsEndTheLoop) {
    InstallQuitSignals();
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ForgetQuitSignals();
        std::raise(signal);
        EXPECT_TRUE(stopRequest.Raised()) << signal;
        RunLoop();
        EXPECT_EQ(mainLoop.quitRequested, 1u) << signal;
    }
    ForgetQuitSignals();
}

// SIGHUP does not count as a first SIGTERM or SIGINT: after it, one SIGTERM still ends the
// program the normal way (a second one would end the test process).
TEST_F(LoopFixture, HangUpThenTerminationIsStillTheNormalEnd) {
    InstallQuitSignals();
    ForgetQuitSignals();
    std::raise(SIGHUP);
    std::raise(SIGTERM);
    RunLoop();
    EXPECT_EQ(mainLoop.quitRequested, 1u);
    ForgetQuitSignals();
}

TEST_F(LoopFixture, PendingEventsComeBeforeTicks) {
    // A key no screen's tick takes (Space would start a game on the start screen).
    SDL_Event e = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F9);
    SDL_PushEvent(&e);
    SDL_Delay(25);  // a tick is due as well
    bool ticked = false;
    for (int pass = 0; pass < 50 && !ticked; ++pass) {
        const uint32_t ticks = mainLoop.statsTickCount;
        mainLoop.ticksThisPass = 999;  // left alone by a pass that takes an event
        RunPass();
        const bool tookEvent = mainLoop.ticksThisPass == 999;
        if (tookEvent) {
            EXPECT_EQ(mainLoop.statsTickCount, ticks) << "an event pass ran a tick";
        } else if (mainLoop.ticksThisPass > 0) {
            ticked = true;
            // The key event was handled in an earlier pass, before any tick ran.
            EXPECT_EQ(inputState.keys[0x78], 1);
        }
    }
    EXPECT_TRUE(ticked);
}

}  // namespace
