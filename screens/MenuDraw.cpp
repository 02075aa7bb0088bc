// SPDX-License-Identifier: GPL-3.0-or-later
// The open menu drawn over the frame in the HUD's style: a dark panel over the scene, the
// title on the HUD's level bar in its black face, the items in the console's face with their
// values (or a progress bar) on the right, the highlighted row marked red as the debug menu
// marks it, locked items dimmed, and the page's message under them. A page longer than its
// rows shows the rows round the highlight with a mark above and below where more are hidden;
// the level pages show the highlighted level's picture on the right.
#include "screens/Menus.h"

#include "base/TextPanel.h"
#include "screens/FrameParts.h"
#include "screens/LevelPictures.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr float kTitleSize = 25.0f;
constexpr float kPanelMargin = 20.0f;

void Blend() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// A small triangle pointing up (direction -1) or down (1), wound the same way on the screen
// either way, so the back faces the world pass leaves culled never hide it.
void DrawArrow(float cx, float cy, float direction) {
    const float side = 8.0f * direction;
    glBegin(GL_TRIANGLES);
    glVertex2f(cx + side, cy - 4.0f * direction);
    glVertex2f(cx - side, cy - 4.0f * direction);
    glVertex2f(cx, cy + 4.0f * direction);
    glEnd();
}

}  // namespace

