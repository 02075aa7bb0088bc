// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse on the input state, without a window: the button mode of a move (one button
// alone, no Shift or Control), presses and releases with the buttons held, and the pointer
// scaled onto the 800 x 600 virtual screen through the window's picture.
#include "platform/MouseInput.h"

#include "platform/PictureLayout.h"
#include "platform/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The layout of a window of this size, its drawable the same size.
PictureLayout LayoutOf(int32_t width, int32_t height) {
    PictureLayout layout;
    // With window and drawable equal, pointer coordinates and picture pixels share one unit, so
    // the expected values rest on the window's size and shape alone.
    layout.Set(width, height, width, height);
    return layout;
}

struct MoveCase {
    const char* label;
    // A mask of all buttons held during the move, unlike ButtonCase, which names a single button
    // by its number.
    Uint32 buttons;
    Uint16 mod;
    uint8_t mode;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.label;
}

class MoveButtonModes : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveButtonModes, OneButtonAloneGivesItsMode) {
    const MoveCase& mc = GetParam();
    InputState input;
    // No case expects 9, so the rows with mode 0 prove that the move writes the mode and doesn't
    // just leave it alone.
    input.buttonMode = 9;
    ApplyMouseMove(&input, LayoutOf(640, 480), 10, 10, mc.buttons, mc.mod);
    EXPECT_EQ(input.buttonMode, mc.mode);
}

// Modes are not SDL's masks: SDL has middle as 2 and right as 4, the modes have right as 2 and
// middle as 4, so passing the mask through would swap them. A side button has no mode of its own,
// yet held with the left one it still spoils "one button alone". Alt, unlike Shift and Control,
// changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveButtonModes,
    ::testing::Values(MoveCase{"None", 0, KMOD_NONE, 0},
                      MoveCase{"Left", SDL_BUTTON_LMASK, KMOD_NONE, 1},
                      MoveCase{"Right", SDL_BUTTON_RMASK, KMOD_NONE, 2},
                      MoveCase{"Middle", SDL_BUTTON_MMASK, KMOD_NONE, 4},
                      MoveCase{"LeftShift", SDL_BUTTON_LMASK, KMOD_LSHIFT, 0},
                      MoveCase{"LeftControl", SDL_BUTTON_LMASK, KMOD_RCTRL, 0},
                      MoveCase{"RightShift", SDL_BUTTON_RMASK, KMOD_RSHIFT, 0},
                      MoveCase{"LeftAlt", SDL_BUTTON_LMASK, KMOD_LALT, 1},
                      MoveCase{"LeftAndRight", SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, KMOD_NONE, 0},
                      MoveCase{"LeftAndMiddle", SDL_BUTTON_LMASK | SDL_BUTTON_MMASK, KMOD_NONE, 0},
                      MoveCase{"SideButton", SDL_BUTTON_X1MASK, KMOD_NONE, 0},
                      MoveCase{"LeftAndSide", SDL_BUTTON_LMASK | SDL_BUTTON_X1MASK, KMOD_NONE, 0}),
    [](const auto& info) { return std::string(info.param.label); });

struct ButtonCase {
    const char* label;
    Uint8 button;
    // 0 marks a button that has no mode; its press must also leave buttonsDown empty.
    uint8_t modeAfterDown;
    uint8_t downAfterDown;  // buttonsDown bits
};

void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.label;
}

class ButtonModes : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonModes, PressSetsAndReleaseClears) {
    const ButtonCase& bc = GetParam();
    const PictureLayout layout = LayoutOf(640, 480);
    InputState input;
    ApplyMouseButton(&input, layout, bc.button, true, 320, 120);
    EXPECT_EQ(input.buttonMode, bc.modeAfterDown);
    EXPECT_EQ(input.buttonsDown, bc.downAfterDown);
    // The press places the pointer too: 320 * 800 / 640 = 400 and 120 * 600 / 480 = 150. For the
    // side button the position is left unchecked.
    if (bc.modeAfterDown != 0) {
        EXPECT_FLOAT_EQ(input.mouse2D[0], 400.0f);
        EXPECT_FLOAT_EQ(input.mouse2D[1], 150.0f);
    }
    ApplyMouseButton(&input, layout, bc.button, false, 320, 120);
    EXPECT_EQ(input.buttonMode, 0);
    EXPECT_EQ(input.buttonsDown, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonModes,
    ::testing::Values(ButtonCase{"Left", SDL_BUTTON_LEFT, 1, 1},
                      ButtonCase{"Right", SDL_BUTTON_RIGHT, 2, 2},
                      ButtonCase{"Middle", SDL_BUTTON_MIDDLE, 4, 4},
                      ButtonCase{"Side", SDL_BUTTON_X1, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// The mode follows the latest press while buttonsDown gathers bits: left gives 1, then right gives
// mode 2 and bits 1 | 2 = 3. Releasing right sets the mode to 0, not back to the left button's 1,
// although bit 1 stays set.
TEST(ButtonModes, SecondButtonKeepsTheFirstDown) {
    const PictureLayout layout = LayoutOf(640, 480);
    InputState input;
    ApplyMouseButton(&input, layout, SDL_BUTTON_LEFT, true, 0, 0);
    ApplyMouseButton(&input, layout, SDL_BUTTON_RIGHT, true, 0, 0);
    EXPECT_EQ(input.buttonMode, 2);
    EXPECT_EQ(input.buttonsDown, 3);
    ApplyMouseButton(&input, layout, SDL_BUTTON_RIGHT, false, 0, 0);
    EXPECT_EQ(input.buttonMode, 0);
    EXPECT_EQ(input.buttonsDown, 1);
}

struct ScaleCase {
    int32_t width, height;
    // The pointer in window coordinates; vx and vy are the same point on the virtual screen.
    int32_t x, y;
    float vx, vy;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " at " << c.x << "," << c.y;
}

class Mouse2D : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(Mouse2D, ScalesToTheVirtualScreen) {
    const ScaleCase& sc = GetParam();
    InputState input;
    ApplyMouseMove(&input, LayoutOf(sc.width, sc.height), sc.x, sc.y, 0, KMOD_NONE);
    EXPECT_FLOAT_EQ(input.mouse2D[0], sc.vx);
    EXPECT_FLOAT_EQ(input.mouse2D[1], sc.vy);
    EXPECT_FLOAT_EQ(input.mouse2D[2], 0.0f);
}

// The picture keeps 4:3 and is centred, so its offset comes off before scaling. In 1280 x 720 it
// is 960 wide and starts at (1280 - 960) / 2 = 160, so x = 400 gives (400 - 160) * 800 / 960 =
// 200. In 640 x 720 it starts at row (720 - 480) / 2 = 120, so y = 120 gives 0. The far edge maps
// to the full 800 and 600, not to 799 and 599.
INSTANTIATE_TEST_SUITE_P(Cases, Mouse2D,
                         ::testing::Values(ScaleCase{640, 480, 0, 0, 0, 0},
                                           ScaleCase{640, 480, 320, 240, 400, 300},
                                           ScaleCase{640, 480, 640, 480, 800, 600},
                                           ScaleCase{1600, 1200, 400, 900, 200, 450},
                                           ScaleCase{800, 600, 17, 33, 17, 33},
                                           // The 960-column picture of a 1280 x 720 window.
                                           ScaleCase{1280, 720, 160, 0, 0, 0},
                                           ScaleCase{1280, 720, 1120, 720, 800, 600},
                                           ScaleCase{1280, 720, 400, 360, 200, 300},
                                           // The 480-row picture of a 640 x 720 window.
                                           ScaleCase{640, 720, 320, 120, 400, 0}));

}  // namespace
