// SPDX-License-Identifier: GPL-3.0-or-later
// What the video settings offer: the window sizes (the display's own modes and the common
// 16:9, 16:10 and 4:3 sizes, none larger than the desktop), and the mouse pointer shown in
// menus and hidden in play.
#pragma once

#include <cstdint>

struct WindowSize {
    int32_t width;
    int32_t height;
};

constexpr int kMaxWindowSizes = 32;

// The sizes in rising order of area, each once; at least the common sizes that fit (all of
// them when no display is known). Returns the count.
int ListWindowSizes(WindowSize* out, int capacity);

// Shows or hides the mouse pointer over the game's window.
void ShowPointer(bool shown);
