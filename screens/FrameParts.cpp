// SPDX-License-Identifier: GPL-3.0-or-later
// The shared pieces of the scene frames.
#include "screens/FrameParts.h"

#include "base/Console.h"
#include "base/DebugSwitches.h"
#include "base/ModelVertex.h"
#include "base/TextPanel.h"
#include "screens/Assists.h"
#include "screens/LiveGame.h"
#include "screens/Menus.h"
#include "screens/TimeAttackPlay.h"
#include "platform/Camera.h"
#include "platform/PictureLayout.h"
#include "platform/Renderer.h"
#include "render/Draw2D.h"
#include "render/Panels.h"
#include "render/Passes.h"
#include "render/TextureCache.h"
#include "world/Location.h"
#include "render/View.h"
#include "render/Draw.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr int kLightingPage = 4;
constexpr float kHudTop = 460.0f;  // the level bar's top edge
constexpr float kSheetColumnX = 536.0f;
constexpr float kSheetColumnY = 8.0f;
constexpr float kSheetSize = 256.0f;
constexpr float kSheetSpacing = 260.0f;
constexpr float kAirBarX = 278.0f;
constexpr float kAirBarY = 532.0f;
constexpr float kAirBarWidth = 512.0f;  // 5.12 per unit of air
constexpr float kAirBarHeight = 64.0f;
constexpr float kStatisticsShadeWidth = 240.0f;   // the longest page line and the title
constexpr float kStatisticsShadeHeight = 180.0f;  // nine lines from y 32, 16 apart
// The build watermark of the debug overlay sits on the right end of the level bar, clear of
// the air bar below it (278 to 790 across, 532 down) and of the level's name in the middle.
constexpr float kWatermarkSize = 36.0f;
constexpr float kWatermarkX = 800.0f - kWatermarkSize - 2.0f;
constexpr float kWatermarkY = 462.0f;
constexpr float kFirstLifeX = -2.0f;
constexpr float kLifeY = 518.0f;
constexpr float kLifeSpacing = 38.0f;
constexpr float kLifeSize = 64.0f;
constexpr float kLifeLostFadeStart = 0.85f;  // the dark red's opacity as a lost life's second begins

void BlendOver() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// A 2D quad wound so that back-face culling keeps it, with texture corners per vertex.
void TexturedQuad(float x0, float y0, float x1, float y1, float uLeft, float uRight, float vTop,
                  float vBottom) {
    glBegin(GL_QUADS);
    glTexCoord2f(uLeft, vTop);
    glVertex2f(x0, y0);
    glTexCoord2f(uLeft, vBottom);
    glVertex2f(x0, y1);
    glTexCoord2f(uRight, vBottom);
    glVertex2f(x1, y1);
    glTexCoord2f(uRight, vTop);
    glVertex2f(x1, y0);
    glEnd();
}

// The edges of every triangle of the location that lies on sheet l, in sheet units.
void OutlineSheetTriangles(const Location& location, uint32_t sheet) {
    glBegin(GL_LINES);
    for (int i = 0; i < location.objectCount && i < kMaxLocationObjects; ++i) {
        const std::vector<LightmapCorner>& corners = location.lightmaps.corners[i];
        for (size_t t = 0; t + 2 < corners.size(); t += 3) {
            if (corners[t].sheet != sheet) {
                continue;
            }
            for (int e = 0; e < 3; ++e) {
                const LightmapCorner& a = corners[t + e];
                const LightmapCorner& b = corners[t + (e + 1) % 3];
                glVertex3f(a.u * kSheetSize, a.v * kSheetSize, 1.0f);
                glVertex3f(b.u * kSheetSize, b.v * kSheetSize, 1.0f);
            }
        }
    }
    glEnd();
}

void DrawAirLabel() {
    BlendOver();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawPicture("gui\\air.tga", 170, 500, 128, 128);
}

void DrawLevelName() {
    BlendOver();
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    DrawPanelAt(&levelNamePanel, "gui_font2.tga", 0, 470);
}

void DrawPanelMesh(const TextPanel& panel, float x, float y) {
    DrawMesh(panel.vertices, panel.triangleCount, x, y, 0, 0, 0, 0, 1, 1, 1);
}

