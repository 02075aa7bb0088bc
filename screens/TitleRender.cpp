// SPDX-License-Identifier: GPL-3.0-or-later
// The title screen's frame: the scene through the fixed camera, its particles and flare, the
// bottom band with the credits, the fade, then the logo layer in a fixed view of its own with
// the studio lights: keyboard, hero and spinning logo, the red highlight of every white key
// that is down and the three logo captions.
//
// A menu page other than the main menu hides the logo layer, as its rows reach over the keyboard.
// The console, the debug panels and the debug menu come last, over the logo layer, so that
// they stay readable where the captions and the keyboard lie.
#include "screens/TitleScreen.h"

#include "game/Actor.h"
#include "screens/LiveGame.h"
#include "screens/Menus.h"
#include "game/ParticleSystem.h"
#include "platform/Renderer.h"
#include "render/Flares.h"
#include "render/TextureCache.h"
#include "screens/FrameParts.h"
#include "screens/ParticleDraws.h"
#include "screens/Piano.h"
#include "world/FlareList.h"
#include "world/Location.h"
#include "world/Model.h"
#include "render/View.h"
#include "render/Draw.h"
#include "render/Passes.h"

#include <GL/gl.h>

namespace {

constexpr float kFlareSource[3] = {-80.0f, 50.0f, -288.0f};
constexpr float kLogoTurnRate = 150.0f;  // degrees per second: a turn every 2.4 s

struct Caption {
    const char* texture;
    float x, y, width, height;
};
const Caption captions[] = {
    {"logo\\logotext_main.tga", 20, 270, 384, 48},
    {"logo\\logotext_starring.tga", 480, 270, 192, 48},
    {"logo\\logotext_start.tga", 200, 320, 384, 48},
};

void DrawMeshOf(const Model& model, const char* texture, float x, float y, float z, float yaw,
                float sx, float sy, float sz) {
    if (model.vertices.empty()) {
        return;
    }
    textureCache.Bind(texture);
    DrawMesh(model.vertices.data(), model.triangleCount, x, y, z, 0, yaw, 0, sx, sy, sz);
}

void DrawCredits() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawPanelAt(&creditsPanel, "gui_font3.tga", creditsScroll, 510);
}

void DrawLogoLayer() {
    SetupFixedView3D();
    SetupStudioLights(1.0f);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawMeshOf(keyboardModel, "logo\\keyboard.tga", -0.1f, -1.6f, -19.0f, 0, 1, 1, 1);
    if (titleActor.model != nullptr) {
        DrawMeshOf(*titleActor.model, "tunnik.tga", 6.1f, -0.6f, -10.0f, -40.0f, 0.03f, 0.035f,
                   0.03f);
    }
    DrawMeshOf(logoModel, "logo\\logotext_3d.tga", 0.7f, 0.1f, -10.0f,
               kLogoTurnRate * liveGame.sceneClock, 1, 1, 1);
    glDisable(GL_LIGHTING);
}

void DrawKeyHighlightsAndCaptions() {
    Begin2D();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 0.0f, 0.0f, 0.3f);
    for (int s = 0; s < kPianoWhiteStates; ++s) {
        if (pianoKeys[s] != 0) {
            DrawBox(164.0f + 32.0f * static_cast<float>(s), 395, 28, 65);
        }
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The captions give way to a menu, which carries the title itself.
    const int shown = MenuOpen() ? 0 : 3;
    for (int i = 0; i < shown; ++i) {
        const Caption& c = captions[i];
        DrawPicture(c.texture, c.x, c.y, c.width, c.height);
    }
    glDisable(GL_BLEND);
}

}  // namespace

void TitleSceneRender() {
    SetupCameraView();
    ClipWorldAboveHud();
    DrawLocationPass(&titleLocation);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    DrawParticles(liveGame.particles);
    EndWorldClip();
    Begin2D();
    for (int i = 0; i < 3; ++i) {
        flareList.source[i] = kFlareSource[i];
    }
    DrawFlares(&flareList);
    DrawLightmapViewer(titleLocation);
    DrawBottomBand();
    DrawCredits();
    DrawBandPanel(&titleScorePanel, 560);
    DrawScreenFade(1.0f, 1.0f, 1.0f, liveGame.fadeAlpha);
    glDisable(GL_BLEND);
    if (renderer.capturingScreen) {
        return;
    }
    // The keyboard, the hero and the logo stand beside the main menu's short list; the longer
    // pages (levels, settings, controls) reach down over the keyboard, so there the scene alone
    // lies behind their panel and every row reads on a calm ground.
    if (!MenuOpen() || menus.page == MENU_MAIN) {
        DrawLogoLayer();
        DrawKeyHighlightsAndCaptions();
    }
    DrawOverlays();
}
