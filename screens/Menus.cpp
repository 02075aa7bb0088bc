// SPDX-License-Identifier: GPL-3.0-or-later
// The menu pages, their input and what their items do.
//
// Sections: pages (one record each); input; the live tick's share.
#include "screens/Menus.h"

#include "audio/MusicStream.h"
#include "audio/SoundSystem.h"
#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "base/TextPanel.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "platform/Bindings.h"
#include "platform/DisplayModes.h"
#include "platform/Input.h"
#include "platform/Pads.h"
#include "platform/Renderer.h"
#include "render/View.h"
#include "resources/PackageSystem.h"
#include "world/LocationFormat.h"
#include "screens/EditorMenu.h"
#include "screens/LiveGame.h"
#include "screens/Assists.h"
#include "screens/PackMenus.h"
#include "screens/OnlineMenu.h"
#include "screens/Progress.h"
#include "screens/TimeAttackMenu.h"
#include "screens/TimeAttackPlay.h"
#include "screens/TitleScreen.h"

#include <cmath>
#include <cstdio>
#include <cstring>

MenuState menus;

// A full list keeps its last row for the newest item, so a page always ends with its Back.
MenuItem& AddMenuItem(MenuList* list, int id, const char* label, const char* value, bool adjustable,
                      bool enabled) {
    MenuItem& item = list->items[list->count < kMaxMenuItems ? list->count++ : kMaxMenuItems - 1];
    item = MenuItem();
    item.id = id;
    std::snprintf(item.label, sizeof item.label, "%s", label);
    std::snprintf(item.value, sizeof item.value, "%s", value);
    item.adjustable = adjustable ? 1 : 0;
    item.enabled = enabled ? 1 : 0;
    return item;
}

void (*menuSettingsLeft)() = nullptr;

