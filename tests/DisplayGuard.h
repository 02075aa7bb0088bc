// SPDX-License-Identifier: GPL-3.0-or-later
// The one guard of every test that opens a window, makes a GL context or runs a program that
// does: where no display exists (no X11 or Wayland server), the test is skipped instead of
// failing. scripts/with-display and ./test provide a private X server.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

// True when SDL's video starts on a real X11 or Wayland server; asked once per process.
inline bool DisplayPresent() {
    static const bool present = [] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return false;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool real = driver != nullptr &&
                          (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return real;
    }();
    return present;
}

#define REQUIRE_DISPLAY()                                           \
    do {                                                            \
        if (!DisplayPresent()) {                                    \
            GTEST_SKIP() << "no display for a window";              \
        }                                                           \
    } while (0)
