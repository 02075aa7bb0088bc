// SPDX-License-Identifier: GPL-3.0-or-later
// Recreating the window and its GL context (VID_RESTART, also sent by Alt+Enter and
// VID_SETTING) together with every GL object tied to the context. The whole sequence is one
// function, RestartVideo: each subsystem that owns GL objects adds its release before the
// re-creation and its rebuild after it.
//
// A re-creation that fails is tried again with the last size and full-screen flag that worked,
// then windowed at 640 x 480. When all of them fail the creation failure message is shown and
// the quit request is posted, so the program ends the normal way and still writes its
// configuration, instead of running on without a window.
#pragma once

#include <cstdint>

struct VideoMode {
    int32_t width = 640;
    int32_t height = 480;
    uint8_t fullScreen = 0;
};

// The fallback of the last resort.
constexpr VideoMode kSafeVideoMode = {640, 480, 0};

// The mode of the window that exists now; start-up records it after the first creation and
// RestartVideo after every successful one.
extern VideoMode lastWorkingVideoMode;

// Records the renderer's current size and full-screen flag as the last mode that worked.
void RememberVideoMode();

// Recreates the window, context and GL objects with the renderer's current size and
// full-screen flag. Returns 1 with a window, 0 when every attempt failed (the quit request is
// posted then).
int RestartVideo();

struct CommandTable;
// VID_SETTING (a size of the list, full screen, then VID_RESTART) and VID_RESTART.
extern const CommandTable videoRestartCommands;
