// SPDX-License-Identifier: GPL-3.0-or-later
// The frames under a real context: a level in play drawn through the game's frame shows the
// level, and the particle pass draws camera-facing quads from the last record to the first,
// hidden behind walls but not behind each other.
#include "tests/game/GameFixture.h"

#include "render/ParticleDraw.h"
#include "render/TextureCache.h"
#include "screens/GameScreens.h"
#include "tests/render/GlTestWindow.h"
#include "tests/render/SceneTestHelpers.h"
#include "tests/ViewHelpers.h"
#include "render/View.h"
#include "render/Passes.h"

#include <memory>

namespace {

using namespace gamefixture;

ParticleDraw Square(float r, float g, float b, float z) {
    ParticleDraw d;
    d.position = {0, 0, z};
    d.width = 40;
    d.height = 40;
    d.colour[0] = r;
    d.colour[1] = g;
    d.colour[2] = b;
    d.colour[3] = 1.0f;
    return d;
}

TEST(ParticlePass, TheFirstRecordIsDrawnLastAndWallsHideParticles) {
    REQUIRE_WINDOW(800, 600);
    textureCache.packages = nullptr;
    LookDownMinusZ();
    ClearToBlack();
    SetupView3D();
    const ParticleDraw draws[2] = {Square(0, 1, 0, -100), Square(1, 0, 0, -90)};
    DrawParticlePass(draws, 2);
    // Green was drawn last although red is nearer: particles write no depth.
    EXPECT_TRUE(Near(ReadPixel(400, 300), Rgba{0, 255, 0, 255}, 2));
    EXPECT_TRUE(Near(ReadPixel(10, 10), Rgba{0, 0, 0, 255}, 2));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE);

    // A wall between the eye and the particle hides it.
    ClearToBlack();
    SetupView3D();
    auto wall = std::make_unique<Location>();
    AddObject(wall.get(), RepeatedQuad(1, -500, -500, 500, 500, -50), 0);
    DrawLocationPass(wall.get());
    const Rgba wallColour = ReadPixel(400, 300);
    const ParticleDraw behind = Square(1, 0, 0, -100);
    DrawParticlePass(&behind, 1);
    EXPECT_TRUE(Near(ReadPixel(400, 300), wallColour, 2));
}

struct FacingCase {
    const char* name;
    float yaw;
    float pitch;
    float roll;
    bool upright;  // the 200 x 4 bar shows vertical on screen
};

const FacingCase kFacingCases[] = {
    {"ahead", 180, 0, 0, false},
    {"rolled", 180, 0, 90, true},
    {"turned_and_looking_down", 90, 30, 0, false},
    {"turned_looking_up_rolled", 300, -40, 90, true},
};

class ParticleFacing : public ::testing::TestWithParam<FacingCase> {};

// A thin bar straight ahead of the eye, whatever the view's yaw and pitch, lies across the
// screen unless its roll turns it upright.
TEST_P(ParticleFacing, QuadsFaceTheViewAndRollAboutItsAxis) {
    const FacingCase& c = GetParam();
    REQUIRE_WINDOW(800, 600);
    textureCache.packages = nullptr;
    LookDownMinusZ();
    viewState.yaw = c.yaw;
    viewState.pitch = c.pitch;
    ClearToBlack();
    SetupView3D();
    const Vec3 eye = {0, 0, 0};
    ParticleDraw bar = Square(1, 1, 1, 0);
    PointAtAngles(&eye, &bar.position, c.yaw, c.pitch, 100.0f);
    bar.width = 60;
    bar.height = 2;
    bar.rotation = c.roll;
    DrawParticlePass(&bar, 1);
    const Rgba white = {255, 255, 255, 255};
    EXPECT_TRUE(Near(ReadPixel(400, 300), white, 8));
    EXPECT_EQ(Near(ReadPixel(400, 360), white, 8), c.upright);
    EXPECT_EQ(Near(ReadPixel(460, 300), white, 8), !c.upright);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParticleFacing, ::testing::ValuesIn(kFacingCases),
                         [](const auto& info) { return std::string(info.param.name); });

class GameSceneDraw : public LiveGameTest {};

TEST_F(GameSceneDraw, ALevelInPlayIsDrawnThroughTheStatesFrame) {
    REQUIRE_WINDOW(800, 600);
    textureCache.packages = nullptr;
    WriteLevel("01", Level("Drawn", {Entity("player"), Entity("key1", {30, 0, 0})}, 3));
    NewGame(g);
    ASSERT_EQ(g.gameState, GAME_PLAY);
    camera.position = {0, 120, 260};
    camera.LookAt(0, 0, 0);
    ClearToBlack();
    RenderGameScreen();
    // The floor tiles and the two actors: 12 triangles per box.
    EXPECT_GE(renderer.polygonCount, 5u * 12u);
    EXPECT_FALSE(Near(ReadPixel(400, 300), Rgba{0, 0, 0, 255}, 4));
}

}  // namespace
