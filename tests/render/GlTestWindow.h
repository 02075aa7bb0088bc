// SPDX-License-Identifier: GPL-3.0-or-later
// A real window and GL context for the drawing tests (run under Xvfb with Mesa's software
// renderer), and pixel read-back from the back buffer, bottom-left origin as GL counts.
#pragma once

#include "platform/Renderer.h"
#include "tests/DisplayGuard.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

struct Rgba {
    int r, g, b, a;
};

// Makes (or remakes) the renderer's window at this size; false when there is no display.
inline bool OpenTestWindow(int32_t width, int32_t height) {
    if (!DisplayPresent()) {
        return false;
    }
    if (renderer.window != nullptr && renderer.video.width == width &&
        renderer.video.height == height) {
        return true;
    }
    return renderer.Create("Halvek2 test", width, height, 0) != 0;
}

inline Rgba ReadPixel(int x, int y) {
    uint8_t p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba{p[0], p[1], p[2], p[3]};
}

// Clears to black with depth 1 and resets the frame counters.
inline void ClearToBlack() {
    renderer.video.clearColour[0] = 0.0f;
    renderer.video.clearColour[1] = 0.0f;
    renderer.video.clearColour[2] = 0.0f;
    renderer.Clear();
}

inline bool Near(const Rgba& a, const Rgba& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

#define REQUIRE_WINDOW(w, h)                                         \
    do {                                                             \
        REQUIRE_DISPLAY();                                           \
        ASSERT_TRUE(OpenTestWindow((w), (h))) << "no GL window";     \
    } while (0)
