// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse drags of the developer camera as a game tick applies them: right turns, left moves
// forward and sideways, middle moves down, and the drag state the tick keeps.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/MainLoop.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "screens/LiveGame.h"

namespace {

struct DragCase {
    const char* label;
    uint8_t mode;
    float yaw;        // camera yaw before the tick
    float dx;         // mouse movement on the virtual screen
    float dy;
    Vec3 position;    // expected after one tick
    Vec3 rotation;
    uint8_t dragMode;
    uint8_t dragMoved;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.label; }

// One game tick with the game paused in play with no level: the one game state whose tick
// leaves the camera alone (the title and the end sequence place it every tick).
void TickWithTheCameraFree() {
    const uint8_t state = liveGame.gameState;
    const uint8_t orbit = liveGame.orbitMode;
    liveGame.gameState = GAME_PLAY;
    liveGame.orbitMode = 1;
    GameTick();
    liveGame.gameState = state;
    liveGame.orbitMode = orbit;
}

class CameraDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(CameraDrag, OneTickMovesTheCamera) {
    const DragCase& c = GetParam();
    camera = Camera();
    camera.rotation.y = c.yaw;
    mainLoop.dragMode = 0;
    mainLoop.dragMoved = 0;
    mainLoop.previousMouse[0] = 400;
    mainLoop.previousMouse[1] = 300;
    inputState.mouse2D[0] = 400 + c.dx;
    inputState.mouse2D[1] = 300 + c.dy;
    inputState.buttonMode = c.mode;
    inputState.buttonsDown = c.mode;
    TickWithTheCameraFree();
    EXPECT_NEAR(camera.position.x, c.position.x, 1e-4f);
    EXPECT_NEAR(camera.position.y, c.position.y, 1e-4f);
    EXPECT_NEAR(camera.position.z, c.position.z, 1e-4f);
    EXPECT_NEAR(camera.rotation.x, c.rotation.x, 1e-4f);
    EXPECT_NEAR(camera.rotation.y, c.rotation.y, 1e-4f);
    EXPECT_EQ(mainLoop.dragMode, c.dragMode);
    EXPECT_EQ(mainLoop.dragMoved, c.dragMoved);
    EXPECT_EQ(mainLoop.previousMouse[0], inputState.mouse2D[0]);
    EXPECT_EQ(mainLoop.previousMouse[1], inputState.mouse2D[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CameraDrag,
    ::testing::Values(
        DragCase{"right_turns", 2, 100, 10, 5, {}, {1, 98, 0}, 2, 1},
        DragCase{"right_wraps_below_zero", 2, 1, 10, 0, {}, {0, 359, 0}, 2, 1},
        DragCase{"right_wraps_at_360", 2, 359, -5, 0, {}, {0, 0, 0}, 2, 1},
        DragCase{"right_pitch_unlimited", 2, 0, 0, 500, {}, {100, 0, 0}, 2, 1},
        // Mouse up the screen moves forward along +z at yaw 0; mouse right moves towards -x.
        DragCase{"left_forward", 1, 0, 0, -4, {0, 0, 2}, {0, 0, 0}, 1, 1},
        DragCase{"left_sideways", 1, 0, 6, 0, {-3, 0, 0}, {0, 0, 0}, 1, 1},
        DragCase{"middle_down", 4, 0, 0, 8, {0, -2, 0}, {0, 0, 0}, 4, 1},
        DragCase{"held_still", 4, 0, 0, 0, {}, {0, 0, 0}, 4, 0},
        DragCase{"no_button", 0, 30, 7, 7, {}, {0, 30, 0}, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CameraDrag, ReleasingTheButtonEndsTheDrag) {
    camera = Camera();
    mainLoop.dragMode = 0;
    mainLoop.previousMouse[1] = 300;
    inputState.mouse2D[1] = 310;
    inputState.buttonMode = 4;
    inputState.buttonsDown = 0;
    TickWithTheCameraFree();
    EXPECT_NEAR(camera.position.y, -2.5f, 1e-4f);
    EXPECT_EQ(mainLoop.dragMode, 0);
    EXPECT_EQ(mainLoop.dragMoved, 0);
}

}  // namespace
