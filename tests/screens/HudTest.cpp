// SPDX-License-Identifier: GPL-3.0-or-later
// The play HUD read back from the frame buffer: the air bar split at the air left, the spare
// life icons in their places, "Completed!" only while the level is complete; and the lightmap
// viewer of the Lighting page with its sheets in their column.
#include "ScreenFixture.h"

#include "base/DebugSwitches.h"
#include "game/Actor.h"
#include "platform/Renderer.h"
#include "screens/FrameParts.h"
#include "screens/GameScenes.h"
#include "screens/LiveGame.h"
#include "tests/game/GameFixture.h"
#include "world/Location.h"
#include "render/Panels.h"
#include "render/View.h"

#include <vector>

namespace {

constexpr float kBarY = 564;  // the middle of the air tube

class HudFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        if (completedPanel.labelCount == 0) {
            completedPanel.AddLabel("Completed!", 0, 0, 800, 64, 1, TEXT_ALIGN_CENTRE);
            completedPanel.Build();
        }
        gamefixture::ResetLiveGame();
        GivePlayer();
    }
    void TearDown() override {
        gamefixture::ResetLiveGame();
        ScreenFixture::TearDown();
    }
    // The live game's player: an actor in slot 0.
    static void GivePlayer() {
        const int slot = liveGame.actors.Add();
        ASSERT_EQ(slot, 0);
        liveGame.hasPlayer = 1;
        liveGame.playerSlot = 0;
    }
    static void DrawHud() {
        ClearToBlack();
        Begin2D();
        DrawPlayHud();
    }
    static bool FullAir(float x) {
        const Rgba c = At(x, kBarY);
        return c.b > 150 && c.g > 100 && c.r < 200;
    }
    static bool EmptyAir(float x) {
        const Rgba c = At(x, kBarY);
        return c.b < 110 && c.b > 10;
    }
};

TEST_F(HudFixture, TheAirBarIsSplitAtTheAirLeft) {
    struct AirCase {
        float air;
        std::vector<float> full;
        std::vector<float> empty;
    };
    const AirCase cases[] = {
        {100, {310, 534, 760}, {}},
        {0, {}, {310, 534, 760}},
        {50, {310, 500, 528}, {540, 600, 760}},  // split at 278 + 256 = 534
    };
    for (const AirCase& c : cases) {
        liveGame.air = c.air;
        DrawHud();
        for (float x : c.full) {
            EXPECT_TRUE(FullAir(x)) << "air " << c.air << " at " << x;
        }
        for (float x : c.empty) {
            EXPECT_TRUE(EmptyAir(x)) << "air " << c.air << " at " << x << ": " << At(x, kBarY).r << "," << At(x, kBarY).g << "," << At(x, kBarY).b;
        }
    }
}

// An icon's middle is at (-2 + 32, 518 + 32) for the first and 38 further for each next one;
// the life in play has none.
// With the debug overlay on, its watermarks (the logo and the build's name) leave the whole
// HUD band as it was: the air bar is seen to its end.
TEST_F(HudFixture, TheDebugWatermarkLeavesTheAirBarWhole) {
    if (headerPanel.labelCount == 0) {
        BuildStartUpPanels();
    }
    liveGame.air = 100;
    DrawHud();
    std::vector<Rgba> plain;
    for (float x = 280; x < 790; x += 5) {
        plain.push_back(At(x, kBarY));
    }
    debugSwitches.overlay = 1;
    DrawHud();
    DrawOverlays();
    debugSwitches.overlay = 0;
    size_t i = 0;
    for (float x = 280; x < 790; x += 5, ++i) {
        EXPECT_TRUE(Near(At(x, kBarY), plain[i], 2)) << "at " << x;
    }
    for (const float x : {300.0f, 700.0f, 740.0f, 760.0f, 770.0f}) {
        EXPECT_TRUE(FullAir(x)) << "at " << x;
    }
}

TEST_F(HudFixture, SpareLifeIconsStandInARowWithoutTheLifeInPlay) {
    struct LivesCase {
        int lives;
        int icons;
    };
    for (const LivesCase& c : {LivesCase{3, 2}, LivesCase{1, 0}, LivesCase{0, 0},
                               LivesCase{4, 3}}) {
        liveGame.lives = c.lives;
        DrawHud();
        for (int i = 0; i < 4; ++i) {
            const float x = 30 + 38 * static_cast<float>(i);
            const bool shown = Brightness(At(x, 552)) > 150;
            EXPECT_EQ(shown, i < c.icons) << c.lives << " lives, icon " << i;
        }
    }
    liveGame.lives = 3;
    DeleteAllActors(liveGame);
    DrawHud();
    EXPECT_LT(Brightness(At(30, 552)), 60) << "no icons without a player";
}

TEST_F(HudFixture, SpareLifeIconsDoNotTouch) {
    liveGame.lives = 4;
    DrawHud();
    // Between two icons' middles the picture has a gap of the band's black.
    for (int i = 0; i < 2; ++i) {
        const float between = 30 + 38 * static_cast<float>(i) + 19;
        int dark = 0;
        for (int y = 525; y < 580; ++y) {
            dark += Brightness(At(between, static_cast<float>(y))) < 40 ? 1 : 0;
        }
        EXPECT_EQ(dark, 55) << "between icons " << i << " and " << i + 1;
    }
}