namespace {

constexpr int kMoveSample = 10;   // the count-down blip: a move in a menu
constexpr int kPickSample = 7;    // the key collected: a pick
constexpr int kMenuSource = 1;

enum MainItem : int { MAIN_CONTINUE = 1, MAIN_NEW, MAIN_LEVELS, MAIN_SETTINGS, MAIN_QUIT, MAIN_TIME_ATTACK, MAIN_EDITOR };
enum PauseItem : int { PAUSE_RESUME = 1, PAUSE_RESTART, PAUSE_SETTINGS, PAUSE_QUIT };
enum SettingsItem : int { SETTINGS_VIDEO = 1, SETTINGS_SOUND, SETTINGS_CONTROLS, SETTINGS_ONLINE, SETTINGS_BACK, SETTINGS_ASSISTS };
enum VideoItem : int { VIDEO_SIZE = 1, VIDEO_FULL, VIDEO_VSYNC, VIDEO_FOV, VIDEO_BACK };
enum SoundItem : int { SOUND_VOLUME = 1, SOUND_MUSIC, SOUND_BACK };
constexpr int kControlsReset = 100;
constexpr int kControlsBack = 101;
constexpr int kControlsStyle = 102;  // the arrow keys as a stick (Direct) or turning (Classic)
constexpr int kLevelsBack = 1000;
constexpr int kLevelsPacks = 1001;
constexpr int kLevelsCustom = 1002;

void Sound(int sample) {
    soundSystem.Play2D(sample, kMenuSource);
}

const char* OnOff(bool on) {
    return on ? "On" : "Off";
}

int Percent(float value) {
    return static_cast<int>(std::lround(value * 100.0f));
}

void Run(const char* format, int a, int b = 0) {
    char line[kCommandLineBytes];
    std::snprintf(line, sizeof line, format, a, b);
    RunCommand(line);
}

// ---- pages -----------------------------------------------------------------------------------

void MainItems(MenuList* list) {
    if (progress.furthestLevel >= 1) {
        char value[kMenuTextBytes];
        std::snprintf(value, sizeof value, "level %u", progress.furthestLevel);
        AddMenuItem(list, MAIN_CONTINUE, "Continue", value);
    }
    AddMenuItem(list, MAIN_NEW, "New game");
    AddMenuItem(list, MAIN_LEVELS, "Level select");
    AddMenuItem(list, MAIN_TIME_ATTACK, "Time attack");
    AddMenuItem(list, MAIN_SETTINGS, "Settings");
    AddMenuItem(list, MAIN_EDITOR, "Level editor");
    AddMenuItem(list, MAIN_QUIT, "Quit");
}

void MainPick(int id) {
    switch (id) {
    case MAIN_CONTINUE:
        CloseMenus();
        StartGameAt(liveGame, progress.furthestLevel);
        break;
    case MAIN_NEW:
        CloseMenus();
        StartGameAt(liveGame, 1);
        break;
    case MAIN_LEVELS:
        OpenMenu(MENU_LEVELS);
        break;
    case MAIN_TIME_ATTACK:
        OpenMenu(MENU_TIME_ATTACK);
        break;
    case MAIN_EDITOR:
        OpenMenu(MENU_EDITOR);
        break;
    case MAIN_SETTINGS:
        OpenMenu(MENU_SETTINGS);
        break;
    case MAIN_QUIT:
        RunCommand("QUIT");
        break;
    default:
        break;
    }
}

void PauseItems(MenuList* list) {
    AddMenuItem(list, PAUSE_RESUME, "Resume");
    AddMenuItem(list, PAUSE_RESTART, "Restart level");
    AddMenuItem(list, PAUSE_SETTINGS, "Settings");
    AddMenuItem(list, PAUSE_QUIT, "Quit to title");
}

void PausePick(int id) {
    switch (id) {
    case PAUSE_RESUME:
        CloseMenus();
        menus.resumePause = 1;
        break;
    case PAUSE_RESTART:
        CloseMenus();
        if (timeAttack.phase != ATTACK_OFF) {
            RetryLiveTimeAttack();  // the run afresh, its timer and its record's demo too, as R does
            break;
        }
        liveGame.orbitMode = 0;
        liveGame.lives = menus.startLives;
        liveGame.score = menus.startScore;
        ReloadLevel(liveGame);
        break;
    case PAUSE_SETTINGS:
        OpenMenu(MENU_SETTINGS);
        break;
    case PAUSE_QUIT:
        CloseMenus();
        // A game cut short: no record, as any game left before its end.
        liveGame.orbitMode = 0;
        liveGame.levelComplete = 0;
        ReturnToTitle(liveGame);
        break;
    default:
        break;
    }
}

// "1:23.45" from ticks of 20 ms.
void TimeText(uint32_t ticks, char* out, size_t bytes) {
    const uint32_t hundredths = ticks * 2;
    std::snprintf(out, bytes, "%u:%02u.%02u", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
}

void LevelItems(MenuList* list) {
    const uint32_t count = LevelCount();
    const uint32_t open = progress.furthestLevel < 1 ? 1 : progress.furthestLevel;
    for (uint32_t level = 1; level <= count && list->count < kMaxMenuItems - 3; ++level) {
        char label[kMenuTextBytes];
        char value[kMenuTextBytes] = "locked";
        const char* name = LevelName(level);
        if (name[0] != '\0') {
            std::snprintf(label, sizeof label, "%s", name);
        } else {
            std::snprintf(label, sizeof label, "Level %u", level);
        }
        const LevelRecord* r = LevelRecordOf(progress, level);
        if (level <= open) {
            if (r != nullptr && r->bestTicks > 0) {
                char time[24];
                TimeText(r->bestTicks, time, sizeof time);
                std::snprintf(value, sizeof value, "%s  %05u  air %d", time, r->bestScore,
                              static_cast<int>(r->mostAir));
            } else {
                std::snprintf(value, sizeof value, "not finished");
            }
        }
        AddMenuItem(list, static_cast<int>(level), label, value, false, level <= open);
    }
    AddMenuItem(list, kLevelsPacks, "Level packs");
    if (CustomLevelsExist()) {
        AddMenuItem(list, kLevelsCustom, "Custom levels");
    }
    AddMenuItem(list, kLevelsBack, "Back");
}

void LevelPick(int id) {
    if (id == kLevelsBack) {
        OpenMenu(MENU_MAIN);
        return;
    }
    if (id == kLevelsPacks) {
        OpenPackMenu();
        return;
    }
    if (id == kLevelsCustom) {
        OpenMenu(MENU_CUSTOM_LEVELS);
        return;
    }
    CloseMenus();
    StartGameAt(liveGame, static_cast<uint32_t>(id));
}

void SettingsItems(MenuList* list) {
    AddMenuItem(list, SETTINGS_VIDEO, "Video");
    AddMenuItem(list, SETTINGS_SOUND, "Sound");
    AddMenuItem(list, SETTINGS_CONTROLS, "Controls");
    AddMenuItem(list, SETTINGS_ASSISTS, "Assists");
    AddMenuItem(list, SETTINGS_ONLINE, "Online");
    AddMenuItem(list, SETTINGS_BACK, "Back");
}

void SettingsPick(int id) {
    const uint8_t pages[] = {MENU_CLOSED, MENU_VIDEO, MENU_SOUND, MENU_CONTROLS, MENU_ONLINE};
    if (id >= SETTINGS_VIDEO && id <= SETTINGS_ONLINE) {
        OpenMenu(pages[id]);
    } else if (id == SETTINGS_ASSISTS) {
        OpenMenu(MENU_ASSISTS);
    } else {
        // What was chosen on the pages is kept at once, not only when the game ends.
        if (menuSettingsLeft != nullptr) {
            menuSettingsLeft();
        }
        OpenMenu(liveGame.gameState == GAME_PLAY ? MENU_PAUSE : MENU_MAIN);
    }
}

void VideoItems(MenuList* list) {
    char size[kMenuTextBytes];
    std::snprintf(size, sizeof size, "%dx%d", static_cast<int>(renderer.video.width),
                  static_cast<int>(renderer.video.height));
    char fov[kMenuTextBytes];
    // The play value, whatever the scene behind the menu is seen with (the title's is its own).
    std::snprintf(fov, sizeof fov, "%d", static_cast<int>(std::lround(viewState.playFieldOfView)));
    AddMenuItem(list, VIDEO_SIZE, "Window size", size, true);
    AddMenuItem(list, VIDEO_FULL, "Full screen", OnOff(renderer.video.fullScreen != 0), true);
    AddMenuItem(list, VIDEO_VSYNC, "Vertical sync", OnOff(renderer.video.vsync != 0), true);
    AddMenuItem(list, VIDEO_FOV, "Field of view", fov, true);
    AddMenuItem(list, VIDEO_BACK, "Back");
}

// The next window size in the list, up or down from the current one.
void StepWindowSize(int step) {
    WindowSize sizes[kMaxWindowSizes];
    const int count = ListWindowSizes(sizes, kMaxWindowSizes);
    if (count == 0) {
        return;
    }
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (sizes[i].width == renderer.video.width && sizes[i].height == renderer.video.height) {
            at = i;
        }
    }
    int next = at < 0 ? (step > 0 ? 0 : count - 1) : at + step;
    next = next < 0 ? count - 1 : (next >= count ? 0 : next);
    Run("VID_SIZE %d,%d", sizes[next].width, sizes[next].height);
    RunCommand("VID_RESTART");
}

void VideoAdjust(int id, int step) {
    switch (id) {
    case VIDEO_SIZE:
        StepWindowSize(step);
        break;
    case VIDEO_FULL:
        Run("VID_FULL %d", renderer.video.fullScreen != 0 ? 0 : 1);
        RunCommand("VID_RESTART");
        break;
    case VIDEO_VSYNC:
        Run("VID_VSYNC %d", renderer.video.vsync != 0 ? 0 : 1);
        RunCommand("VID_RESTART");
        break;
    case VIDEO_FOV: {
        int fov = static_cast<int>(std::lround(viewState.playFieldOfView)) + 5 * step;
        fov = fov < 30 ? 30 : (fov > 110 ? 110 : fov);
        // The view takes it as the live camera would: the rules' in play scaled to it, and the
        // title's and the endings' own left as they are.
        const float seen = viewState.fieldOfView;
        Run("VID_FOV %d", fov);
        viewState.fieldOfView = liveGame.gameState == GAME_PLAY && liveGame.fieldOfView > 0.0f
                                    ? liveGame.fieldOfView * static_cast<float>(fov) / kPlayFieldOfView
                                    : seen;
        break;
    }
    default:
        break;
    }
}

void VideoPick(int id) {
    if (id == VIDEO_BACK) {
        OpenMenu(MENU_SETTINGS);
    } else {
        VideoAdjust(id, 1);
    }
}

void SoundItems(MenuList* list) {
    char volume[kMenuTextBytes];
    char music[kMenuTextBytes];
    std::snprintf(volume, sizeof volume, "%d%%", Percent(soundSystem.volume));
    std::snprintf(music, sizeof music, "%d%%", Percent(musicStream.volume));
    AddMenuItem(list, SOUND_VOLUME, "Sound volume", volume, true);
    AddMenuItem(list, SOUND_MUSIC, "Music volume", music, true);
    AddMenuItem(list, SOUND_BACK, "Back");
}

int Stepped(float value, int step) {
    int percent = Percent(value) + 10 * step;
    return percent < 0 ? 0 : (percent > 100 ? 100 : percent);
}

void SoundAdjust(int id, int step) {
    if (id == SOUND_VOLUME) {
        Run("SND_VOLUME %d", Stepped(soundSystem.volume, step));
        Sound(kPickSample);  // the test sound at the new volume
    } else if (id == SOUND_MUSIC) {
        Run("MUSIC_VOLUME %d", Stepped(musicStream.volume, step));
    }
}

void SoundPick(int id) {
    if (id == SOUND_BACK) {
        OpenMenu(MENU_SETTINGS);
    } else {
        SoundAdjust(id, 1);
    }
}

void ControlsItems(MenuList* list) {
    for (int action = 0; action < ACTION_COUNT; ++action) {
        const ActionBinding& b = bindings.actions[action];
        char value[kMenuTextBytes] = "";
        const char* first = KeyName(b.keys[0]);
        const char* second = KeyName(b.keys[1]);
        std::snprintf(value, sizeof value, "%s%s%s  %s", first, first[0] && second[0] ? ", " : "",
                      second, b.padButton != kNoPadButton ? PadButtonName(b.padButton) : "");
        if (menus.captureAction == action) {
            std::snprintf(value, sizeof value, "press a key...");
        }
        AddMenuItem(list, action, ActionLabel(action), value);
    }
    AddMenuItem(list, kControlsStyle, "Keyboard style", controlSettings.style == CONTROL_CLASSIC ? "Classic" : "Direct", true);
    AddMenuItem(list, kControlsReset, "Reset to defaults");
    AddMenuItem(list, kControlsBack, "Back");
}

// Direct: the run keys act as a stick seen from the camera; Classic: left and right turn.
void ToggleControlStyle() {
    RunCommand(controlSettings.style == CONTROL_CLASSIC ? "CONTROL_STYLE direct" : "CONTROL_STYLE classic");
}

void ControlsAdjust(int id, int) {
    if (id == kControlsStyle) {
        ToggleControlStyle();
    }
}

void ControlsPick(int id) {
    if (id == kControlsBack) {
        OpenMenu(MENU_SETTINGS);
    } else if (id == kControlsStyle) {
        ToggleControlStyle();
    } else if (id == kControlsReset) {
        RunCommand("BIND_RESET");
        std::snprintf(menus.message, sizeof menus.message, "Every action has its default keys");
    } else {
        menus.captureAction = id;
        std::snprintf(menus.message, sizeof menus.message, "Press a key or pad button for %s "
                      "(Escape cancels)", ActionLabel(id));
    }
}

struct MenuPageRecord {
    const char* title;
    void (*items)(MenuList* list);
    void (*pick)(int id);
    void (*adjust)(int id, int step);  // null: left and right do nothing
    uint8_t back;                      // the page Back leads to (MENU_CLOSED: closes)
};

const MenuPageRecord kPages[MENU_PAGE_COUNT] = {
    {"", nullptr, nullptr, nullptr, MENU_CLOSED},
    {"Halvek2", MainItems, MainPick, nullptr, MENU_CLOSED},
    {"Paused", PauseItems, PausePick, nullptr, MENU_CLOSED},
    {"Level select", LevelItems, LevelPick, nullptr, MENU_MAIN},
    {"Settings", SettingsItems, SettingsPick, nullptr, MENU_CLOSED},
    {"Video", VideoItems, VideoPick, VideoAdjust, MENU_SETTINGS},
    {"Sound", SoundItems, SoundPick, SoundAdjust, MENU_SETTINGS},
    {"Controls", ControlsItems, ControlsPick, ControlsAdjust, MENU_SETTINGS},
    {"Time attack", TimeAttackMenuItems, TimeAttackMenuPick, TimeAttackMenuAdjust, MENU_MAIN},
    {"Time attack", RunOverMenuItems, RunOverMenuPick, nullptr, MENU_CLOSED},
    {"Assists", AssistItems, AssistPick, AssistAdjust, MENU_SETTINGS},
    {"Level packs", PackMenuItems, PackMenuPick, PackMenuAdjust, MENU_LEVELS},
    {"Online", OnlineItems, OnlinePick, nullptr, MENU_SETTINGS},
    {"Board", BoardItems, BoardPick, BoardAdjust, MENU_ONLINE},
    {"Level editor", EditorMenuItems, EditorMenuPick, EditorMenuAdjust, MENU_MAIN},
    {"Custom levels", CustomLevelsItems, CustomLevelsPick, nullptr, MENU_LEVELS},
};

// Back from a page: the settings lead back to where they were opened from; Back from the pause
// menu resumes.
void GoBack() {
    const uint8_t page = menus.page;
    if (page == MENU_PAUSE) {
        PausePick(PAUSE_RESUME);
        return;
    }
    if (page == MENU_SETTINGS) {
        SettingsPick(SETTINGS_BACK);
        return;
    }
    if (page == MENU_MAIN) {
        CloseMenus();  // back to the title scene alone
        return;
    }
    if (page == MENU_RUN_OVER) {
        RunOverMenuBack();
        return;
    }
    if (page == MENU_BOARD) {
        BoardPageBack();
        return;
    }
    if (page == MENU_PACKS) {
        PackMenuBack();  // its own views lead back to its list first
        return;
    }
    OpenMenu(kPages[page].back);
}

}  // namespace

