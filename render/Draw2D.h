// SPDX-License-Identifier: GPL-3.0-or-later
// The shared drawing routines of the 2D layer (the 800 x 600 virtual screen, origin top left):
// the loading indicator that long loads draw between steps (the caller swaps buffers so it
// shows while the main loop is not running), the drop-down console band with its log and
// input line, and a menu box (the debug menu's). None of them keeps state between calls.
#pragma once

#include <cstdint>

struct Console;
struct TextPanel;

// Box, caption and progress bar in the top-right corner, drawn over whatever the back buffer
// holds. textureName is not drawn.
void DrawLoadingScreen(const char* textureName, const char* caption, float progress);
// Whether a loading screen shown now is worth its buffer swap (each costs a whole frame's
// present): true for the first and then once kLoadingScreenGapMs have passed since the last
// true answer, so a load of many small steps shows its progress without a swap per step.
constexpr double kLoadingScreenGapMs = 40.0;
bool LoadingScreenDue();
// The console band placed at (x, y, z) and turned by the angles (degrees); the screens pass
// (0, slideOffset, 0) and no rotation.
void DrawConsole(const Console* console, float x, float y, float z, float rotX, float rotY,
                 float rotZ);
// The renderers draw the console while it is open or still sliding (slideOffset above -240).
bool ConsoleShown(const Console* console);
// Rows of a menu box, in virtual-screen units.
constexpr float kMenuRowHeight = 15.0f;

// A menu's box at position (its top-left item corner), with the title bar above it, the frame,
// the panel's labels and the highlighted row (1-based; 0 for none).
void DrawMenuBox(const float position[3], float width, float height, const TextPanel& panel, uint32_t highlight);
