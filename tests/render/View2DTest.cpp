// SPDX-License-Identifier: GPL-3.0-or-later
// The 2D layer: the 800 x 600 virtual screen, origin top left and y downwards, over the
// window's 4:3 picture, so (400, 300) lands on the picture's centre and a window of another
// shape shows black bars beside the picture instead of a stretched layer.
#include "platform/Renderer.h"

#include "GlTestWindow.h"
#include "render/View.h"
#include "tests/ViewHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct WindowCase {
    const char* label;
    int32_t width, height;
    int32_t left, bottom, pictureWidth, pictureHeight;  // the picture, as GL counts pixels
};

class Layer2D : public ::testing::TestWithParam<WindowCase> {};

void FillVirtual(float x0, float y0, float x1, float y1, float r, float g, float b) {
    glColor3f(r, g, b);
    Quad2D(x0, y0, x1, y1);
}

TEST_P(Layer2D, VirtualScreenCoversThePicture) {
    const WindowCase& c = GetParam();
    REQUIRE_WINDOW(c.width, c.height);
    // A grey clear colour, so that the black bars tell apart from the picture's background.
    renderer.video.clearColour[0] = renderer.video.clearColour[1] = 0.5f;
    renderer.video.clearColour[2] = 0.5f;
    renderer.Clear();
    Begin2D();
    glDisable(GL_TEXTURE_2D);
    // A small white square around the virtual centre, a red one in the top-left corner and
    // a green one in the bottom-right corner.
    FillVirtual(398, 298, 402, 302, 1, 1, 1);
    FillVirtual(0, 0, 20, 20, 1, 0, 0);
    FillVirtual(780, 580, 800, 600, 0, 1, 0);
    glEnable(GL_TEXTURE_2D);

    const Rgba white{255, 255, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
    const Rgba grey{128, 128, 128, 255}, black{0, 0, 0, 255};
    const int left = c.left;
    const int bottom = c.bottom;
    const int right = c.left + c.pictureWidth - 1;
    const int top = c.bottom + c.pictureHeight - 1;
    const int cx = c.left + c.pictureWidth / 2;
    const int cy = c.bottom + c.pictureHeight / 2;
    EXPECT_TRUE(Near(ReadPixel(cx, cy), white, 0)) << "centre";
    EXPECT_TRUE(Near(ReadPixel(cx - 1, cy - 1), white, 0)) << "centre";
    // Just outside the centre square (4 virtual units wide).
    const int outside = c.pictureWidth * 6 / 800 + 1;
    EXPECT_TRUE(Near(ReadPixel(cx + outside, cy), grey, 1)) << "beside centre";
    EXPECT_TRUE(Near(ReadPixel(left + 1, top - 1), red, 0)) << "top left";
    EXPECT_TRUE(Near(ReadPixel(left + 1, bottom + 1), grey, 1)) << "bottom left";
    EXPECT_TRUE(Near(ReadPixel(right - 1, bottom + 1), green, 0)) << "bottom right";
    // The bars: black right beside the picture and at the window's far corners.
    if (c.left > 0) {
        EXPECT_TRUE(Near(ReadPixel(left - 1, top - 1), black, 0)) << "left bar";
        EXPECT_TRUE(Near(ReadPixel(right + 1, bottom + 1), black, 0)) << "right bar";
        EXPECT_TRUE(Near(ReadPixel(0, 0), black, 0)) << "window corner";
    }
    if (c.bottom > 0) {
        EXPECT_TRUE(Near(ReadPixel(left + 1, top + 1), black, 0)) << "top bar";
        EXPECT_TRUE(Near(ReadPixel(right - 1, bottom - 1), black, 0)) << "bottom bar";
        EXPECT_TRUE(Near(ReadPixel(c.width - 1, c.height - 1), black, 0)) << "window corner";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Layer2D,
    ::testing::Values(WindowCase{"w640x480", 640, 480, 0, 0, 640, 480},
                      WindowCase{"w800x600", 800, 600, 0, 0, 800, 600},
                      WindowCase{"w1024x768", 1024, 768, 0, 0, 1024, 768},
                      WindowCase{"wide_1280x720", 1280, 720, 160, 0, 960, 720},
                      WindowCase{"wide_1200x400", 1200, 400, 333, 0, 533, 400},
                      WindowCase{"tall_400x900", 400, 900, 0, 300, 400, 300},
                      WindowCase{"odd_1001x600", 1001, 600, 100, 0, 800, 600}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