void MenuItems(uint8_t page, MenuList* list) {
    list->count = 0;
    if (page < MENU_PAGE_COUNT && kPages[page].items != nullptr) {
        kPages[page].items(list);
    }
}

const char* MenuTitle(uint8_t page) {
    if (page == MENU_PACKS) {
        return PackMenuTitle();
    }
    return page < MENU_PAGE_COUNT ? kPages[page].title : "";
}

int MenuRowsShown(int count) {
    return count < kMenuVisibleRows ? count : kMenuVisibleRows;
}

bool MenuItemShown(int index, int count) {
    return index >= menus.scroll && index < menus.scroll + MenuRowsShown(count);
}

void MenuItemBox(int index, int count, float* x, float* y, float* width, float* height) {
    // Long pages (the controls) take narrower rows, so every page stays above the HUD; a page
    // with a level's picture keeps the right side for it and takes them too, so the level
    // names leave room for their records beside the picture.
    const bool picture = menus.page == MENU_LEVELS || menus.page == MENU_TIME_ATTACK;
    const int rows = MenuRowsShown(count);
    const float kRow = rows > 10 || picture ? 20.0f : 26.0f;
    const float top = 240.0f - kRow * static_cast<float>(rows) / 2.0f + 30.0f;
    *x = picture ? 30.0f : 150.0f;
    *width = 500.0f;
    *height = kRow;
    *y = top + kRow * static_cast<float>(index - menus.scroll);
}

