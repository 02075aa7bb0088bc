// SPDX-License-Identifier: GPL-3.0-or-later
// Screenshots: the displayed frame written as a PNG picture of the window's drawable size,
// numbered "halvek2-NNNN.png" in the screenshot folder (made when missing). A number is one
// past the highest already in the folder, and a file is only ever created, never replaced, so
// an earlier screenshot is never overwritten. A request is taken at the next frame, after it
// is drawn and before it is shown, so the picture is exactly what the player sees; each
// written picture gives one console line naming its file.
#pragma once

#include <cstdint>

constexpr int kScreenshotPathBytes = 4096;

struct Screenshot {
    uint8_t requested = 0;                           // taken at the next frame
    char folder[kScreenshotPathBytes] = "screenshots/";  // ends with '/'
    char lastFile[kScreenshotPathBytes] = "";        // the last file written

    // The folder screenshots go to (start-up hands down the player's).
    void SetFolder(const char* newFolder);
    // Asks for the next frame to be saved.
    void Request();
    // With a request: reads the frame just drawn from the back buffer and writes it, then
    // clears the request. Renderer::Present calls it before showing the frame.
    void TakeIfRequested(int32_t width, int32_t height);
};

extern Screenshot screenshot;

struct CommandTable;
// SCREENSHOT: the next frame into the screenshot folder (F12 runs it too).
extern const CommandTable screenshotCommands;

// The number the next screenshot in the folder gets: one past the highest
// "halvek2-<digits>.png" there, 1 when there is none (or no folder yet).
int NextScreenshotNumber(const char* folder);

// Writes 8-bit RGB pixels, rows bottom-up as OpenGL reads them, as the next free numbered
// file of the folder, making the folder first. The file's path goes into path. 1 when
// written; 0 with nothing left behind otherwise.
int WriteScreenshot(const char* folder, int32_t width, int32_t height, const uint8_t* rgb,
                    char (&path)[kScreenshotPathBytes]);
