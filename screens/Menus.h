// SPDX-License-Identifier: GPL-3.0-or-later
// The game's menus: the main menu over the title scene, the pause menu in play, the level
// select, and the settings pages (video, sound, controls with key capture). One record per
// page (its title, its items, what picking and adjusting an item does, the page Back leads
// to); the menus take the menu actions of the bindings (platform/Bindings.h) from the keys,
// the pad and the mouse. Settings are applied through the console's commands, so the console,
// the menus and config.hbt agree.
//
// Once per live tick, before the state's tick: MenusBeforeTick takes the tick's menu input
// and tells whether the state's tick gets the player's input (false while a menu is open);
// after it, MenusAfterTick opens the pause menu when the player paused.
#pragma once

#include "screens/MenuHooks.h"

#include <cstdint>

struct GameState;
struct TickInput;

enum MenuPage : uint8_t {
    MENU_CLOSED = 0,
    MENU_MAIN,
    MENU_PAUSE,
    MENU_LEVELS,
    MENU_SETTINGS,
    MENU_VIDEO,
    MENU_SOUND,
    MENU_CONTROLS,
    MENU_TIME_ATTACK,  // the unlocked levels with their best times (screens/TimeAttackMenu)
    MENU_RUN_OVER,     // a time-attack run over or finished: Retry, Back
    MENU_ASSISTS,      // Settings > Assists (screens/Assists)
    MENU_PACKS,  // the level packs (screens/PackMenus.h)
    MENU_ONLINE,
    MENU_BOARD,
    MENU_EDITOR,
    MENU_CUSTOM_LEVELS,  // the level select's custom levels (screens/EditorMenu.h)
    MENU_PAGE_COUNT
};

constexpr int kMaxMenuItems = 128;
// Rows shown at once; a longer page scrolls with its highlight (arrows mark the rows hidden).
constexpr int kMenuVisibleRows = 14;
constexpr int kMenuTextBytes = 64;

struct MenuItem {
    int id = 0;                        // the page's own meaning
    char label[kMenuTextBytes] = "";
    char value[kMenuTextBytes] = "";   // shown on the right ("On", "1280x800", "Space, W")
    uint8_t enabled = 1;               // a locked level is shown but cannot be picked
    uint8_t adjustable = 0;            // left and right change it
    float bar = -1.0f;                 // 0..1: a progress bar drawn on the right (-1: none)
};

struct MenuList {
    MenuItem items[kMaxMenuItems];
    int count = 0;
};

struct MenuState {
    uint8_t page = MENU_CLOSED;
    int highlight = 0;             // item index
    int scroll = 0;                // the first item shown of a page longer than the rows
    int captureAction = -1;        // the controls page waits for a key for this action
    uint8_t resumePause = 0;       // the next tick gets a pause press (Resume)
    uint8_t sawOrbit = 0;          // the live game's orbit mode after the last tick
    float pointer[2] = {-1, -1};   // where the pointer was at the last tick (virtual screen)
    uint8_t buttonWas = 0;         // the left button at the last tick
    int pointerSettle = 0;         // ticks a new window's first pointer place is no move
    uint32_t levelStarts = 0;      // the live game's level starts seen
    int32_t startLives = 3;        // lives and score the current level began with
    uint32_t startScore = 0;
    uint8_t keysSeen[256] = {};    // the key flags after the last tick: a flag set since is a press
    char message[128] = "";        // a line under the items ("J was bound to Jump: swapped")
};

extern MenuState menus;

// Appends an item to a page's list (the pages' own files build theirs with it).
MenuItem& AddMenuItem(MenuList* list, int id, const char* label, const char* value = "", bool adjustable = false,
                      bool enabled = true);
// The items of the page as they stand now.
void MenuItems(uint8_t page, MenuList* list);
const char* MenuTitle(uint8_t page);
// The virtual-screen box of item i of a page of count items (for drawing and the mouse), in
// the rows shown (a page scrolled shows items scroll .. scroll + kMenuVisibleRows - 1).
void MenuItemBox(int index, int count, float* x, float* y, float* width, float* height);
// Whether item i of a page of count items is in the rows shown.
bool MenuItemShown(int index, int count);
// The rows a page of count items shows.
int MenuRowsShown(int count);
// The open page's level picture (the level select and time attack: the highlighted level's),
// or 0 when the page has none.
uint32_t MenuPictureLevel();

// The window was made again (a new size, full screen): the pointer resting where it was is
// now over another row of the new window, which is not the player moving it; for a second
// the place it reports is taken as where it rests, not as a move that highlights.
constexpr int kPointerSettleTicks = 50;
void MenusWindowRemade();

void OpenMenu(uint8_t page);
void CloseMenus();
bool MenuOpen();

// The menu actions one tick may carry.
enum MenuInputBit : uint8_t {
    MENU_IN_UP = 1,
    MENU_IN_DOWN = 2,
    MENU_IN_LEFT = 4,
    MENU_IN_RIGHT = 8,
    MENU_IN_SELECT = 16,
    MENU_IN_BACK = 32,
};
// What the open page does with one tick's menu input (tests drive this directly).
void ApplyMenuInput(uint8_t bits);

// Before the live state's tick: reads and takes the menu's keys, pad buttons and mouse, acts,
// and fills input for the tick (a Resume's pause press; nothing of the player's while a menu
// is open). Returns true when the tick should use LiveTickInput instead.
bool MenusBeforeTick(TickInput* input);
// After it: follows level starts (for Restart) and opens the pause menu when the player paused.
void MenusAfterTick(const GameState& g, bool demoPlaying);

// Starts a game at a level (1 for New game, the furthest for Continue): 3 lives, score 0.
void StartGameAt(GameState& g, uint32_t level);

// The number of levels the data holds (level files found from 1 on, counted once) and each
// one's name as its location file gives it ("" when it has none); ForgetLevels counts again.
uint32_t LevelCount();
const char* LevelName(uint32_t level);
void ForgetLevels();

// The text sizes of a row's label and value (shown as given, "< 1280x800 >" for an adjustable
// one) in a row width wide, its text itemSize high: the value at 0.8 of it, both made smaller
// when they would run into each other, so a long level name and its records never overlap.
void MenuRowTextSizes(const char* label, const char* shownValue, float width, float itemSize,
                      float* labelSize, float* valueSize);

// The page's message cut into lines of at most maxChars characters at its spaces (a longer
// word, a path, is cut where the line is full), at most maxLines of them, the last ending in
// "..." when more was left; the number of lines.
constexpr int kMenuMessageLines = 3;
int MenuMessageLines(const char* message, int maxChars, char (*lines)[kMenuTextBytes * 2], int maxLines);

// Draws the open menu over the frame (2D), nothing when closed.
void DrawMenus();