void MenuRowTextSizes(const char* label, const char* shownValue, float width, float itemSize,
                      float* labelSize, float* valueSize) {
    // The row's text runs from 8 in from its left to 8 in from its right, a gap between them.
    const float room = width - 16.0f - itemSize;
    const float labelCells = static_cast<float>(std::strlen(label)) * kGlyphAdvance;
    const float valueCells = static_cast<float>(std::strlen(shownValue)) * kGlyphAdvance;
    *labelSize = itemSize;
    *valueSize = itemSize * 0.8f;
    if (valueCells == 0.0f || labelCells * *labelSize + valueCells * *valueSize <= room) {
        return;
    }
    // The value gives way first, down to 0.6 of the row's text; then both share the room.
    const float smallest = itemSize * 0.6f;
    const float value = (room - labelCells * *labelSize) / valueCells;
    if (value >= smallest) {
        *valueSize = value;
        return;
    }
    const float scale = room / (labelCells * itemSize + valueCells * smallest);
    *labelSize = itemSize * scale;
    *valueSize = smallest * scale;
}

int MenuMessageLines(const char* message, int maxChars, char (*lines)[kMenuTextBytes * 2], int maxLines) {
    constexpr int kLineBytes = kMenuTextBytes * 2;
    if (maxChars > kLineBytes - 1) {
        maxChars = kLineBytes - 1;
    }
    if (message == nullptr || maxChars < 4 || maxLines < 1) {
        return 0;
    }
    int count = 0;
    const char* at = message;
    while (*at == ' ') {
        ++at;
    }
    while (*at != '\0' && count < maxLines) {
        const int left = static_cast<int>(std::strlen(at));
        int take = left;
        if (left > maxChars) {
            // The last space that keeps the line within its characters, or a full line.
            take = maxChars;
            for (int i = maxChars; i > 0; --i) {
                if (at[i] == ' ') {
                    take = i;
                    break;
                }
            }
        }
        std::memcpy(lines[count], at, static_cast<size_t>(take));
        lines[count][take] = '\0';
        at += take;
        while (*at == ' ') {
            ++at;
        }
        ++count;
        if (count == maxLines && *at != '\0') {
            // More than the lines hold: the last one says so.
            char* last = lines[count - 1];
            const int length = static_cast<int>(std::strlen(last));
            const int keep = length > maxChars - 3 ? maxChars - 3 : length;
            std::memcpy(last + keep, "...", 4);
        }
    }
    return count;
}

