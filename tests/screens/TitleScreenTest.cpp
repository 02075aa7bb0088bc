// SPDX-License-Identifier: GPL-3.0-or-later
// The title screen driven through its real tick over the game's built data: the credits line's
// scroll and wrap, the fixed camera, the start keys (only after the first second; Shift,
// Control, Alt, Pause, Caps Lock, the IME keys and Escape never start), the music and piano
// roll started on the first tick of a visit, the dancing hero's frames, the wind bending the
// plants from their bases; and, read back from the frame, a down white key's red highlight.
#include "ScreenFixture.h"
#include "base/ByteWriter.h"
#include "base/Console.h"

#include "game/Actor.h"
#include "game/GameState.h"
#include "screens/Menus.h"
#include "screens/Progress.h"
#include "game/LevelLoad.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "render/Panels.h"
#include "render/LightmapTextures.h"
#include "screens/LiveGame.h"
#include "screens/Piano.h"
#include "screens/TitleScreen.h"
#include "world/Location.h"
#include "render/View.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <cstring>

namespace {

namespace fs = std::filesystem;

class TitleFixture : public ScreenFixture {
protected:
    static void SetUpTestSuite() { loaded = false; }
    void SetUp() override {
        ScreenFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        if (!loaded) {
            InstallSheetTextureUpload();
            BuildStartUpPanels();
            LoadTitleScene();
            loaded = true;
        }
        inputState = InputState();
        liveGame.gameState = GAME_TITLE;
        liveGame.sceneClock = 0;
        menuMusicStarted = 0;
        ClearPianoKeys();
    }
    void TearDown() override {
        DeleteAllActors(liveGame);
        liveGame.gameState = GAME_TITLE;
        liveGame.levelNumber = 0;
        liveGame.loadedLevel = 0;
        liveGame.lives = 3;
        liveGame.fadeAlpha = 0;
        inputState = InputState();
        ScreenFixture::TearDown();
    }
    static void Ticks(int n) {
        for (int i = 0; i < n && liveGame.gameState == GAME_TITLE; ++i) {
            TitleTick(TickInput{});
        }
    }
    static Model* Object(const char* name) {
        const int n = titleLocation.objectCount;
        for (int i = 0; i < n; ++i) {
            if (std::strcmp(titleLocation.objects[i]->name, name) == 0) {
                return &titleLocation.objects[i]->model;
            }
        }
        return nullptr;
    }
    static bool loaded;
};
bool TitleFixture::loaded = false;

TEST_F(TitleFixture, TheCreditsScrollFiveUnitsATickAndWrapPastMinus12000) {
    creditsScroll = 800;
    Ticks(1);
    EXPECT_FLOAT_EQ(creditsScroll, 795);
    creditsScroll = -11996;
    Ticks(1);
    EXPECT_FLOAT_EQ(creditsScroll, -12001 + 12801);  // past the end: back to 800
}

TEST_F(TitleFixture, TheCameraAndFieldOfViewAreSetEveryTick) {
    camera.position = {1, 2, 3};
    camera.rotation = {10, 20, 30};
    viewState.fieldOfView = 60;
    Ticks(1);
    EXPECT_FLOAT_EQ(camera.position.x, 5.9f);
    EXPECT_FLOAT_EQ(camera.position.y, 48.0f);
    EXPECT_FLOAT_EQ(camera.position.z, 660.5f);
    EXPECT_FLOAT_EQ(camera.rotation.x, 4.6f);
    EXPECT_FLOAT_EQ(camera.rotation.y, 180.0f);
    EXPECT_FLOAT_EQ(viewState.fieldOfView, 20.0f);
}

TEST_F(TitleFixture, TheFirstTickOfAVisitStartsThePianoRollAtTick9) {
    pianoTick = 500;
    Ticks(1);
    EXPECT_EQ(menuMusicStarted, 1u);
    EXPECT_EQ(pianoTick, 10u);  // 9, then moved on by the tick
    EXPECT_GT(pianoEventCount, 0u);
    Ticks(1);
    EXPECT_EQ(pianoTick, 11u);
}

// A piano roll that cannot be read is named once, however often the title is visited; the
// music and the rest of the title go on.
TEST_F(TitleFixture, ABrokenPianoRollIsNamedOnce) {
    const std::string folder = "title_roll_" + std::to_string(getpid());
    fs::create_directories(folder);
    ASSERT_TRUE(WriteFileBytes(folder + "/piano.hpr", {1, 2}));
    std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "%s", folder.c_str());
    console.Clear();
    for (int visit = 0; visit < 3; ++visit) {
        menuMusicStarted = 0;
        Ticks(1);
    }
    std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "data");
    fs::remove_all(folder);
    int named = 0;
    for (const auto& line : console.log) {
        named += std::string(line) == "Data file piano.hpr is not a piano roll the game can read";
    }
    EXPECT_EQ(named, 1);
}

