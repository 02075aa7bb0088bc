// SPDX-License-Identifier: GPL-3.0-or-later
// The shared drawing routines of the 2D layer (the 800 x 600 virtual screen, origin top left):
// the loading indicator that long loads draw between steps (the caller swaps buffers so it
// shows while the main loop is not running), the drop-down console band with its log and
// input line, and the pop-up debug menu. None of them keeps state between calls.
#pragma once

struct Console;
struct DebugMenu;

// Box, caption and progress bar in the top-right corner, drawn over whatever the back buffer
// holds. textureName is not drawn.
void DrawLoadingScreen(const char* textureName, const char* caption, float progress);
// The console band placed at (x, y, z) and turned by the angles (degrees); the screens pass
// (0, slideOffset, 0) and no rotation.
void DrawConsole(const Console* console, float x, float y, float z, float rotX, float rotY,
                 float rotZ);
// The renderers draw the console while it is open or still sliding (slideOffset above -240).
bool ConsoleShown(const Console* console);
// The menu's box, title bar, frame, labels and highlighted row.
void DrawDebugMenu(const DebugMenu* menu);
