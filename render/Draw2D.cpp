// SPDX-License-Identifier: GPL-3.0-or-later
// Loading screen, console band and debug menu in the 2D layer.
//
// 2D quads are wound counter-clockwise as seen on screen (top-left, bottom-left, bottom-right,
// top-right in the y-down layer), so back-face culling keeps them.
#include "render/Draw2D.h"

#include "base/Console.h"
#include "render/Panels.h"
#include "base/TextPanel.h"
#include "base/TypedText.h"
#include "platform/Renderer.h"
#include "render/TextureCache.h"
#include "world/Model.h"
#include "render/View.h"
#include "render/Draw.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kConsoleLineHeight = 12.0f;
// A log line holds up to 83 characters; its glyphs are a little under a line high and start
// off the band's left edge, so the 83rd ends inside the band with a margin on either side
// (4 + 82 x 0.8 x 11.75 + 11.75 = 786.5 of 800) instead of touching the screen's edge.
constexpr float kConsoleTextX = 4.0f;
constexpr float kConsoleGlyphSize = 11.75f;
constexpr float kConsoleBandHeight = 242.0f;
constexpr char kCursor = '\x95';

void Quad(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glVertex2f(x1, y0);
    glEnd();
}

void Line(float x0, float y0, float x1, float y1) {
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
}

void DrawPanel(TextPanel* panel) {
    DrawMesh(panel->vertices, panel->triangleCount, 0, 0, 0, 0, 0, 0, 1, 1, 1);
}

void BlendOver() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

bool LoadingScreenDue() {
    using Clock = std::chrono::steady_clock;
    static bool shown = false;
    static Clock::time_point last;
    const Clock::time_point now = Clock::now();
    if (shown && std::chrono::duration<double, std::milli>(now - last).count() < kLoadingScreenGapMs) {
        return false;
    }
    shown = true;
    last = now;
    return true;
}

void DrawLoadingScreen(const char* /*textureName*/, const char* caption, float progress) {
    Begin2D();
    loadingPanel.SetLabel(0, caption);
    loadingPanel.Build();

    // Everything lands in the top-right corner: the box spans (712, 10)-(788, 45).
    glPushMatrix();
    glTranslatef(350.0f, -305.0f, 0.0f);
    BlendOver();

    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    Quad(362.0f, 315.0f, 438.0f, 350.0f);

    textureCache.Bind("gui_font.tga");
    glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
    DrawPanel(&loadingPanel);

    // The bar background, then the filled part over it in the same colour (twice as red).
    glPushMatrix();
    glTranslatef(400.0f, 340.0f, 0.0f);
    glColor4f(1.0f, 0.0f, 0.0f, 0.25f);
    glBindTexture(GL_TEXTURE_2D, 0);
    Quad(-32.0f, -4.0f, 32.0f, 4.0f);
    Quad(-32.0f, -4.0f, progress * 64.0f - 32.0f, 4.0f);
    glPopMatrix();

    glDisable(GL_BLEND);
    glPopMatrix();
}

bool ConsoleShown(const Console* console) {
    return console != nullptr && (console->open || console->slideOffset > kConsoleHidden);
}

void DrawConsole(const Console* console, float x, float y, float z, float rotX, float rotY,
                 float rotZ) {
    if (console == nullptr) {
        return;
    }
    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(rotX, 1.0f, 0.0f, 0.0f);
    glRotatef(rotY, 0.0f, 1.0f, 0.0f);
    glRotatef(rotZ, 0.0f, 0.0f, 1.0f);

    BlendOver();
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    Quad(0.0f, 0.0f, 800.0f, kConsoleBandHeight);
    glLineWidth(1.0f);
    glColor4f(0.7f, 0.7f, 0.7f, 0.5f);
    glBegin(GL_LINES);
    Line(0.0f, 243.0f, 800.0f, 243.0f);
    glEnd();

    // The input line with the cursor, then the newest log lines upwards from just above it.
    // An input line longer than a log line shows its end, where the cursor is.
    TextPanel panel;
    char shown[kConsoleLineBytes];
    ShownText(console->inputLine, shown, sizeof shown);
    char input[kConsoleLineBytes + 2];
    // (The shown text has one placeholder per character beyond ASCII.)
    const size_t typed = strnlen(shown, kConsoleLineBytes - 1);
    const size_t from = typed > kConsoleWrap - 1 ? typed - (kConsoleWrap - 1) : 0;
    std::snprintf(input, sizeof input, "%s%c", shown + from, kCursor);
    float lineY = 240.0f - kConsoleLineHeight;
    panel.AddLabel(input, kConsoleTextX, lineY, 0.0f, kConsoleGlyphSize, 1.0f, TEXT_ALIGN_LEFT);
    for (int i = 0; i < kConsoleLines; ++i) {
        lineY -= kConsoleLineHeight;
        if (lineY < 0.0f) {
            break;
        }
        if (console->log[i][0] != '\0') {
            ShownText(console->log[i], shown, sizeof shown);
            panel.AddLabel(shown, kConsoleTextX, lineY, 0.0f, kConsoleGlyphSize, 1.0f,
                           TEXT_ALIGN_LEFT);
        }
    }
    textureCache.Bind("gui_font.tga");
    glColor4f(0.7f, 0.7f, 0.7f, 1.0f);
    panel.Build();
    DrawPanel(&panel);

    glDisable(GL_BLEND);
    glPopMatrix();
}

void DrawMenuBox(const float position[3], float width, float height, const TextPanel& panel, uint32_t highlight) {
    const float w = width;
    const float h = height;
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    BlendOver();
    glBindTexture(GL_TEXTURE_2D, 0);

    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    Quad(0.0f, 0.0f, w, h);
    glColor4f(0.4f, 0.4f, 0.4f, 0.5f);
    Quad(0.0f, -19.0f, w, 0.0f);

    glLineWidth(1.0f);
    glColor4f(0.7f, 0.7f, 0.7f, 0.5f);
    glBegin(GL_LINES);
    Line(-1.0f, -18.0f, -1.0f, h + 1.0f);
    Line(w, -18.0f, w, h + 1.0f);
    Line(-1.0f, -18.0f, w, -18.0f);
    Line(-1.0f, h + 1.0f, w, h + 1.0f);
    glEnd();

    textureCache.Bind("gui_font.tga");
    glColor4f(0.7f, 0.7f, 0.7f, 1.0f);
    DrawMesh(panel.vertices, panel.triangleCount, 0, 0, 0, 0, 0, 0, 1, 1, 1);

    if (highlight != 0) {
        glTranslatef(0.0f, static_cast<float>(highlight - 1) * kMenuRowHeight, 0.0f);
        glBindTexture(GL_TEXTURE_2D, 0);
        glColor4f(1.0f, 0.0f, 0.0f, 0.5f);
        Quad(0.0f, 0.0f, w, kMenuRowHeight);
    }

    glDisable(GL_BLEND);
    glPopMatrix();
}
