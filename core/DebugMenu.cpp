// SPDX-License-Identifier: GPL-3.0-or-later
// The debug menu's logic: opened by a right click anywhere, it offers lightmap builds at
// several qualities and quitting; opened over the statistics area while the debug overlay is
// on, it offers the statistics pages instead. It is rebuilt from scratch each time it opens.
#include "core/DebugMenu.h"

#include "base/DebugSwitches.h"
#include "core/Commands.h"
#include "core/MainLoop.h"
#include "platform/Renderer.h"

#include <cmath>
#include <cstring>

DebugMenu debugMenu;

namespace {

constexpr float kTitleX = 0.0f;
constexpr float kTitleY = -17.0f;
constexpr float kTitleSize = 14.0f;
constexpr float kItemSize = 10.0f;
constexpr float kItemTextOffset = 2.0f;
constexpr float kResetWidth = 300.0f;
constexpr float kOpenBelowCursor = 10.0f;
constexpr float kScreenRight = 790.0f;
constexpr float kScreenBottom = 590.0f;
// The statistics area: a click here with the overlay on opens the page menu.
constexpr float kStatsAreaRight = 140.0f;
constexpr float kStatsAreaBottom = 30.0f;

constexpr uint8_t kLeftButton = 1;
constexpr uint8_t kRightDrag = 2;

struct MainMenuItem {
    const char* text;
    const char* quality;  // the LMAP_QUALITY line before LMAP_BUILD, or null for QUIT
};
constexpr int kMainMenuItems = 6;
const MainMenuItem mainMenuItems[kMainMenuItems] = {
    {"Preview   lightmaps", "LMAP_QUALITY 0"},
    {"Build  1x lightmaps", "LMAP_QUALITY 1"},
    {"Build  4x lightmaps", "LMAP_QUALITY 4"},
    {"Build  8x lightmaps", "LMAP_QUALITY 8"},
    {"Build 16x lightmaps", "LMAP_QUALITY 16"},
    {"Quit to desktop", nullptr},
};

constexpr int kPageMenuItems = 5;
const char* const pageMenuItems[kPageMenuItems] = {"General", "Camera", "Mouse", "Player",
                                                   "Lighting"};

void BuildMainMenu(DebugMenu* menu) {
    menu->kind = MENU_MAIN;
    menu->SetTitle("Halvek 2");
    menu->width = 160.0f;
    for (const MainMenuItem& item : mainMenuItems) {
        menu->AddItem(item.text);
    }
}

void BuildPageMenu(DebugMenu* menu) {
    menu->kind = MENU_PAGES;
    menu->SetTitle("Debug stats");
    menu->width = 140.0f;
    for (const char* item : pageMenuItems) {
        menu->AddItem(item);
    }
}

// Pushes the item box back onto the screen near the bottom and right edges.
void KeepOnScreen(DebugMenu* menu) {
    const float rows = static_cast<float>(menu->itemCount) * kMenuRowHeight;
    if (menu->position[1] + rows > kScreenBottom) {
        menu->position[1] = kScreenBottom - rows;
    }
    if (menu->position[0] + menu->width > kScreenRight) {
        menu->position[0] = kScreenRight - menu->width;
    }
}

void Open(DebugMenu* menu) {
    const float* mouse = inputState.mouse2D;
    menu->Reset();
    menu->position[0] = mouse[0];
    menu->position[1] = mouse[1] + kOpenBelowCursor;
    menu->position[2] = mouse[2];
    if (debugSwitches.overlay != 0 && mouse[0] < kStatsAreaRight && mouse[1] < kStatsAreaBottom) {
        BuildPageMenu(menu);
    } else {
        BuildMainMenu(menu);
    }
    KeepOnScreen(menu);
    menu->visible = 1;
}

void RunItem(const DebugMenu& menu, int item) {
    if (menu.kind == MENU_PAGES) {
        debugSwitches.page = static_cast<uint8_t>(item);
        return;
    }
    if (item < 0 || item >= kMainMenuItems) {
        return;  // the box's bottom edge counts as inside but holds no item
    }
    if (mainMenuItems[item].quality == nullptr) {
        RunCommand("QUIT");
        return;
    }
    RunCommand(mainMenuItems[item].quality);
    RunCommand("LMAP_BUILD");
}

}  // namespace

void DebugMenu::Reset() {
    title[0] = '\0';
    panel.Clear();
    itemCount = 0;
    highlight = 0;
    position[0] = position[1] = position[2] = 0.0f;
    width = kResetWidth;
    height = 0.0f;
    visible = 0;
    panel.AddLabel("Menu", kTitleX, kTitleY, kResetWidth, kTitleSize, 1.0f, TEXT_ALIGN_LEFT);
}

void DebugMenu::SetTitle(const char* text) {
    if (text == nullptr || std::strlen(text) >= kMenuTitleBytes - 1) {
        return;
    }
    std::memcpy(title, text, std::strlen(text) + 1);
    panel.SetLabel(0, title);
    panel.Build();
}

void DebugMenu::AddItem(const char* text) {
    panel.AddLabel(text, 0.0f, static_cast<float>(itemCount) * kMenuRowHeight + kItemTextOffset,
                   width, kItemSize, 1.0f, TEXT_ALIGN_LEFT);
    height += kMenuRowHeight;
    panel.Build();
    ++itemCount;
}

void DebugMenu::Tick() {
    InputState& input = inputState;
    // A right press released without moving the mouse.
    if (mainLoop.dragMode == kRightDrag && mainLoop.dragMoved == 0 && input.buttonsDown == 0) {
        if (visible) {
            visible = 0;
        } else {
            Open(this);
        }
        return;
    }
    if (!visible) {
        return;
    }
    const float x = input.mouse2D[0];
    const float y = input.mouse2D[1];
    if (input.buttonsDown == 0) {
        const bool inside = x >= position[0] && x < position[0] + width && y >= position[1] &&
                            y < position[1] + height;
        highlight = inside ? static_cast<uint32_t>(std::floor((y - position[1]) / kMenuRowHeight)) + 1
                           : 0;
        return;
    }
    const bool onBox = x >= position[0] && x <= position[0] + width && y >= position[1] &&
                       y <= position[1] + height;
    if (input.buttonMode == kLeftButton && onBox) {
        RunItem(*this, static_cast<int>(std::floor((y - position[1]) / kMenuRowHeight)));
        input.buttonMode = 0;  // the click is consumed: it does not drag the camera
    }
    visible = 0;
}

void DrawDebugMenu(const DebugMenu* menu) {
    if (menu != nullptr) {
        DrawMenuBox(menu->position, menu->width, menu->height, menu->panel, menu->highlight);
    }
}

void DrawDebugMenuOverlay() {
    if (debugMenu.visible) {
        DrawDebugMenu(&debugMenu);
    }
}