uint32_t MenuPictureLevel() {
    if (menus.page != MENU_LEVELS && menus.page != MENU_TIME_ATTACK) {
        return 0;
    }
    MenuList list;
    MenuItems(menus.page, &list);
    if (menus.highlight < 0 || menus.highlight >= list.count) {
        return 0;
    }
    const int id = list.items[menus.highlight].id;
    return id >= 1 && static_cast<uint32_t>(id) <= LevelCount() ? static_cast<uint32_t>(id) : 0;
}

void OpenMenu(uint8_t page) {
    menus.page = page < MENU_PAGE_COUNT ? page : static_cast<uint8_t>(MENU_CLOSED);
    menus.highlight = 0;
    menus.scroll = 0;
    menus.captureAction = -1;
    menus.message[0] = '\0';
    // The pointer highlights an item once it moves, not where it happens to rest.
    menus.pointer[0] = inputState.mouse2D[0];
    menus.pointer[1] = inputState.mouse2D[1];
    menus.buttonWas = inputState.buttonsDown & 1;
    inputState.buttonsPressed &= static_cast<uint8_t>(~1u);  // a click before the page is not on it
    ShowPointer(menus.page != MENU_CLOSED);
}

void MenusWindowRemade() {
    menus.pointerSettle = kPointerSettleTicks;
}