// One icon for each life after the one in play, each wobbling on a circle of radius 1.
void DrawSpareLives() {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 1; i < liveGame.lives; ++i) {
        const float angle = 5.0f * liveGame.sceneClock + 10.0f * static_cast<float>(i);
        const float x = kFirstLifeX + kLifeSpacing * static_cast<float>(i - 1) + std::sin(angle);
        const float y = kLifeY + std::cos(angle);
        DrawPicture("gui\\lives.tga", x, y, kLifeSize, kLifeSize);
    }
}

// The spare-life icon a lost life took, dropping away and fading over the lost life's second.
void DrawLeavingLife() {
    const LiveGameView& view = liveGameView;
    if (view.lifeLostTicks <= 0 || view.lostIcon < 1) {
        return;
    }
    const float left = static_cast<float>(view.lifeLostTicks) / static_cast<float>(kLifeLostViewTicks);
    const float x = kFirstLifeX + kLifeSpacing * static_cast<float>(view.lostIcon - 1);
    const float y = kLifeY + (1.0f - left) * kLifeSize;
    BlendOver();
    glColor4f(1.0f, 1.0f, 1.0f, left);
    DrawPicture("gui\\lives.tga", x, y, kLifeSize, kLifeSize);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace

float LifeLostFade() {
    const LiveGameView& view = liveGameView;
    return view.lifeLostTicks > 0
               ? kLifeLostFadeStart * static_cast<float>(view.lifeLostTicks) / static_cast<float>(kLifeLostViewTicks)
               : 0.0f;
}

void SetupCameraView() {
    ViewState& v = viewState;
    v.position[0] = camera.position.x;
    v.position[1] = camera.position.y;
    v.position[2] = camera.position.z;
    v.pitch = camera.rotation.x;
    v.yaw = camera.rotation.y;
    v.roll = camera.rotation.z;
    SetupView3D();
}

void ClipWorldAboveHud() {
    if (!passOptions.clipUnderHud) {
        return;
    }
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Only rows wholly under the band are left out, so no row is ever left undrawn.
    const GLint hidden = static_cast<GLint>(
        static_cast<float>(viewport[3]) * (kVirtualHeight - kHudTop) / kVirtualHeight);
    glScissor(viewport[0], viewport[1] + hidden, viewport[2], viewport[3] - hidden);
    glEnable(GL_SCISSOR_TEST);
}

void EndWorldClip() {
    glDisable(GL_SCISSOR_TEST);
}

void DrawPicture(const char* texture, float x, float y, float width, float height, float u0,
                 float u1) {
    glEnable(GL_TEXTURE_2D);
    textureCache.Bind(texture);
    TexturedQuad(x, y, x + width, y + height, u0, u1, 1.0f, 0.0f);
}

void DrawBox(float x, float y, float width, float height) {
    glBindTexture(GL_TEXTURE_2D, 0);
    TexturedQuad(x, y, x + width, y + height, 0.0f, 1.0f, 1.0f, 0.0f);
}

void DrawPanelAt(TextPanel* panel, const char* font, float x, float y) {
    glEnable(GL_TEXTURE_2D);
    textureCache.Bind(font);
    DrawPanelMesh(*panel, x, y);
}

void DrawHudFrame() {
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawPicture("gui\\level_bar.tga", 0, kHudTop, 800, 40);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    DrawBox(0, 500, 800, 100);
}

void DrawAirBar(float air) {
    BlendOver();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const float split = air * kAirBarWidth / 100.0f;
    DrawPicture("gui\\air_bar_full.tga", kAirBarX, kAirBarY, split, kAirBarHeight, 0.0f,
                air / 100.0f);
    DrawPicture("gui\\air_bar_empty.tga", kAirBarX + split, kAirBarY, kAirBarWidth - split,
                kAirBarHeight, air / 100.0f, 1.0f);
}

void DrawBottomBand() {
    DrawHudFrame();
    DrawLevelName();
    glDisable(GL_BLEND);
}

void DrawBandPanel(TextPanel* panel, float y) {
    BlendOver();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawPanelAt(panel, "gui_font2.tga", 0, y);
    glDisable(GL_BLEND);
}

namespace {

constexpr float kTimerLeft = 600.0f;  // the time-attack timer's place at the band's right end
constexpr float kBandMargin = 8.0f;

// Where the level's name lies: centred; in a time attack a name that would reach the timer is
// moved left, and narrowed as well when even that is not enough, so it ends before the timer.
void DrawLevelNameInBand() {
    float x = 0.0f;
    float narrow = 1.0f;
    if (timeAttack.phase != ATTACK_OFF && levelNamePanel.vertices != nullptr) {
        float left = 800.0f;
        float right = 0.0f;
        for (uint32_t i = 0; i < levelNamePanel.triangleCount * 3; ++i) {
            left = std::fmin(left, levelNamePanel.vertices[i].position.x);
            right = std::fmax(right, levelNamePanel.vertices[i].position.x);
        }
        if (right > kTimerLeft && right > left) {
            const float shift = std::fmin(right - kTimerLeft, std::fmax(left - kBandMargin, 0.0f));
            x = -shift;
            if (right - shift > kTimerLeft) {
                narrow = (kTimerLeft - kBandMargin) / (right - left);
                x = kBandMargin - narrow * left;
            }
        }
    }
    DrawMesh(levelNamePanel.vertices, levelNamePanel.triangleCount, x, 470, 0, 0, 0, 0, narrow, 1, 1);
}

}  // namespace

void DrawPlayHud() {
    DrawHudFrame();
    DrawAirBar(liveGame.air);
    DrawAirLabel();
    if (liveGame.Player() != nullptr) {
        DrawSpareLives();
        DrawLeavingLife();
    }
    // The three panels share one font, bound once.
    glEnable(GL_TEXTURE_2D);
    textureCache.Bind("gui_font2.tga");
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (liveGame.Player() != nullptr) {
        DrawPanelMesh(scorePanel, 0, 510);
    }
    if (liveGame.levelComplete && menus.page != MENU_RUN_OVER) {
        // A finished time-attack run's page says the finish itself, where this would lie.
        DrawPanelMesh(completedPanel, 0, 210);
    } else if (liveGame.orbitMode != 0 && !MenuOpen()) {
        DrawPanelMesh(pausedPanel, 0, 210);  // the pause menu says it in its own title
    }
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    DrawLevelNameInBand();
    glDisable(GL_BLEND);
}

void DrawLightmapViewer(const Location& location) {
    if (debugSwitches.overlay == 0 || debugSwitches.page != kLightingPage) {
        return;
    }
    const Lightmapper& store = location.lightmaps;
    glPushMatrix();
    glTranslatef(kSheetColumnX, kSheetColumnY, 0.0f);
    for (uint32_t l = 0; l < store.sheetCount && l < kMaxSheets; ++l) {
        glEnable(GL_TEXTURE_2D);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBindTexture(GL_TEXTURE_2D, store.sheetTextures[l]);
        TexturedQuad(0, 0, kSheetSize, kSheetSize, 0.0f, 1.0f, 0.0f, 1.0f);
        glBindTexture(GL_TEXTURE_2D, 0);
        glLineWidth(1.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        OutlineSheetTriangles(location, l);
        glTranslatef(0.0f, kSheetSpacing, 0.0f);
    }
    glPopMatrix();
}

void DrawScreenFade(float red, float green, float blue, float alpha) {
    // The screen-flashes assist off: no flash or fade is drawn.
    if (alpha <= 0.0f || assists.flashes == 0) {
        return;
    }
    BlendOver();
    glColor4f(red, green, blue, alpha);
    DrawBox(0, 0, 800, 600);
    glDisable(GL_BLEND);
}

OverlayHooks overlayHooks;

void DrawOverlays() {
    if (debugSwitches.overlay != 0) {
        BlendOver();
        // A shade behind the figures keeps them readable over a bright scene (the Lighting
        // page shows the world untextured, mostly white).
        glColor4f(0.0f, 0.0f, 0.0f, 0.4f);
        DrawBox(0, 0, kStatisticsShadeWidth, kStatisticsShadeHeight);
        glColor4f(1.0f, 1.0f, 1.0f, 0.85f);
        DrawPanelAt(&statisticsPanel, "gui_font.tga", 0, 0);
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        DrawPanelAt(&headerPanel, "gui_font.tga", 0, 0);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        DrawPicture("gui_logo.tga", kWatermarkX, kWatermarkY, kWatermarkSize, kWatermarkSize);
        glDisable(GL_BLEND);
    }
    DrawMenus();
    glLineWidth(1.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (ConsoleShown(&console)) {
        DrawConsole(&console, 0, console.slideOffset, 0, 0, 0, 0);
    }
    if (overlayHooks.drawMenu != nullptr) {
        overlayHooks.drawMenu();
    }
}
