// SPDX-License-Identifier: GPL-3.0-or-later
// The in-play and end-sequence frames.
//
// In play the fade lies under the HUD (a blue flash or the white fade-in shows over the scene
// while the HUD stays readable); in the end sequence the fade is always white and covers the
// HUD too.
#include "screens/GameScenes.h"

#include "base/DebugSwitches.h"
#include "game/Actor.h"
#include "screens/LiveGame.h"
#include "game/ParticleSystem.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "platform/ScreenCapture.h"
#include "render/Passes.h"
#include "render/TextureCache.h"
#include "screens/ActorDraws.h"
#include "screens/Assists.h"
#include "screens/FrameBlend.h"
#include "screens/FrameParts.h"
#include "screens/LevelPictures.h"
#include "screens/ParticleDraws.h"
#include "screens/TimeAttackPlay.h"
#include "world/CollisionSet.h"
#include "world/Location.h"
#include "world/Model.h"
#include "render/View.h"
#include "render/Draw.h"

#include <GL/gl.h>

namespace {

constexpr int kGlowEffect = 2;
constexpr int kGlowStrips = 40;
constexpr float kGlowStripWidth = 20.0f;

void DrawWorld(const Location& location) {
    SetupCameraView();
    ClipWorldAboveHud();
    DrawActorTable(liveGame.actors, &location);
    DrawLocationPass(&location);
}

// The light that goes with the player: an additive glow drawn without depth writes.
void DrawPlayerLight() {
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, 0.2f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    textureCache.Bind("tunnik_light.tga");
    const Actor* player = liveGame.Player();
    if (player != nullptr) {
        ShowActorFrame(*player, &playerLight);
    }
    if (player != nullptr && !playerLight.vertices.empty()) {
        const Vec3& p = player->position;
        const Vec3& r = player->rotation;
        DrawMesh(playerLight.vertices.data(), playerLight.triangleCount, p.x, p.y, p.z,
                          r.x, r.y, r.z, 1, 1, 1);
    }
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

// With the debug overlay: the player's last ground point joined to the player in yellow, and
// every active box of the collision set in green.
void DrawDebugGeometry() {
    if (debugSwitches.overlay == 0) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    const Actor* player = liveGame.Player();
    if (player != nullptr) {
        const Vec3& lastGround = liveGame.lastGround;
        glColor3f(1.0f, 1.0f, 0.0f);
        glBegin(GL_LINES);
        glVertex3f(lastGround.x, lastGround.y, lastGround.z);
        glVertex3f(player->position.x, player->position.y, player->position.z);
        glEnd();
    }
    glColor3f(0.0f, 1.0f, 0.0f);
    for (int slot = 0; slot < kCollisionSlots; ++slot) {
        const CollisionBody* body = liveGame.collision.Body(slot);
        if (body == nullptr) {
            continue;
        }
        for (const CollisionBox& box : body->boxes) {
            if (box.active == 0) {
                continue;
            }
            glPushMatrix();
            glTranslatef(box.position.x, box.position.y, box.position.z);
            DrawBoxEdges(box.minimumOffset, box.maximumOffset);
            glPopMatrix();
        }
    }
}

// The capture texture over the whole screen in 40 strips: in the capture pass 40 % of the
// last capture is added (a trail that fades), in the displayed frame it lies over the scene
// at half strength.
void DrawGlow() {
    if (renderer.screenEffect != kGlowEffect || assists.glow == 0) {
        return;
    }
    glEnable(GL_BLEND);
    if (renderer.capturingScreen) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glColor4f(1.0f, 1.0f, 1.0f, 0.4f);
    } else {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    }
    screenCapture.Bind();
    glBegin(GL_QUADS);
    for (int i = 0; i < kGlowStrips; ++i) {
        const float x0 = kGlowStripWidth * static_cast<float>(i);
        const float x1 = x0 + kGlowStripWidth;
        const float u0 = static_cast<float>(i) / kGlowStrips;
        const float u1 = static_cast<float>(i + 1) / kGlowStrips;
        glTexCoord2f(u0, 1.0f);
        glVertex2f(x0, 0.0f);
        glTexCoord2f(u0, 0.0f);
        glVertex2f(x0, 600.0f);
        glTexCoord2f(u1, 0.0f);
        glVertex2f(x1, 600.0f);
        glTexCoord2f(u1, 1.0f);
        glVertex2f(x1, 0.0f);
    }
    glEnd();
    glDisable(GL_BLEND);
}

}  // namespace

void GameSceneRender() {
    const BlendedFrame blend(liveGame, camera, TickFraction());
    DrawWorld(levelLocation);
    DrawPlayerLight();
    DrawDebugGeometry();
    DrawParticles(liveGame.particles);
    DrawGhostHero();
    EndWorldClip();
    TakeLevelPicture();
    Begin2D();
    DrawLightmapViewer(levelLocation);
    DrawGlow();
    const float* fade = liveGame.fadeColour;
    DrawScreenFade(fade[0], fade[1], fade[2], LiveTimeAttackFade(liveGame.fadeAlpha));
    DrawScreenFade(0.3f, 0.0f, 0.0f, LifeLostFade());
    DrawPlayHud();
    DrawTimeAttackHud();
    if (!renderer.capturingScreen) {
        DrawOverlays();
    }
}

void EndSceneRender() {
    const BlendedFrame blend(liveGame, camera, TickFraction());
    DrawWorld(endLocation);
    DrawParticles(liveGame.particles);
    EndWorldClip();
    Begin2D();
    DrawLightmapViewer(endLocation);
    DrawBottomBand();
    DrawBandPanel(&endScorePanel, 510);
    DrawScreenFade(1.0f, 1.0f, 1.0f, liveGame.fadeAlpha);
    if (!renderer.capturingScreen) {
        DrawOverlays();
    }
}
