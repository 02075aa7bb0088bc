// SPDX-License-Identifier: GPL-3.0-or-later
// The console in a real window: key events go through the event queue, the event handler and
// the main loop's passes into the line editor; the console key opens the console; VID_RESTART
// recreates the window and falls back when a mode cannot be made.
#include "core/Commands.h"
#include "base/Console.h"
#include "base/Timer.h"
#include "core/MainLoop.h"
#include "core/VideoRestart.h"
#include "platform/Renderer.h"
#include "platform/System.h"
#include "tests/DisplayGuard.h"
#include "render/View.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

class ConsoleWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        messageBoxesShown = false;  // a failure prints to standard error instead of waiting
    }

    void SetUp() override {
        REQUIRE_DISPLAY();
        // No timer: the passes do the console's frame work and run no game ticks, whatever
        // tests ran before in this process (a tick of the title would take keys and set the
        // view).
        timer = Timer();
        ASSERT_EQ(renderer.Create("Halvek2", 640, 480, 0), 1);
        RememberVideoMode();
        Drain();
        std::memset(inputState.keys, 0, sizeof(inputState.keys));
        console.Clear();
        std::memset(console.previousLine, 0, sizeof(console.previousLine));
        console.open = 1;
        viewState.fieldOfView = 60.0f;
    }

    void TearDown() override { renderer.Destroy(); }

    // Runs main-loop passes until one takes no event and so does the frame work (console key,
    // line editor); every event queued before it has then been handled. An empty queue seen
    // before a pass is no promise: the window system adds events of its own (focus,
    // exposure) at any moment, and a pass that takes one does no frame work.
    static void Drain() {
        constexpr uint32_t kNoFrameWork = UINT32_MAX;  // frame work sets the pass's tick count
        for (int i = 0; i < 1000; ++i) {
            mainLoop.ticksThisPass = kNoFrameWork;
            RunPass();
            if (mainLoop.ticksThisPass != kNoFrameWork) {
                return;
            }
        }
        ADD_FAILURE() << "the event queue never emptied";
    }

    static void PushKey(SDL_Scancode code, bool down) {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = renderer.windowId;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = code;
        event.key.keysym.sym = SDL_GetKeyFromScancode(code);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // Presses and releases a key (with the modifier held around it), running the loop between.
    static void Tap(SDL_Scancode code, SDL_Scancode modifier = SDL_SCANCODE_UNKNOWN) {
        if (modifier != SDL_SCANCODE_UNKNOWN) {
            PushKey(modifier, true);
        }
        PushKey(code, true);
        Drain();
        PushKey(code, false);
        if (modifier != SDL_SCANCODE_UNKNOWN) {
            PushKey(modifier, false);
        }
        Drain();
    }

    // Types lower-case letters, digits, space and the underscore (Shift + minus).
    static void TypeText(const char* text) {
        for (const char* p = text; *p != '\0'; ++p) {
            const char c = *p;
            if (c >= 'a' && c <= 'z') {
                Tap(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a')));
            } else if (c >= '1' && c <= '9') {
                Tap(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1')));
            } else if (c == '0') {
                Tap(SDL_SCANCODE_0);
            } else if (c == ' ') {
                Tap(SDL_SCANCODE_SPACE);
            } else if (c == '_') {
                Tap(SDL_SCANCODE_MINUS, SDL_SCANCODE_LSHIFT);
            }
        }
    }
};

TEST_F(ConsoleWindow, TypedKeysFillTheInputLine) {
    TypeText("vid_fov 45");
    EXPECT_STREQ(console.inputLine, "vid_fov 45");
}

TEST_F(ConsoleWindow, EnterRunsTheLineAndUpRecallsIt) {
    TypeText("vid_fov 45");
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(viewState.fieldOfView, 45.0f);
    EXPECT_STREQ(console.log[0], "vid_fov 45");
    EXPECT_STREQ(console.inputLine, "");
    Tap(SDL_SCANCODE_UP);
    EXPECT_STREQ(console.inputLine, "vid_fov 45");
    Tap(SDL_SCANCODE_BACKSPACE);
    EXPECT_STREQ(console.inputLine, "vid_fov 4");
}

TEST_F(ConsoleWindow, ShiftedDigitsFollowTheUkTable) {
    Tap(SDL_SCANCODE_2, SDL_SCANCODE_LSHIFT);
    Tap(SDL_SCANCODE_3, SDL_SCANCODE_RSHIFT);
    Tap(SDL_SCANCODE_9, SDL_SCANCODE_LSHIFT);
    EXPECT_STREQ(console.inputLine, "\"\xA3(");
}

TEST_F(ConsoleWindow, ClosedConsoleLeavesKeysToTheGame) {
    console.open = 0;
    PushKey(SDL_SCANCODE_A, true);
    Drain();
    EXPECT_STREQ(console.inputLine, "");
    EXPECT_EQ(inputState.keys[0x41], 1);
}

TEST_F(ConsoleWindow, ConsoleKeyTogglesWithoutTyping) {
    console.open = 0;
    Tap(SDL_SCANCODE_GRAVE);
    EXPECT_EQ(console.open, 1);
    EXPECT_STREQ(console.inputLine, "");
    Tap(SDL_SCANCODE_GRAVE);
    EXPECT_EQ(console.open, 0);
}

TEST_F(ConsoleWindow, ControlVPastesTheClipboardsFirstLine) {
    ASSERT_EQ(SDL_SetClipboardText("vid_fov 33\nQUIT\n"), 0);
    Tap(SDL_SCANCODE_V, SDL_SCANCODE_LCTRL);
    EXPECT_STREQ(console.inputLine, "vid_fov 33");
    Tap(SDL_SCANCODE_INSERT, SDL_SCANCODE_LSHIFT);
    EXPECT_STREQ(console.inputLine, "vid_fov 33vid_fov 33");
    char* still = SDL_GetClipboardText();
    EXPECT_STREQ(still, "vid_fov 33\nQUIT\n");  // the clipboard is only read
    SDL_free(still);
}

// ---- VID_RESTART ------------------------------------------------------------------------------

void ExpectWindowSize(int width, int height) {
    ASSERT_NE(renderer.window, nullptr);
    ASSERT_NE(renderer.context, nullptr);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(renderer.window, &w, &h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_EQ(renderer.video.width, width);
    EXPECT_EQ(renderer.video.height, height);
}

TEST_F(ConsoleWindow, RestartMakesTheNewSize) {
    const uint32_t oldId = renderer.windowId;
    RunCommand("VID_SIZE 800,600");
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(renderer.window, &w, &h);
    EXPECT_EQ(w, 640);  // the size waits for the restart
    RunCommand("VID_RESTART");
    ExpectWindowSize(800, 600);
    EXPECT_NE(renderer.windowId, oldId);
    EXPECT_EQ(lastWorkingVideoMode.width, 800);
    EXPECT_EQ(lastWorkingVideoMode.height, 600);
}

TEST_F(ConsoleWindow, SettingSelectsSizeAndRestarts) {
    RunCommand("VID_SETTING 2");
    // Full screen in an 800 x 600 display mode, or on the desktop when there is none; the
    // setting keeps the size asked.
    ASSERT_NE(renderer.window, nullptr);
    EXPECT_NE(renderer.fullScreenMade, FULLSCREEN_NONE);
    EXPECT_EQ(renderer.video.fullScreen, 1);
    EXPECT_EQ(renderer.video.width, 800);
    EXPECT_EQ(renderer.video.height, 600);
}

TEST_F(ConsoleWindow, FailedRestartFallsBackToTheLastWorkingMode) {
    RunCommand("VID_SIZE 800,600");
    RunCommand("VID_RESTART");
    RunCommand("VID_SIZE 40000,40000");
    RunCommand("VID_RESTART");
    ExpectWindowSize(800, 600);
    EXPECT_EQ(renderer.video.fullScreen, 0);
}

TEST_F(ConsoleWindow, FailedRestartEndsAtTheSafeMode) {
    lastWorkingVideoMode = VideoMode{40000, 40000, 0};
    RunCommand("VID_SIZE 40000,40000");
    RunCommand("VID_RESTART");
    ExpectWindowSize(640, 480);
    EXPECT_EQ(renderer.video.fullScreen, 0);
    EXPECT_EQ(lastWorkingVideoMode.width, 640);
}

// ---- QUIT -------------------------------------------------------------------------------------

TEST_F(ConsoleWindow, QuitEndsTheLoop) {
    RunCommand("quit");
    mainLoop.quitRequested = 0;
    for (int i = 0; i < 1000 && mainLoop.quitRequested == 0; ++i) {
        RunPass();
    }
    EXPECT_EQ(mainLoop.quitRequested, 1u);
}

}  // namespace
