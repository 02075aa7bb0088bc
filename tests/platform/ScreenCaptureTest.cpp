// SPDX-License-Identifier: GPL-3.0-or-later
// The capture texture's size: the largest power of two up to 2048 inside the window on each axis.
#include "platform/ScreenCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SizeCase {
    const char* label;
    int32_t windowWidth, windowHeight;
    uint32_t width, height;
};

class CaptureSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CaptureSize, FitsTheWindow) {
    const SizeCase& c = GetParam();
    uint32_t w = 0, h = 0;
    ScreenCapture::SizeFor(c.windowWidth, c.windowHeight, &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CaptureSize,
    ::testing::Values(SizeCase{"w640x480", 640, 480, 512, 256},
                      SizeCase{"w800x600", 800, 600, 512, 512},
                      SizeCase{"w1024x768", 1024, 768, 1024, 512},
                      SizeCase{"w1600x1200", 1600, 1200, 1024, 1024},
                      SizeCase{"w2048x2048", 2048, 2048, 2048, 2048},
                      SizeCase{"w4000x3000", 4000, 3000, 2048, 2048},
                      SizeCase{"w512x511", 512, 511, 512, 256},
                      SizeCase{"w1x0", 1, 0, 1, 1}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace

#include "platform/Renderer.h"
#include "render/GlTestWindow.h"

#include <vector>

namespace {

// Created for the real window: the size rule, a black texture, a copy of the framebuffer's
// lower-left part, and Bind switching texturing on or off.
TEST(ScreenCapture, CopiesTheLowerLeftOfTheFramebuffer) {
    REQUIRE_WINDOW(640, 480);
    ScreenCapture capture;
    capture.Create();
    ASSERT_NE(capture.texture, 0u);
    EXPECT_EQ(capture.width, 512u);
    EXPECT_EQ(capture.height, 256u);

    std::vector<uint8_t> pixels(512 * 256 * 3, 0xFF);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, capture.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[pixels.size() - 1], 0);

    // Red over the whole window except a blue column at x 600 (outside the copied 512).
    renderer.video.clearColour[0] = 1.0f;
    renderer.video.clearColour[1] = 0.0f;
    renderer.video.clearColour[2] = 0.0f;
    renderer.Clear();
    capture.CopyFramebuffer();
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    const size_t last = (255 * 512 + 511) * 3;
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[last], 255);

    capture.Bind();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), capture.texture);

    capture.Destroy();
    EXPECT_EQ(capture.texture, 0u);
    capture.Bind();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glEnable(GL_TEXTURE_2D);
}

// A window resized between capture passes: the next pass makes the texture again for the new
// picture and renders at the picture's corner; the pass ends on the picture's viewport.
TEST(ScreenCapture, PassFollowsAResizedPicture) {
    REQUIRE_WINDOW(640, 480);
    ScreenCapture capture;
    capture.Create();
    EXPECT_EQ(capture.width, 512u);
    EXPECT_EQ(capture.height, 256u);
    const struct {
        int32_t width, height;
        uint32_t textureWidth, textureHeight;
        GLint pass[4];
        GLint picture[4];
    } steps[] = {{1280, 720, 512, 512, {160, 0, 512, 512}, {160, 0, 960, 720}},
                 {640, 480, 512, 256, {0, 0, 512, 256}, {0, 0, 640, 480}},
                 {400, 900, 256, 256, {0, 300, 256, 256}, {0, 300, 400, 300}}};
    for (const auto& step : steps) {
        renderer.Resize(step.width, step.height);
        capture.BeginPass();
        EXPECT_NE(capture.texture, 0u);
        EXPECT_EQ(capture.width, step.textureWidth) << step.width << "x" << step.height;
        EXPECT_EQ(capture.height, step.textureHeight) << step.width << "x" << step.height;
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(viewport[i], step.pass[i]) << "pass, element " << i;
        }
        capture.EndPass();
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(viewport[i], step.picture[i]) << "picture, element " << i;
        }
    }
    capture.Destroy();
    renderer.Resize(640, 480);
}

}  // namespace
