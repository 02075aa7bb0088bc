// SPDX-License-Identifier: GPL-3.0-or-later
// The open menu drawn over the frame in the HUD's style: a dark panel over the scene, the
// title on the HUD's level bar in its black face, the items in the console's face with their
// values (or a progress bar) on the right, the highlighted row marked red as the debug menu
// marks it, locked items dimmed, and the page's message under them.
#include "screens/Menus.h"

#include "base/TextPanel.h"
#include "screens/FrameParts.h"

#include <GL/gl.h>

#include <cstdio>

namespace {

constexpr float kTitleSize = 25.0f;
constexpr float kPanelMargin = 20.0f;

void Blend() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

void DrawMenus() {
    if (!MenuOpen()) {
        return;
    }
    MenuList list;
    MenuItems(menus.page, &list);
    float x = 0, y = 0, w = 0, h = 0;
    MenuItemBox(0, list.count, &x, &y, &w, &h);
    const float top = y - 56.0f;
    const float bottom = y + h * static_cast<float>(list.count) + 44.0f;

    Blend();
    glDisable(GL_DEPTH_TEST);
    const float kItemSize = h - 6.0f;  // the row's text
    glColor4f(0.0f, 0.0f, 0.0f, 0.8f);
    DrawBox(x - kPanelMargin, top, w + 2 * kPanelMargin, bottom - top);
    // The title on the HUD's level bar.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawPicture("gui\\level_bar.tga", x - kPanelMargin, top, w + 2 * kPanelMargin, 40.0f);
    TextPanel title;
    title.AddLabel(MenuTitle(menus.page), 0, 0, w + 2 * kPanelMargin, kTitleSize, 1,
                   TEXT_ALIGN_CENTRE);
    title.Build();
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    DrawPanelAt(&title, "gui_font2.tga", x - kPanelMargin, top + 8.0f);

    if (menus.highlight >= 0 && menus.highlight < list.count) {
        float hx, hy, hw, hh;
        MenuItemBox(menus.highlight, list.count, &hx, &hy, &hw, &hh);
        glColor4f(1.0f, 0.0f, 0.0f, 0.5f);
        DrawBox(hx, hy, hw, hh);
    }
    TextPanel bright;
    TextPanel dim;
    for (int i = 0; i < list.count; ++i) {
        float ix, iy, iw, ih;
        MenuItemBox(i, list.count, &ix, &iy, &iw, &ih);
        TextPanel& panel = list.items[i].enabled ? bright : dim;
        const float ty = iy - y + (ih - kItemSize) / 2.0f;
        panel.AddLabel(list.items[i].label, 8, ty, 0, kItemSize, 1, TEXT_ALIGN_LEFT);
        if (list.items[i].bar >= 0.0f) {
            // A progress bar in the value's place: its frame dim, its done share in the HUD's gold.
            const float share = list.items[i].bar > 1.0f ? 1.0f : list.items[i].bar;
            const float bw = iw * 0.35f;
            const float bx = ix + iw - 8.0f - bw;
            glColor4f(0.3f, 0.3f, 0.3f, 0.9f);
            DrawBox(bx, iy + 6.0f, bw, ih - 12.0f);
            glColor4f(1.0f, 0.85f, 0.4f, 1.0f);
            DrawBox(bx + 2.0f, iy + 8.0f, (bw - 4.0f) * share, ih - 16.0f);
        } else if (list.items[i].value[0] != '\0') {
            char value[kMenuTextBytes + 8];
            std::snprintf(value, sizeof value, list.items[i].adjustable ? "< %s >" : "%s",
                          list.items[i].value);
            panel.AddLabel(value, 0, ty, iw - 8, kItemSize * 0.8f, 1, TEXT_ALIGN_RIGHT);
        }
    }
    bright.Build();
    dim.Build();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawPanelAt(&bright, "gui_font.tga", x, y);
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    DrawPanelAt(&dim, "gui_font.tga", x, y);
    if (menus.message[0] != '\0') {
        TextPanel message;
        message.AddLabel(menus.message, 0, 0, w, 14, 1, TEXT_ALIGN_CENTRE);
        message.Build();
        glColor4f(1.0f, 0.85f, 0.4f, 1.0f);
        DrawPanelAt(&message, "gui_font.tga", x, bottom - 34.0f);
    }
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
