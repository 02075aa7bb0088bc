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
#include "screens/Menus.h"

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

    static void PushText(const char* text) {
        SDL_Event event = {};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = renderer.windowId;
        std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // One keystroke as SDL delivers it with a layout: the key (with Shift held round it when
    // asked), the text the layout makes of it, the release.
    static void Stroke(SDL_Scancode code, bool shift, const char* text) {
        if (shift) {
            PushKey(SDL_SCANCODE_LSHIFT, true);
        }
        PushKey(code, true);
        if (text != nullptr) {
            PushText(text);
        }
        Drain();
        PushKey(code, false);
        if (shift) {
            PushKey(SDL_SCANCODE_LSHIFT, false);
        }
        Drain();
    }

    // Types lower-case letters, digits, space and the underscore on a US layout.
    static void TypeText(const char* text) {
        for (const char* p = text; *p != '\0'; ++p) {
            const char c = *p;
            const char one[2] = {c, '\0'};
            if (c >= 'a' && c <= 'z') {
                Stroke(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a')), false, one);
            } else if (c >= '1' && c <= '9') {
                Stroke(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1')), false, one);
            } else if (c == '0') {
                Stroke(SDL_SCANCODE_0, false, one);
            } else if (c == ' ') {
                Stroke(SDL_SCANCODE_SPACE, false, one);
            } else if (c == '_') {
                Stroke(SDL_SCANCODE_MINUS, true, one);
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

// The keys "VID_FOV 50" takes on three layouts, each with the text the layout makes of it.
struct LayoutStroke {
    SDL_Scancode code;
    bool shift;
    const char* text;
};
struct LayoutCase {
    const char* layout;
    std::vector<LayoutStroke> strokes;
};

const LayoutCase kLayouts[] = {
    {"us", {{SDL_SCANCODE_V, true, "V"}, {SDL_SCANCODE_I, true, "I"}, {SDL_SCANCODE_D, true, "D"},
            {SDL_SCANCODE_MINUS, true, "_"}, {SDL_SCANCODE_F, true, "F"},
            {SDL_SCANCODE_O, true, "O"}, {SDL_SCANCODE_V, true, "V"},
            {SDL_SCANCODE_SPACE, false, " "}, {SDL_SCANCODE_5, false, "5"},
            {SDL_SCANCODE_0, false, "0"}}},
    // QWERTZ: the underscore is Shift and the key right of the full stop.
    {"de", {{SDL_SCANCODE_V, true, "V"}, {SDL_SCANCODE_I, true, "I"}, {SDL_SCANCODE_D, true, "D"},
            {SDL_SCANCODE_SLASH, true, "_"}, {SDL_SCANCODE_F, true, "F"},
            {SDL_SCANCODE_O, true, "O"}, {SDL_SCANCODE_V, true, "V"},
            {SDL_SCANCODE_SPACE, false, " "}, {SDL_SCANCODE_5, false, "5"},
            {SDL_SCANCODE_0, false, "0"}}},
    // AZERTY: the underscore is the 8 key alone, the digits need Shift.
    {"fr", {{SDL_SCANCODE_V, true, "V"}, {SDL_SCANCODE_I, true, "I"}, {SDL_SCANCODE_D, true, "D"},
            {SDL_SCANCODE_8, false, "_"}, {SDL_SCANCODE_F, true, "F"},
            {SDL_SCANCODE_O, true, "O"}, {SDL_SCANCODE_V, true, "V"},
            {SDL_SCANCODE_SPACE, false, " "}, {SDL_SCANCODE_5, true, "5"},
            {SDL_SCANCODE_0, true, "0"}}},
};

TEST_F(ConsoleWindow, EveryLayoutTypesWhatItShows) {
    for (const LayoutCase& layout : kLayouts) {
        SCOPED_TRACE(layout.layout);
        console.Clear();
        viewState.fieldOfView = 60.0f;
        for (const LayoutStroke& stroke : layout.strokes) {
            Stroke(stroke.code, stroke.shift, stroke.text);
        }
        EXPECT_STREQ(console.inputLine, "VID_FOV 50");
        Stroke(SDL_SCANCODE_RETURN, false, nullptr);
        EXPECT_EQ(viewState.fieldOfView, 50.0f);
    }
}

TEST_F(ConsoleWindow, CharactersBeyondAsciiStayInTheLine) {
    Stroke(SDL_SCANCODE_E, false, "\xC3\xA9");
    Stroke(SDL_SCANCODE_A, false, "a");
    EXPECT_STREQ(console.inputLine, "\xC3\xA9" "a");
    Tap(SDL_SCANCODE_BACKSPACE);
    EXPECT_STREQ(console.inputLine, "\xC3\xA9");
}

TEST_F(ConsoleWindow, TextTypedWhileClosedIsNotKept) {
    console.open = 0;
    Stroke(SDL_SCANCODE_A, false, "a");
    console.open = 1;
    Drain();
    EXPECT_STREQ(console.inputLine, "");
}

TEST_F(ConsoleWindow, ClosedConsoleLeavesKeysToTheGame) {
    console.open = 0;
    PushKey(SDL_SCANCODE_A, true);
    Drain();
    EXPECT_STREQ(console.inputLine, "");
    EXPECT_EQ(inputState.keys[0x41], 1);
}

TEST_F(ConsoleWindow, ConsoleKeyTogglesWithoutTyping) {
    // Whatever the key left of 1 types on the layout (` on us, ^ on de, the square sign on fr),
    // it opens and closes the console and its character is not typed.
    for (const char* own : {"`", "^", "\xC2\xB2"}) {
        console.open = 0;
        Stroke(SDL_SCANCODE_GRAVE, false, own);
        EXPECT_EQ(console.open, 1);
        EXPECT_STREQ(console.inputLine, "");
        Stroke(SDL_SCANCODE_GRAVE, false, own);
        EXPECT_EQ(console.open, 0);
    }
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

// The video page's window size: the next size of the list, made at once.
TEST_F(ConsoleWindow, TheVideoPageChangesTheWindowSize) {
    console.open = 0;
    ExpectWindowSize(640, 480);
    OpenMenu(MENU_VIDEO);
    ApplyMenuInput(MENU_IN_RIGHT);
    Drain();
    ExpectWindowSize(800, 600);
    ApplyMenuInput(MENU_IN_LEFT);
    Drain();
    ExpectWindowSize(640, 480);
    CloseMenus();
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
