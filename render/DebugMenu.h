// The debug menu's record: the pop-up opened by a right click, with its title and items in a
// text panel, the highlighted row and its place on the 800 x 600 virtual screen. The 2D layer
// draws it while it is visible (DrawDebugMenu).
#pragma once

#include "base/TextPanel.h"

#include <cstdint>

constexpr int kMenuTitleBytes = 50;
constexpr float kMenuRowHeight = 15.0f;

struct DebugMenu {
    char title[kMenuTitleBytes] = {};  // shown in label 0 of the panel
    TextPanel panel;                   // label 0 the title, labels 1 and up the items
    uint32_t itemCount = 0;
    uint32_t highlight = 0;            // 1-based item under the cursor, 0 for none
    float position[3] = {0, 0, 0};     // top-left corner of the item box, virtual screen
    float width = 300.0f;              // width of the item box
    float height = 0.0f;               // 15 per item
    uint8_t visible = 0;               // shown and taking clicks
    uint8_t kind = 0;                  // 1 main menu, 255 page menu
};

extern DebugMenu debugMenu;