void CloseMenus() {
    OpenMenu(MENU_CLOSED);
}

bool MenuOpen() {
    return menus.page != MENU_CLOSED;
}

namespace {

// The rows shown follow the highlight: it is always on screen.
void ScrollToHighlight(int count) {
    const int rows = MenuRowsShown(count);
    if (menus.highlight < menus.scroll) {
        menus.scroll = menus.highlight;
    }
    if (menus.highlight >= menus.scroll + rows) {
        menus.scroll = menus.highlight - rows + 1;
    }
    const int last = count - rows;
    menus.scroll = menus.scroll > last ? last : menus.scroll;
    menus.scroll = menus.scroll < 0 ? 0 : menus.scroll;
}

// The highlight moves to the next item that can be picked, round the ends.
void MoveHighlight(const MenuList& list, int step) {
    if (list.count == 0) {
        return;
    }
    int at = menus.highlight;
    for (int tries = 0; tries < list.count; ++tries) {
        at = (at + step + list.count) % list.count;
        if (list.items[at].enabled) {
            break;
        }
    }
    menus.highlight = at;
    ScrollToHighlight(list.count);
    Sound(kMoveSample);
}

}  // namespace

void ApplyMenuInput(uint8_t bits) {
    if (!MenuOpen() || bits == 0) {
        return;
    }
    MenuList list;
    MenuItems(menus.page, &list);
    if (menus.highlight >= list.count) {
        menus.highlight = list.count > 0 ? list.count - 1 : 0;
    }
    ScrollToHighlight(list.count);
    const MenuPageRecord& page = kPages[menus.page];
    if ((bits & MENU_IN_BACK) != 0) {
        Sound(kMoveSample);
        GoBack();
        return;
    }
    if ((bits & MENU_IN_UP) != 0) {
        MoveHighlight(list, -1);
    }
    if ((bits & MENU_IN_DOWN) != 0) {
        MoveHighlight(list, 1);
    }
    if (list.count == 0) {
        return;
    }
    const MenuItem& item = list.items[menus.highlight];
    if ((bits & (MENU_IN_LEFT | MENU_IN_RIGHT)) != 0 && item.adjustable && page.adjust != nullptr) {
        page.adjust(item.id, (bits & MENU_IN_LEFT) != 0 ? -1 : 1);
        return;
    }
    if ((bits & MENU_IN_SELECT) != 0 && item.enabled) {
        Sound(kPickSample);
        page.pick(item.id);
    }
}

// ---- input -------------------------------------------------------------------------------------