TEST_F(HudFixture, CompletedShowsOnlyWhileTheLevelIsComplete) {
    DrawHud();
    const int before = BrightPixels(144, 210, 656, 274, 600);
    liveGame.levelComplete = 1;
    DrawHud();
    const int during = BrightPixels(144, 210, 656, 274, 600);
    EXPECT_EQ(before, 0);
    EXPECT_GT(during, 200);
}

TEST_F(HudFixture, PausedShowsOnlyWhileThePauseOrbitRuns) {
    if (pausedPanel.labelCount == 0) {
        pausedPanel.AddLabel("PAUSED", 0, 0, 800, 64, 1, TEXT_ALIGN_CENTRE);
        pausedPanel.Build();
    }
    DrawHud();
    const int before = BrightPixels(144, 210, 656, 274, 600);
    liveGame.orbitMode = 1;
    DrawHud();
    const int during = BrightPixels(144, 210, 656, 274, 600);
    liveGame.orbitMode = 0;
    EXPECT_EQ(before, 0);
    EXPECT_GT(during, 200);
}

// Air means nothing on the title and in the endings: their band has no air bar.
TEST_F(HudFixture, TheEndingsBandHasNoAirBar) {
    liveGame.air = 100;
    ClearToBlack();
    Begin2D();
    DrawBottomBand();
    for (const float x : {310.0f, 534.0f, 760.0f}) {
        EXPECT_LT(Brightness(At(x, kBarY)), 20) << "at " << x;
    }
}

class LightmapViewerFixture : public ScreenFixture {
protected:
    void TearDown() override {
        Lightmapper& store = location.lightmaps;
        glDeleteTextures(2, store.sheetTextures);
        store.sheetTextures[0] = store.sheetTextures[1] = 0;
        store.sheetCount = 0;
        debugSwitches = DebugSwitches();
        ScreenFixture::TearDown();
    }
    static uint32_t SolidTexture(uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> texels(16 * 16 * 3);
        for (size_t i = 0; i < texels.size(); i += 3) {
            texels[i] = r;
            texels[i + 1] = g;
            texels[i + 2] = b;
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 16, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        return name;
    }
    Location location;
};

TEST_F(LightmapViewerFixture, SheetsStandInAColumnAt536OneEvery260WithTheirTrianglesOutlined) {
    Lightmapper& store = location.lightmaps;
    store.sheetTextures[0] = SolidTexture(255, 0, 0);
    store.sheetTextures[1] = SolidTexture(0, 255, 0);
    store.sheetCount = 2;
    // One object, one triangle on sheet 1 from (0.25, 0.25) along to (0.75, 0.25).
    location.objectCount = 1;
    store.corners[0] = {LightmapCorner{1, 0.25f, 0.25f}, LightmapCorner{1, 0.75f, 0.25f},
                        LightmapCorner{1, 0.25f, 0.75f}};
    struct Switches {
        uint8_t overlay, page;
        bool shown;
    };
    for (const Switches& s : {Switches{1, 4, true}, Switches{0, 4, false}, Switches{1, 3, false}}) {
        debugSwitches.overlay = s.overlay;
        debugSwitches.page = s.page;
        ClearToBlack();
        Begin2D();
        DrawLightmapViewer(location);
        const Rgba first = At(536 + 128, 8 + 128);
        const Rgba second = At(536 + 128, 268 + 200);
        EXPECT_EQ(first.r > 200 && first.g < 50, s.shown) << int(s.overlay) << int(s.page);
        EXPECT_EQ(second.g > 200 && second.r < 50, s.shown) << int(s.overlay) << int(s.page);
        if (s.shown) {
            EXPECT_LT(Brightness(At(536 + 128, 268 + 64)), 60) << "the triangle's top edge";
            EXPECT_GT(Brightness(At(536 + 128, 268 + 70)), 200) << "inside it";
            EXPECT_LT(Brightness(At(530, 100)), 30) << "nothing left of the column";
        }
    }
    store.corners[0].clear();
}

}  // namespace

namespace {

// In play the fade lies over the scene and under the HUD; in the end sequence it is white,
// whatever its colour, and covers the HUD too.
TEST_F(HudFixture, TheFadeIsUnderTheHudInPlayAndOverItInTheEndSequence) {
    struct FadeCase {
        void (*frame)();
        bool hudCovered;
    };
    liveGame.fadeColour[0] = 0;
    liveGame.fadeColour[1] = 0;
    liveGame.fadeColour[2] = 1;
    liveGame.fadeAlpha = 1;
    for (const FadeCase& c : {FadeCase{GameSceneRender, false}, FadeCase{EndSceneRender, true}}) {
        ClearToBlack();
        c.frame();
        const Rgba scene = At(400, 200);
        const Rgba levelBar = At(60, 480);
        const Rgba band = At(100, 590);
        if (c.hudCovered) {
            EXPECT_TRUE(Near(scene, Rgba{255, 255, 255, 255}, 3)) << "a white fade";
            EXPECT_TRUE(Near(levelBar, Rgba{255, 255, 255, 255}, 3));
            EXPECT_TRUE(Near(band, Rgba{255, 255, 255, 255}, 3));
        } else {
            EXPECT_TRUE(Near(scene, Rgba{0, 0, 255, 255}, 3)) << "the fade's own colour";
            EXPECT_GT(levelBar.r, 120) << "the brass level bar over the fade";
            EXPECT_LT(levelBar.b, levelBar.r);
            EXPECT_TRUE(Near(band, Rgba{0, 0, 0, 255}, 3)) << "the black band over the fade";
        }
    }
}

}  // namespace
