// SPDX-License-Identifier: GPL-3.0-or-later
// The picture's place in windows of every shape (the largest centred 4:3 rectangle of the
// drawable) and the pointer mapped through it, with HiDPI windows whose drawable is larger
// than the window the pointer moves in.
#include "platform/PictureLayout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct FitCase {
    const char* label;
    int32_t width, height;
    int32_t picture[4];
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, LargestCentredFourByThree) {
    const FitCase& c = GetParam();
    int32_t picture[4] = {-1, -1, -1, -1};
    FitPicture(c.width, c.height, picture);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(picture[i], c.picture[i]) << "element " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drawables, Fit,
    ::testing::Values(FitCase{"exact_640x480", 640, 480, {0, 0, 640, 480}},
                      FitCase{"hd_1280x720", 1280, 720, {160, 0, 960, 720}},
                      FitCase{"full_hd_1920x1080", 1920, 1080, {240, 0, 1440, 1080}},
                      FitCase{"ultrawide_2560x1080", 2560, 1080, {560, 0, 1440, 1080}},
                      FitCase{"sxga_1280x1024", 1280, 1024, {0, 32, 1280, 960}},
                      FitCase{"portrait_1080x1920", 1080, 1920, {0, 555, 1080, 810}},
                      FitCase{"odd_height_1000x601", 1000, 601, {99, 0, 801, 601}},
                      FitCase{"one_pixel", 1, 1, {0, 0, 1, 1}},
                      FitCase{"zero_counts_as_one", 0, 0, {0, 0, 1, 1}},
                      FitCase{"flat_300x1", 300, 1, {149, 0, 1, 1}}),
    [](const auto& info) { return std::string(info.param.label); });

// One window shape and pointer positions on it, with where they land.
struct PointerCase {
    const char* label;
    int32_t windowWidth, windowHeight, drawableWidth, drawableHeight;
    int32_t x, y;          // pointer, window units
    float virtualX, virtualY;
    int32_t drawableX, drawableY;  // GL pixel (y up), kept on the picture
};

void PrintTo(const PointerCase& c, std::ostream* os) {
    *os << c.label;
}

class Pointer : public ::testing::TestWithParam<PointerCase> {};

TEST_P(Pointer, MapsThroughThePicture) {
    const PointerCase& c = GetParam();
    PictureLayout layout;
    layout.Set(c.windowWidth, c.windowHeight, c.drawableWidth, c.drawableHeight);
    float vx = -1.0f;
    float vy = -1.0f;
    layout.PointerToVirtual(c.x, c.y, &vx, &vy);
    EXPECT_NEAR(vx, c.virtualX, 1e-3f);
    EXPECT_NEAR(vy, c.virtualY, 1e-3f);
    int32_t dx = -1;
    int32_t dy = -1;
    layout.PointerToDrawable(c.x, c.y, &dx, &dy);
    EXPECT_EQ(dx, c.drawableX);
    EXPECT_EQ(dy, c.drawableY);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Pointer,
    ::testing::Values(
        // A 4:3 window: the whole window is the picture.
        PointerCase{"window_4_3_centre", 640, 480, 640, 480, 320, 240, 400, 300, 320, 240},
        PointerCase{"window_4_3_top_left", 640, 480, 640, 480, 0, 0, 0, 0, 0, 480},
        // 1280 x 720: the picture is the middle 960 columns.
        PointerCase{"pillarbox_picture_top_left", 1280, 720, 1280, 720, 160, 0, 0, 0, 160, 720},
        PointerCase{"pillarbox_centre", 1280, 720, 1280, 720, 640, 360, 400, 300, 640, 360},
        PointerCase{"pillarbox_bottom_right", 1280, 720, 1280, 720, 1120, 720, 800, 600, 1120, 0},
        PointerCase{"pillarbox_menu_point", 1280, 720, 1280, 720, 400, 180, 200, 150, 400, 540},
        // Over a bar the 2D position runs past the layer's edge; the pixel stays on the picture.
        PointerCase{"pillarbox_left_bar", 1280, 720, 1280, 720, 40, 360, -100, 300, 160, 360},
        PointerCase{"pillarbox_right_bar", 1280, 720, 1280, 720, 1270, 100, 925, 83.333f, 1120,
                    620},
        // A tall window: bars above and below.
        PointerCase{"letterbox_centre", 800, 1000, 800, 1000, 400, 500, 400, 300, 400, 500},
        PointerCase{"letterbox_picture_top", 800, 1000, 800, 1000, 0, 200, 0, 0, 0, 800},
        PointerCase{"letterbox_top_bar", 800, 1000, 800, 1000, 100, 50, 100, -150, 100, 800},
        // HiDPI: the drawable has twice the window's pixels; the pointer is in window units.
        PointerCase{"hidpi_4_3_centre", 640, 480, 1280, 960, 320, 240, 400, 300, 640, 480},
        PointerCase{"hidpi_pillarbox_corner", 1280, 720, 2560, 1440, 160, 0, 0, 0, 320, 1440},
        PointerCase{"hidpi_pillarbox_point", 1280, 720, 2560, 1440, 880, 540, 600, 450, 1760,
                    360},
        // The desktop full screen the tests use: 1920 x 1080 with a 1440 x 1080 picture.
        PointerCase{"desktop_full_screen", 1920, 1080, 1920, 1080, 1020, 270, 433.333f, 150,
                    1020, 810}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PictureLayout, BarsOnlyWhenThePictureLeavesRoom) {
    PictureLayout layout;
    layout.Set(800, 600, 800, 600);
    EXPECT_FALSE(layout.HasBars());
    layout.Set(1280, 720, 1280, 720);
    EXPECT_TRUE(layout.HasBars());
    layout.Set(640, 480, 1280, 960);
    EXPECT_FALSE(layout.HasBars());
    // Sizes below one pixel count as one, so no division by zero follows.
    layout.Set(0, -5, 0, 0);
    EXPECT_EQ(layout.windowWidth, 1);
    EXPECT_EQ(layout.windowHeight, 1);
    float vx = 0;
    float vy = 0;
    layout.PointerToVirtual(0, 0, &vx, &vy);
    EXPECT_FLOAT_EQ(vx, 0.0f);
    EXPECT_FLOAT_EQ(vy, 0.0f);
}

}  // namespace