void DrawMenus() {
    if (!MenuOpen()) {
        return;
    }
    MenuList list;
    MenuItems(menus.page, &list);
    float x = 0, y = 0, w = 0, h = 0;
    const int rows = MenuRowsShown(list.count);
    MenuItemBox(menus.scroll, list.count, &x, &y, &w, &h);
    const float top = y - 56.0f;
    const bool picture = menus.page == MENU_LEVELS || menus.page == MENU_TIME_ATTACK;
    // The level's picture on the right; a short page's panel reaches down round it too.
    const float px = x + w + kPanelMargin;
    const float pw = 800.0f - (x - kPanelMargin) - kPanelMargin / 2.0f - px;
    const float ph = pw * kLevelPictureHeight / kLevelPictureWidth;
    float bottom = y + h * static_cast<float>(rows) + 44.0f;
    if (picture && bottom < y + ph + kPanelMargin) {
        bottom = y + ph + kPanelMargin;
    }
    // The message under the rows, in as many lines as the panel's width needs.
    constexpr float kMessageSize = 14.0f;
    constexpr float kMessageLine = 17.0f;
    char messageLines[kMenuMessageLines][kMenuTextBytes * 2];
    const int messageCount = MenuMessageLines(
        menus.message, static_cast<int>(w / (kMessageSize * kGlyphAdvance)), messageLines, kMenuMessageLines);
    if (messageCount > 1) {
        bottom += kMessageLine * static_cast<float>(messageCount - 1);
    }
    const float panelWidth = picture ? 800.0f - 2.0f * (x - kPanelMargin) : w + 2 * kPanelMargin;

    Blend();
    glDisable(GL_DEPTH_TEST);
    const float kItemSize = h - 6.0f;  // the row's text
    glColor4f(0.0f, 0.0f, 0.0f, 0.8f);
    DrawBox(x - kPanelMargin, top, panelWidth, bottom - top);
    // The title on the HUD's level bar.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawPicture("gui\\level_bar.tga", x - kPanelMargin, top, panelWidth, 40.0f);
    // A long title (a pack's, up to 64 characters) made smaller to stay between the bar's bolts.
    const char* titleText = MenuTitle(menus.page);
    const float titleCells = static_cast<float>(std::strlen(titleText)) * kGlyphAdvance;
    const float titleRoom = panelWidth - 80.0f;
    const float titleSize =
        titleCells * kTitleSize > titleRoom && titleCells > 0.0f ? titleRoom / titleCells : kTitleSize;
    TextPanel title;
    title.AddLabel(titleText, 0, 0, panelWidth, titleSize, 1, TEXT_ALIGN_CENTRE);
    title.Build();
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    DrawPanelAt(&title, "gui_font2.tga", x - kPanelMargin, top + 8.0f + (kTitleSize - titleSize) / 2.0f);

    if (menus.highlight >= 0 && menus.highlight < list.count &&
        MenuItemShown(menus.highlight, list.count)) {
        float hx, hy, hw, hh;
        MenuItemBox(menus.highlight, list.count, &hx, &hy, &hw, &hh);
        glColor4f(1.0f, 0.0f, 0.0f, 0.5f);
        DrawBox(hx, hy, hw, hh);
    }
    TextPanel bright;
    TextPanel dim;
    for (int i = 0; i < list.count; ++i) {
        if (!MenuItemShown(i, list.count)) {
            continue;
        }
        float ix, iy, iw, ih;
        MenuItemBox(i, list.count, &ix, &iy, &iw, &ih);
        TextPanel& panel = list.items[i].enabled ? bright : dim;
        char value[kMenuTextBytes + 8] = "";
        if (list.items[i].bar < 0.0f && list.items[i].value[0] != '\0') {
            std::snprintf(value, sizeof value, list.items[i].adjustable ? "< %s >" : "%s",
                          list.items[i].value);
        }
        float labelSize = kItemSize;
        float valueSize = kItemSize * 0.8f;
        MenuRowTextSizes(list.items[i].label, value, iw, kItemSize, &labelSize, &valueSize);
        const float ty = iy - y + (ih - labelSize) / 2.0f;
        panel.AddLabel(list.items[i].label, 8, ty, 0, labelSize, 1, TEXT_ALIGN_LEFT);
        if (list.items[i].bar >= 0.0f) {
            // A progress bar in the value's place: its frame dim, its done share in the HUD's gold.
            const float share = list.items[i].bar > 1.0f ? 1.0f : list.items[i].bar;
            const float bw = iw * 0.35f;
            const float bx = ix + iw - 8.0f - bw;
            glColor4f(0.3f, 0.3f, 0.3f, 0.9f);
            DrawBox(bx, iy + 6.0f, bw, ih - 12.0f);
            glColor4f(1.0f, 0.85f, 0.4f, 1.0f);
            DrawBox(bx + 2.0f, iy + 8.0f, (bw - 4.0f) * share, ih - 16.0f);
        } else if (value[0] != '\0') {
            const float vy = iy - y + (ih - kItemSize) / 2.0f;
            panel.AddLabel(value, 0, vy, iw - 8, valueSize, 1, TEXT_ALIGN_RIGHT);
        }
    }
    bright.Build();
    dim.Build();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawPanelAt(&bright, "gui_font.tga", x, y);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    DrawPanelAt(&dim, "gui_font.tga", x, y);
    // Marks where rows are hidden above and below.
    glColor4f(1.0f, 1.0f, 1.0f, 0.8f);
    glDisable(GL_TEXTURE_2D);
    if (menus.scroll > 0) {
        DrawArrow(x + w / 2.0f, y - 8.0f, -1.0f);
    }
    if (menus.scroll + rows < list.count) {
        DrawArrow(x + w / 2.0f, y + h * static_cast<float>(rows) + 8.0f, 1.0f);
    }
    if (picture) {
        DrawLevelPicture(MenuPictureLevel(), px, y, pw, ph);
    }
    if (messageCount > 0) {
        TextPanel message;
        for (int i = 0; i < messageCount; ++i) {
            message.AddLabel(messageLines[i], 0, kMessageLine * static_cast<float>(i - (messageCount - 1)), w,
                             kMessageSize, 1, TEXT_ALIGN_CENTRE);
        }
        message.Build();
        glColor4f(1.0f, 0.85f, 0.4f, 1.0f);
        DrawPanelAt(&message, "gui_font.tga", x, bottom - 34.0f);
    }
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