namespace {

struct MenuActionBit {
    int action;
    uint8_t bit;
};
constexpr MenuActionBit kMenuActions[] = {
    {ACTION_MENU_UP, MENU_IN_UP},         {ACTION_MENU_DOWN, MENU_IN_DOWN},
    {ACTION_MENU_LEFT, MENU_IN_LEFT},     {ACTION_MENU_RIGHT, MENU_IN_RIGHT},
    {ACTION_MENU_SELECT, MENU_IN_SELECT}, {ACTION_MENU_BACK, MENU_IN_BACK},
};

void TakeKey(uint8_t key) {
    inputState.keys[key] = 0;
    inputState.pressed[key] = 0;
}

// A key that went down since the last tick: pressed, or its flag set since (a flag the pad
// holds is the pad's, read from its buttons).
bool KeyWentDown(uint8_t key) {
    const InputState& in = inputState;
    return in.pressed[key] != 0 ||
           (in.keys[key] != 0 && menus.keysSeen[key] == 0 && in.keyFromPad[key] == 0);
}

// The menu actions pressed since the last tick (a key's repeat counts again); their keys and
// pad buttons are the menu's.
uint8_t TakeMenuActions() {
    uint8_t bits = 0;
    InputState& in = inputState;
    for (const MenuActionBit& m : kMenuActions) {
        const ActionBinding& b = bindings.actions[m.action];
        for (uint8_t key : b.keys) {
            if (key != 0 && KeyWentDown(key)) {
                bits |= m.bit;
                TakeKey(key);
            }
        }
        if (b.padButton != kNoPadButton && (in.padPressed & (1u << b.padButton)) != 0) {
            bits |= m.bit;
        }
    }
    // In the pause menu the pause action resumes, as Back does.
    if (menus.page == MENU_PAUSE) {
        const ActionBinding& pause = bindings.actions[ACTION_PAUSE];
        for (uint8_t key : pause.keys) {
            if (key != 0 && KeyWentDown(key)) {
                bits |= MENU_IN_BACK;
                TakeKey(key);
            }
        }
        if (pause.padButton != kNoPadButton && (in.padPressed & (1u << pause.padButton)) != 0) {
            bits |= MENU_IN_BACK;
        }
    }
    return bits;
}

// The mouse: the pointer over an item highlights it; a click picks it.
uint8_t TakeMouse() {
    const InputState& in = inputState;
    const float px = in.mouse2D[0];
    const float py = in.mouse2D[1];
    const bool moved = px != menus.pointer[0] || py != menus.pointer[1];
    // A click let go again before this tick (a quick one, or a slow frame) is a click too.
    const bool click = ((in.buttonsDown & 1) != 0 && menus.buttonWas == 0) || (in.buttonsPressed & 1) != 0;
    inputState.buttonsPressed &= static_cast<uint8_t>(~1u);
    menus.pointer[0] = px;
    menus.pointer[1] = py;
    menus.buttonWas = in.buttonsDown & 1;
    const bool settling = menus.pointerSettle > 0;
    if (settling) {
        --menus.pointerSettle;
    }
    if ((!moved || settling) && !click) {
        return 0;
    }
    MenuList list;
    MenuItems(menus.page, &list);
    for (int i = 0; i < list.count; ++i) {
        if (!MenuItemShown(i, list.count)) {
            continue;
        }
        float x, y, w, h;
        MenuItemBox(i, list.count, &x, &y, &w, &h);
        if (px >= x && px < x + w && py >= y && py < y + h && list.items[i].enabled) {
            if (menus.highlight != i) {
                menus.highlight = i;
                Sound(kMoveSample);
            }
            if (!click) {
                return 0;
            }
            // A click on an adjustable item's value steps it: left half down, right half up.
            if (list.items[i].adjustable) {
                return px < x + w * 0.75f ? MENU_IN_LEFT : MENU_IN_RIGHT;
            }
            return MENU_IN_SELECT;
        }
    }
    return 0;
}

constexpr uint8_t kEscapeKey = 0x1B;

// The controls page's capture: the first key or pad button pressed becomes the action's;
// Escape cancels.
void TakeCapture() {
    InputState& in = inputState;
    const int action = menus.captureAction;
    if (KeyWentDown(kEscapeKey)) {
        TakeKey(kEscapeKey);
        menus.captureAction = -1;
        std::snprintf(menus.message, sizeof menus.message, "Cancelled");
        return;
    }
    for (int key = 1; key < 256; ++key) {
        if (!KeyWentDown(static_cast<uint8_t>(key)) || KeyName(static_cast<uint8_t>(key))[0] == '\0') {
            continue;
        }
        TakeKey(static_cast<uint8_t>(key));
        const int other = BindKey(&bindings, action, static_cast<uint8_t>(key));
        menus.captureAction = -1;
        if (other >= 0) {
            std::snprintf(menus.message, sizeof menus.message, "%s was bound to %s: swapped",
                          KeyName(static_cast<uint8_t>(key)), ActionLabel(other));
        } else {
            std::snprintf(menus.message, sizeof menus.message, "%s: %s", ActionLabel(action),
                          KeyName(static_cast<uint8_t>(key)));
        }
        return;
    }
    for (int button = 0; button < 16; ++button) {
        if ((in.padPressed & (1u << button)) == 0) {
            continue;
        }
        in.padPressed &= ~(1u << button);
        const int other = BindPadButton(&bindings, action, static_cast<int8_t>(button));
        menus.captureAction = -1;
        std::snprintf(menus.message, sizeof menus.message, other >= 0 ? "%s was bound to %s: swapped" : "%s: %s",
                      other >= 0 ? PadButtonName(button) : ActionLabel(action),
                      other >= 0 ? ActionLabel(other) : PadButtonName(button));
        return;
    }
}

}  // namespace

