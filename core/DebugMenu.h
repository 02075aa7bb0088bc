// SPDX-License-Identifier: GPL-3.0-or-later
// The debug menu's record: the pop-up opened by a right click, with its title and items in a
// text panel, the highlighted row and its place on the 800 x 600 virtual screen. It is drawn
// over every frame while it is visible (the screens' overlay hook). Its operations issue
// commands and read the main loop's mouse-drag state, so it lives with the main loop.
#pragma once

#include "base/TextPanel.h"
#include "render/Draw2D.h"

#include <cstdint>

constexpr int kMenuTitleBytes = 50;

struct DebugMenu {
    char title[kMenuTitleBytes] = {};  // shown in label 0 of the panel
    TextPanel panel;                   // label 0 the title, labels 1 and up the items
    uint32_t itemCount = 0;
    uint32_t highlight = 0;            // 1-based item under the cursor, 0 for none
    float position[3] = {0, 0, 0};     // top-left corner of the item box, virtual screen
    float width = 140.0f;              // width of the item box
    float height = 0.0f;               // 15 per item
    uint8_t visible = 0;               // shown and taking clicks
    uint8_t kind = 0;                  // DebugMenuKind

    // Empty and hidden: no title, no items, width 300, and the title label "Menu".
    void Reset();
    // Texts of 49 characters or more are refused.
    void SetTitle(const char* text);
    // One more row of 15 below the last.
    void AddItem(const char* text);
    // Once per game tick, after the main loop's click handling: a right click (released without
    // moving) opens or closes the menu; while open, the cursor highlights a row and a left
    // press runs it (the click is consumed); any other press closes it.
    void Tick();
};

enum DebugMenuKind : uint8_t {
    MENU_MAIN = 1,     // lightmap builds and quitting
    MENU_PAGES = 255,  // the statistics pages
};

extern DebugMenu debugMenu;

// The menu's box, title bar, frame, labels and highlighted row.
void DrawDebugMenu(const DebugMenu* menu);
// The program's menu drawn when visible: the screens' overlay hook, installed at start-up.
void DrawDebugMenuOverlay();
