// SPDX-License-Identifier: GPL-3.0-or-later
// The world point under a window pixel, read back from a real depth buffer and mapped through
// the view the renderer saved.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/Renderer.h"
#include "base/VectorMath.h"
#include "tests/DisplayGuard.h"
#include "render/View.h"

namespace {

// Reads depth from a hidden 64 x 64 GL window, with identity matrices saved as the view so that
// expected points can be worked out by hand. The fixture sets up the window, the context and the
// shared renderer layout and view state. Each test then clears the depth buffer, unprojects one
// pixel and compares the point.
constexpr int kSide = 64;

class Unproject : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // GL attributes apply to windows created afterwards, so the depth size is set first.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        window = SDL_CreateWindow("unproject", 0, 0, kSide, kSide,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        glViewport(0, 0, kSide, kSide);
        renderer.layout.Set(kSide, kSide, kSide, kSide);
        ViewState& view = viewState;
        const int32_t viewport[4] = {0, 0, kSide, kSide};
        for (int i = 0; i < 4; ++i) {
            view.savedViewport[i] = viewport[i];
        }
        // Identity matrices: window points map straight to normalised device coordinates.
        for (int i = 0; i < 16; ++i) {
            // Elements 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix.
            view.savedModelview[i] = (i % 5 == 0) ? 1.0 : 0.0;
            view.savedProjection[i] = (i % 5 == 0) ? 1.0 : 0.0;
        }
    }
    // GoogleTest runs this even after a fatal failure in SetUp, hence the null checks. The shared
    // view and layout return to their defaults for later tests.
    void TearDown() override {
        viewState = ViewState();
        renderer.layout = PictureLayout();
        if (context != nullptr) {
            SDL_GL_DeleteContext(context);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

struct PixelCase {
    const char* label;
    int32_t x;
    int32_t y;          // from the top of the window
    double clearDepth;
    Vec3 expected;
};

// GoogleTest finds this overload by argument type and prints the label instead of the raw bytes.
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.label; }

// Unproject already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class UnprojectPixels : public Unproject, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(UnprojectPixels, MapsThePixelAndItsDepth) {
    const PixelCase& c = GetParam();
    glClearDepth(c.clearDepth);
    glClear(GL_DEPTH_BUFFER_BIT);
    glFinish();
    // Starts away from every expected value, so a call that writes nothing fails.
    Vec3 out{99, 99, 99};
    UnprojectScreenPoint(c.x, c.y, &out);
    EXPECT_NEAR(out.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(out.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(out.z, c.expected.z, 1e-3f);
}

// For upper_left_far, x is 2 * 16 / 64 - 1 = -0.5. Row 16 from the top is 48 from the bottom, so y
// is 2 * 48 / 64 - 1 = 0.5, and depth 1 gives z = 2 * 1 - 1 = 1.
INSTANTIATE_TEST_SUITE_P(
    Pixels, UnprojectPixels,
    ::testing::Values(PixelCase{"centre_middle_depth", 32, 32, 0.5, {0, 0, 0}},
                      PixelCase{"upper_left_far", 16, 16, 1.0, {-0.5f, 0.5f, 1}},
                      PixelCase{"lower_right_near", 48, 48, 0.0, {0.5f, -0.5f, -1}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Unproject, WithoutASavedViewLeavesThePointAlone) {
    // Zeroing two diagonal entries leaves a modelview with no inverse, so no point can be computed
    // and the caller's values must survive.
    viewState.savedModelview[0] = 0.0;
    viewState.savedModelview[5] = 0.0;
    glClear(GL_DEPTH_BUFFER_BIT);
    Vec3 out{1, 2, 3};
    UnprojectScreenPoint(32, 32, &out);
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.y, 2);
    EXPECT_EQ(out.z, 3);
}

}  // namespace