bool MenusBeforeTick(TickInput* input) {
    if (menus.resumePause != 0) {
        // Resume: the pause press the rules take to leave the orbit, as a demo records it.
        menus.resumePause = 0;
        *input = LiveTickInput();
        input->held |= TICK_KEY_PAUSE;
        input->pressed |= TICK_KEY_PAUSE;
        return false;
    }
    if (!MenuOpen()) {
        return true;
    }
    if (menus.page == MENU_RUN_OVER && TakeRunOverRetry()) {
        *input = TickInput();
        return false;
    }
    if (console.open != 0) {
        // The keys are the console's while it is open (its arrows, Escape): not the menu's.
    } else if (menus.captureAction >= 0) {
        TakeCapture();
    } else {
        const uint8_t keys = TakeMenuActions();
        const uint8_t mouse = TakeMouse();
        ApplyMenuInput(keys | mouse);
    }
    // While a menu is open the keys are the menu's: the state ticks with nothing held, and
    // every press seen so far is spent.
    *input = TickInput();
    for (uint8_t& p : inputState.pressed) {
        p = 0;
    }
    inputState.padPressed = 0;
    return false;
}

void MenusAfterTick(const GameState& g, bool demoPlaying) {
    for (int key = 0; key < 256; ++key) {
        menus.keysSeen[key] = inputState.keys[key];
    }
    if (g.levelStarts != menus.levelStarts) {
        menus.levelStarts = g.levelStarts;
        menus.startLives = g.lives;
        menus.startScore = g.score;
    }
    const uint8_t orbit = g.gameState == GAME_PLAY ? g.orbitMode : 0;
    if (orbit != 0 && menus.sawOrbit == 0 && !demoPlaying && !MenuOpen()) {
        OpenMenu(MENU_PAUSE);
    }
    if (orbit == 0 && menus.page == MENU_PAUSE) {
        CloseMenus();  // the pause key again, from the rules' side
    }
    FollowTimeAttackRun();
    if (g.gameState == GAME_PLAY && orbit == 0 && !MenuOpen()) {
        ShowPointer(false);
    }
    menus.sawOrbit = orbit;
    PackMenusAfterTick(g);
}

void StartGameAt(GameState& g, uint32_t level) {
    LeaveTitle();
    g.lives = 3;
    g.score = 0;
    g.levelNumber = level < 1 ? 1 : level;
    g.highScoreAtGameStart = g.highScore;
    ApplyAssistsTo(g);
    if (g.hooks != nullptr && g.hooks->showLoading != nullptr) {
        g.hooks->showLoading(0.0f);
    }
    StartLevel(g);
}

namespace {

// The levels the data holds and their names, found once (level files from 1 on).
struct LevelTable {
    bool counted = false;
    uint32_t count = 0;
    char names[kProgressLevels][kLocationNameBytes] = {};
};
LevelTable levelTable;

// The location's name from its header ("HLOC", u32 size, u16 length, the name).
void ReadLevelName(const uint8_t* bytes, uint32_t size, char (&name)[kLocationNameBytes]) {
    name[0] = '\0';
    if (bytes == nullptr || size < 10 || std::memcmp(bytes, "HLOC", 4) != 0) {
        return;
    }
    const uint32_t length = static_cast<uint32_t>(bytes[8]) | (static_cast<uint32_t>(bytes[9]) << 8);
    if (length >= kLocationNameBytes || 10 + length > size) {
        return;
    }
    std::memcpy(name, bytes + 10, length);
    name[length] = '\0';
}

void CountLevels() {
    if (levelTable.counted) {
        return;
    }
    levelTable.counted = true;
    for (uint32_t level = 1; level <= kProgressLevels; ++level) {
        char file[32];
        std::snprintf(file, sizeof file, "levels\\%02u.hlc", level);
        const uint8_t* bytes = packageSystem.ReadFile(file);
        if (bytes == nullptr) {
            break;
        }
        ReadLevelName(bytes, packageSystem.size, levelTable.names[level - 1]);
        levelTable.count = level;
    }
}

}  // namespace

uint32_t LevelCount() {
    CountLevels();
    return levelTable.count;
}

const char* LevelName(uint32_t level) {
    CountLevels();
    return level >= 1 && level <= levelTable.count ? levelTable.names[level - 1] : "";
}

void ForgetLevels() {
    levelTable = LevelTable();
}
