// SPDX-License-Identifier: GPL-3.0-or-later
// The screens without a window: a key on the title opening the main menu and a new game
// started from it through the state's tick, the screen of each game state ticking the live game, and the particle records the
// particle pass draws (age blend and strip cells).
#include "tests/game/GameFixture.h"

#include "screens/GameScenes.h"
#include "screens/GameScreens.h"
#include "screens/ParticleDraws.h"
#include "screens/Menus.h"
#include "screens/Progress.h"
#include "screens/TitleScreen.h"
#include "render/View.h"

#include <memory>

namespace {

using namespace gamefixture;

struct KeyCase {
    const char* name;
    uint8_t key;
    bool starts;
};

const KeyCase kKeyCases[] = {
    {"space", 0x20, true},
    {"enter", 0x0D, true},
    {"letter_a", 0x41, true},
    {"escape", 0x1B, false},
    {"shift", 0x10, false},
};

class TitleKeys : public LiveGameTest, public ::testing::WithParamInterface<KeyCase> {};

// The title takes keys once it has run for a second: a start key opens the main menu, whose
// first item (no progress yet) is a new game, picked with Return.
TEST_P(TitleKeys, AStartKeyOpensTheMainMenuAfterTheFirstSecondAndReturnStartsAGame) {
    const KeyCase& c = GetParam();
    CloseMenus();
    const Progress savedProgress = progress;
    progress = Progress();
    WriteLevel("01", Level("Start", {Entity("player")}));
    inputState.keys[c.key] = 1;
    for (int i = 0; i < 52 && !MenuOpen(); ++i) {
        TickGameScreen();
    }
    EXPECT_EQ(MenuOpen(), c.starts);
    EXPECT_EQ(g.gameState, GAME_TITLE);
    EXPECT_EQ(inputState.keys[c.key], c.starts ? 0 : 1);
    if (c.starts) {
        inputState.keys[0x0D] = 1;
        TickGameScreen();
        EXPECT_EQ(g.gameState, GAME_PLAY);
        EXPECT_FALSE(MenuOpen());
        EXPECT_STREQ(levelLocation.name, "Start");
        EXPECT_EQ(g.level, &levelLocation) << "the live game plays in the program's location";
        EXPECT_EQ(g.lives, 3);
    }
    CloseMenus();
    progress = savedProgress;
}

INSTANTIATE_TEST_SUITE_P(Cases, TitleKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

class GameScreens : public LiveGameTest {};

TEST_F(GameScreens, EachStateHasItsTickAndFrameAndOthersAreTheTitle) {
    EXPECT_EQ(ScreenOfState(GAME_PLAY).render, &GameSceneRender);
    EXPECT_EQ(ScreenOfState(GAME_END).render, &EndSceneRender);
    for (uint8_t state : {0, 3, 255}) {
        EXPECT_EQ(ScreenOfState(state).tick, &TitleTick) << int(state);
        EXPECT_EQ(ScreenOfState(state).render, &TitleSceneRender) << int(state);
    }
    ASSERT_NE(ScreenOfState(GAME_PLAY).tick, nullptr);
    ASSERT_NE(ScreenOfState(GAME_END).tick, nullptr);
    EXPECT_NE(ScreenOfState(GAME_PLAY).tick, &TitleTick);
    EXPECT_NE(ScreenOfState(GAME_END).tick, &TitleTick);
    EXPECT_NE(ScreenOfState(GAME_PLAY).tick, ScreenOfState(GAME_END).tick);
}

// The play and end screens tick the live game with the rules of their state, and the view
// follows the camera the rules placed.
TEST_F(GameScreens, ThePlayAndEndScreensTickTheLiveGame) {
    g.gameState = GAME_PLAY;
    ScreenOfState(GAME_PLAY).tick(TickInput{});
    EXPECT_NEAR(g.sceneClock, 0.02f, 1e-6f) << "a play tick ran";
    EXPECT_FLOAT_EQ(camera.position.z, g.camera.position.z);
    EXPECT_FLOAT_EQ(camera.position.y, g.camera.position.y);

    g.gameState = GAME_END;
    g.sceneClock = 0.0f;
    ScreenOfState(GAME_END).tick(TickInput{});
    EXPECT_NEAR(g.sceneClock, 0.02f, 1e-6f) << "an end-sequence tick ran";
    EXPECT_FLOAT_EQ(g.camera.position.z, 1080.9f) << "the end scene's fixed camera";
    EXPECT_FLOAT_EQ(camera.position.z, 1080.9f);
    EXPECT_FLOAT_EQ(viewState.fieldOfView, g.fieldOfView);
}

struct CellCase {
    const char* name;
    uint8_t frameCount;
    float frame;
    float u0;
    float u1;
};

const CellCase kCellCases[] = {
    {"one_frame_whole_texture", 1, 0.0f, 0.0f, 1.0f},
    {"no_frame_count_whole_texture", 0, 0.0f, 0.0f, 1.0f},
    {"fire_strip_cell_14", 16, 14.9f, 14.0f / 16.0f, 15.0f / 16.0f},
    {"gib_picture_2", 4, 2.0f, 0.5f, 0.75f},
};

class ParticleCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(ParticleCells, TheFrameSelectsItsStripCell) {
    const CellCase& c = GetParam();
    Particle p;
    p.frameCount = c.frameCount;
    p.frame = c.frame;
    const ParticleDraw d = MakeParticleDraw(p);
    EXPECT_FLOAT_EQ(d.u0, c.u0);
    EXPECT_FLOAT_EQ(d.u1, c.u1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParticleCells, ::testing::ValuesIn(kCellCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParticleRecords, SizeColourAndAlphaBlendByAge) {
    Particle p;
    p.age = 0.25f;
    p.startSize[0] = 8;
    p.startSize[1] = 4;
    p.endSize[0] = 4;
    p.endSize[1] = 12;
    p.startColour[0] = 0.8f;
    p.endColour[0] = 0.0f;
    p.startColour[2] = 1.0f;
    p.endColour[2] = 1.0f;
    p.startAlpha = 1.0f;
    p.endAlpha = 0.0f;
    p.frameCount = 1;
    const ParticleDraw d = MakeParticleDraw(p);
    EXPECT_FLOAT_EQ(d.width, 7.0f);
    EXPECT_FLOAT_EQ(d.height, 6.0f);
    EXPECT_FLOAT_EQ(d.colour[0], 0.6f);
    EXPECT_FLOAT_EQ(d.colour[2], 1.0f);
    EXPECT_FLOAT_EQ(d.colour[3], 0.75f);
}

TEST(ParticleRecords, OneRecordPerListedParticleInListOrder) {
    auto system = std::make_unique<ParticleSystem>();
    system->Clear();
    for (int i = 0; i < 3; ++i) {
        ParticleSpawn s;
        s.position = {static_cast<float>(i), 0, 0};
        s.ageRate = 0.5f;
        system->Spawn(s);
    }
    uint32_t random = 1;
    system->Update(&random);
    system->pool[1].active = 0;  // still listed until the next update
    static ParticleDraw draws[kMaxParticles];
    ASSERT_EQ(CollectParticleDraws(*system, draws), 3);
    EXPECT_FLOAT_EQ(draws[2].position.x, 2.0f);
    system->Update(&random);
    EXPECT_EQ(CollectParticleDraws(*system, draws), 2);
}

}  // namespace