TEST_F(TitleFixture, KeysOpenTheMenuOnlyAfterTheFirstSecondAndOnlyTheStartKeys) {
    struct KeyCase {
        int key;
        bool starts;
    };
    for (const KeyCase& c : {KeyCase{13, true}, KeyCase{32, true}, KeyCase{30, true},
                             KeyCase{0x41, true}, KeyCase{149, true}, KeyCase{14, false},
                             KeyCase{16, false}, KeyCase{27, false}, KeyCase{29, false},
                             KeyCase{150, false}, KeyCase{12, false}}) {
        SetUp();
        inputState.keys[c.key] = 1;
        Ticks(50);  // one second: not yet
        ASSERT_EQ(liveGame.gameState, GAME_TITLE) << c.key;
        EXPECT_EQ(inputState.keys[c.key], 1) << "the key waits for the first second";
        pianoKeys[2] = 1;
        CloseMenus();
        progress = Progress();
        Ticks(2);
        EXPECT_EQ(MenuOpen(), c.starts) << c.key;
        if (c.starts) {
            ApplyMenuInput(MENU_IN_SELECT);  // New game, the first item
            EXPECT_EQ(liveGame.gameState, GAME_PLAY) << c.key;
            EXPECT_EQ(inputState.keys[c.key], 0) << c.key;
            EXPECT_EQ(menuMusicStarted, 0u);
            EXPECT_EQ(pianoKeys[2], 0) << "the next visit starts with every key up";
            EXPECT_EQ(liveGame.lives, 3);
            EXPECT_EQ(liveGame.levelNumber, 1u);
        }
        CloseMenus();
        TearDown();
    }
}

TEST_F(TitleFixture, TheHeroDancesThroughNineFramesAt045ATick) {
    titleActor.animTime = 8.6f;
    titleActor.currentFrame = 8;
    Ticks(1);
    EXPECT_FLOAT_EQ(titleActor.animTime, 0.0f);  // 9.05 reaches 9: back to the start
    EXPECT_EQ(titleActor.currentFrame, 0);
    EXPECT_EQ(titleActor.previousFrame, 8);
    Ticks(3);
    EXPECT_NEAR(titleActor.animTime, 1.35f, 1e-5f);
    EXPECT_EQ(titleActor.currentFrame, 1);
}

// Each vertex swings by its height above the pivot height, so the tips move and the bases
// stay; a new visit starts from the plants as loaded.
TEST_F(TitleFixture, TheWindBendsThePlantsFromTheirBases) {
    Model* plant = Object("plant4");
    ASSERT_NE(plant, nullptr);
    ASSERT_FALSE(plant->vertices.empty());
    const std::vector<ModelVertex> calm = plant->vertices;
    size_t base = 0;
    size_t tip = 0;
    for (size_t i = 0; i < calm.size(); ++i) {
        base = calm[i].position.y < calm[base].position.y ? i : base;
        tip = calm[i].position.y > calm[tip].position.y ? i : tip;
    }
    Ticks(25);  // half a second: leaning
    const float baseMove = plant->vertices[base].position.x - calm[base].position.x;
    const float tipMove = plant->vertices[tip].position.x - calm[tip].position.x;
    EXPECT_GT(std::fabs(tipMove), 1.0f);
    EXPECT_LT(std::fabs(baseMove), std::fabs(tipMove) * 0.25f);
    menuMusicStarted = 0;  // the next visit
    Ticks(1);
    EXPECT_NEAR(plant->vertices[tip].position.x, calm[tip].position.x, 0.1f);
}

TEST_F(TitleFixture, ADownWhiteKeyIsMarkedRedAtItsPlace) {
    for (int s : {0, 7, 18}) {
        ClearPianoKeys();
        pianoKeys[s] = 1;
        liveGame.fadeAlpha = 0;
        ClearToBlack();
        TitleSceneRender();
        const float x = 164 + 32 * static_cast<float>(s) + 14;
        const Rgba down = At(x, 430);
        const Rgba neighbour = At(x + (s < 18 ? 32 : -32), 430);
        EXPECT_GT(down.r - down.g, 50) << "state " << s;
        EXPECT_LT(std::abs(neighbour.r - neighbour.g), 30) << "state " << s;
    }
}

}  // namespace
