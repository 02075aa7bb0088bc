// The 2D layer: the 800 x 600 virtual screen, origin top left and y downwards, stretched over
// any window, so (400, 300) lands on the window's centre.
#include "platform/Renderer.h"

#include "GlTestWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct WindowCase {
    const char* label;
    int32_t width, height;
};

class Layer2D : public ::testing::TestWithParam<WindowCase> {};

void FillVirtual(float x0, float y0, float x1, float y1, float r, float g, float b) {
    glColor3f(r, g, b);
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glVertex2f(x1, y0);
    glEnd();
}

TEST_P(Layer2D, VirtualScreenStretchesOverWindow) {
    const WindowCase& c = GetParam();
    REQUIRE_WINDOW(c.width, c.height);
    ClearToBlack();
    renderer.Begin2D();
    glDisable(GL_TEXTURE_2D);
    // A small white square around the virtual centre, a red one in the top-left corner and
    // a green one in the bottom-right corner.
    FillVirtual(398, 298, 402, 302, 1, 1, 1);
    FillVirtual(0, 0, 20, 20, 1, 0, 0);
    FillVirtual(780, 580, 800, 600, 0, 1, 0);
    glEnable(GL_TEXTURE_2D);

    const int cx = c.width / 2;
    const int cy = c.height / 2;
    EXPECT_TRUE(Near(ReadPixel(cx, cy), Rgba{255, 255, 255, 255}, 0)) << "centre";
    EXPECT_TRUE(Near(ReadPixel(cx - 1, cy - 1), Rgba{255, 255, 255, 255}, 0)) << "centre";
    // Just outside the centre square (4 virtual units wide).
    const int outside = c.width * 6 / 800 + 1;
    EXPECT_TRUE(Near(ReadPixel(cx + outside, cy), Rgba{0, 0, 0, 255}, 0)) << "beside centre";
    // Top left of the window (GL counts rows from the bottom).
    EXPECT_TRUE(Near(ReadPixel(1, c.height - 2), Rgba{255, 0, 0, 255}, 0)) << "top left";
    EXPECT_TRUE(Near(ReadPixel(1, 1), Rgba{0, 0, 0, 255}, 0)) << "bottom left";
    EXPECT_TRUE(Near(ReadPixel(c.width - 2, 1), Rgba{0, 255, 0, 255}, 0)) << "bottom right";
}

INSTANTIATE_TEST_SUITE_P(Sizes, Layer2D,
                         ::testing::Values(WindowCase{"w640x480", 640, 480},
                                           WindowCase{"w800x600", 800, 600},
                                           WindowCase{"w1024x768", 1024, 768},
                                           WindowCase{"wide_1200x400", 1200, 400},
                                           WindowCase{"tall_400x900", 400, 900}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
