// SPDX-License-Identifier: GPL-3.0-or-later
// The "Level editor" page of the main menu.
#include "screens/EditorMenu.h"

#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "game/CustomLevels.h"
#include "screens/Menus.h"
#include "screens/Progress.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds two menu pages that list custom levels and turns a picked row into console commands.
// Action rows have fixed ids, while a level's id is its place in the name list, offset by
// EDITOR_CUSTOM on the editor page. The list is not kept between building a page and picking from
// it: the pick handlers fetch the names again and check the index against the fresh list. The only
// state held between calls is copyLevel, which the adjust handler moves and the copy row shows and
// opens.
enum EditorMenuItem : int {
    EDITOR_NEW = 1,
    EDITOR_COPY = 2,
    EDITOR_BACK = 3,
    EDITOR_EXPORT = 4,    // the proved custom levels made into one pack
    EDITOR_CUSTOM = 100,  // + the custom level's place in the list
};

// Four places are held back for the new, copy, export and back rows, so a long list of levels
// cannot crowd them out.
constexpr int kCustomShown = kMaxMenuItems - 4;

uint32_t copyLevel = 1;  // the level the copy row names

// Progress below 1 counts as level 1, and progress beyond the last level is cut to the level
// count: 30 reached with 24 levels gives 24.
uint32_t LevelsOpen() {
    const uint32_t furthest = progress.furthestLevel < 1 ? 1 : progress.furthestLevel;
    const uint32_t count = LevelCount();
    return count < furthest ? count : furthest;
}

// A name for a new level not taken yet: level1, level2, ...
std::string FreshName(const std::vector<std::string>& taken) {
    // Tries new1, new2 and upwards and returns the first name absent from the list, so gaps are
    // filled: with new1 and new3 taken the result is new2.
    for (int n = 1;; ++n) {
        const std::string name = "new" + std::to_string(n);
        bool used = false;
        for (const std::string& t : taken) {
            used = used || t == name;
        }
        if (!used) {
            return name;
        }
    }
}

void Run(const std::string& line) {
    RunCommand(line.c_str());
}

}  // namespace

void EditorMenuItems(MenuList* list) {
    AddMenuItem(list, EDITOR_NEW, "New level", "", false);
    const uint32_t open = LevelsOpen();
    // Brought back into range at each build, because the number of open levels can differ from
    // when the row was last adjusted.
    copyLevel = copyLevel < 1 ? 1 : (copyLevel > open ? open : copyLevel);
    char value[kMenuTextBytes];
    std::snprintf(value, sizeof value, "level %u", copyLevel);
    AddMenuItem(list, EDITOR_COPY, "Copy of", value, true);
    const std::vector<std::string> names = CustomLevelNames();
    for (size_t i = 0; i < names.size() && static_cast<int>(i) < kCustomShown; ++i) {
        const char* name = names[i].c_str();
        // A waiting autosave takes precedence over the proved state in the label, matching the
        // pick, which then recovers it.
        AddMenuItem(list, EDITOR_CUSTOM + static_cast<int>(i), name,
                CustomLevelHasAutosave(name) ? "autosave" : (CustomLevelProved(name) ? "proved" : "unproved"), false);
    }
    // Counts over the whole list, not just the rows shown, since the export also takes in levels
    // that did not fit on the page.
    size_t proved = 0;
    for (const std::string& name : names) {
        proved += CustomLevelProved(name.c_str()) ? 1 : 0;
    }
    if (proved > 0) {
        AddMenuItem(list, EDITOR_EXPORT, "Export proved levels as a pack", "packs/incoming", false);
    }
    AddMenuItem(list, EDITOR_BACK, "Back", "", false);
}

void EditorMenuPick(int id) {
    if (id == EDITOR_BACK) {
        OpenMenu(MENU_MAIN);
        return;
    }
    if (id == EDITOR_NEW) {
        CloseMenus();
        Run("EDIT " + FreshName(CustomLevelNames()));
    } else if (id == EDITOR_COPY) {
        CloseMenus();
        Run("EDIT " + std::to_string(copyLevel));
    } else if (id == EDITOR_EXPORT) {
        // Every proved level, in name order, as the pack "my-levels"; the console's line (made,
        // or why not) shows under the page.
        std::string line = "PACK_EXPORT my-levels";
        for (const std::string& name : CustomLevelNames()) {
            if (CustomLevelProved(name.c_str())) {
                line += " " + name;
            }
        }
        Run(line);
        std::snprintf(menus.message, sizeof menus.message, "%.*s", static_cast<int>(sizeof menus.message - 1),
                      console.log[0]);
    } else if (id >= EDITOR_CUSTOM) {
        const std::vector<std::string> names = CustomLevelNames();
        // The index is checked against the fresh list, so a row whose place no longer exists does
        // nothing and leaves the menu open.
        const size_t at = static_cast<size_t>(id - EDITOR_CUSTOM);
        if (at < names.size()) {
            CloseMenus();
            Run((CustomLevelHasAutosave(names[at].c_str()) ? "EDIT_RECOVER " : "EDIT ") + names[at]);
        }
    }
}

void EditorMenuAdjust(int id, int step) {
    if (id != EDITOR_COPY) {
        return;
    }
    const uint32_t open = LevelsOpen();
    // Widened to a signed type so that stepping below 1 stays negative or zero instead of wrapping
    // to a huge number. With 12 levels open, 12 stepped up gives 13 and returns to 1, and 1
    // stepped down gives 0 and goes to 12.
    const int64_t next = static_cast<int64_t>(copyLevel) + step;
    copyLevel = next < 1 ? open : (next > open ? 1 : static_cast<uint32_t>(next));
}

namespace {
// Level ids on this page start at 0 with no offset, so Back takes a number well above them.
constexpr int kCustomBack = 1000;
}  // namespace

bool CustomLevelsExist() {
    return !CustomLevelNames().empty();
}

void CustomLevelsItems(MenuList* list) {
    const std::vector<std::string> names = CustomLevelNames();
    // One place is kept for the Back row.
    for (size_t i = 0; i < names.size() && static_cast<int>(i) < kMaxMenuItems - 1; ++i) {
        AddMenuItem(list, static_cast<int>(i), names[i].c_str(), CustomLevelProved(names[i].c_str()) ? "proved" : "unproved",
                false);
    }
    AddMenuItem(list, kCustomBack, "Back", "", false);
}

void CustomLevelsPick(int id) {
    if (id == kCustomBack) {
        OpenMenu(MENU_LEVELS);
        return;
    }
    const std::vector<std::string> names = CustomLevelNames();
    // The sign is tested first, because a negative id cast to size_t would become a huge index.
    if (id < 0 || static_cast<size_t>(id) >= names.size()) {
        return;
    }
    CloseMenus();
    // The order matters: EDIT_PLAY names no level, so it relies on the EDIT before it having
    // opened one.
    Run("EDIT " + names[static_cast<size_t>(id)]);
    Run("EDIT_PLAY");
}
