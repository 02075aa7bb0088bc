// SPDX-License-Identifier: GPL-3.0-or-later
// A display of today's desktop for the window-shape tests: a private X server with one
// 1920 x 1080 screen and a window manager (openbox) on it, started before the first test and
// ended after the last, so these tests see full screen, maximising and the pointer as a player
// on a 1080p desktop does. The test program's DISPLAY points at it while the tests run.
//
// xdotool and wmctrl drive it as a player would: keys, pointer, maximise.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

constexpr int kDesktopWidth = 1920;
constexpr int kDesktopHeight = 1080;

// True once the private server and its window manager are up (set by the test environment).
bool PrivateDisplayReady();

// Runs a command line with the private display; true when it exits with status 0 within ten
// seconds.
bool RunOnDisplay(const std::string& command);

// Takes window events until the condition holds or the time is up; true when it held.
bool PumpUntil(const std::function<bool()>& condition, uint32_t timeoutMs);

// The X window id of an SDL window (for xdotool and wmctrl), 0 when there is none.
unsigned long XWindowOf(SDL_Window* window);

#define REQUIRE_PRIVATE_DISPLAY()                                             \
    do {                                                                      \
        if (!PrivateDisplayReady()) {                                         \
            GTEST_SKIP() << "no private X server with a window manager";      \
        }                                                                     \
    } while (0)
