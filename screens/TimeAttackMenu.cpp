// SPDX-License-Identifier: GPL-3.0-or-later
// The time-attack pages of the menus and the glue round a run's end.
#include "screens/TimeAttackMenu.h"

#include "base/CommandRegistry.h"
#include "game/RunTiming.h"
#include "platform/Bindings.h"
#include "platform/Input.h"
#include "screens/Menus.h"
#include "screens/OnlineBoard.h"
#include "screens/OnlineMenu.h"
#include "screens/Progress.h"
#include "screens/TimeAttackPlay.h"

#include <cstdio>

namespace {

// A level's row uses the level number as its id, so these ids must stay above every level number
// listed.
constexpr int kListBack = 1000;
constexpr int kListBoard = 1001;  // the board's top ten (only with a board set)
constexpr int kListGhost = 1002;  // race the record's ghost: on or off
enum RunOverItem : int { RUN_RETRY = 1, RUN_BACK };

// The highlight on the list's row of a level (after Back from a run).
void HighlightLevel(uint32_t level) {
    // The rows are rebuilt to find the level by its id; when it has no row, highlight and scroll
    // stay as they were.
    MenuList list;
    TimeAttackMenuItems(&list);
    for (int i = 0; i < list.count; ++i) {
        if (list.items[i].id == static_cast<int>(level)) {
            menus.highlight = i;
            // The rows shown follow the highlight.
            const int rows = MenuRowsShown(list.count);
            // Puts the highlighted row last in view: with 10 rows shown and i = 12, scroll becomes
            // 3 and rows 3 to 12 show.
            menus.scroll = i >= rows ? i - rows + 1 : 0;
        }
    }
}

}  // namespace

void TimeAttackMenuItems(MenuList* list) {
    const uint32_t count = LevelCount();
    // With no progress yet (0) level 1 is still offered.
    const uint32_t open = progress.furthestLevel < 1 ? 1 : progress.furthestLevel;
    // Three places are kept free for the ghost, board and Back rows added below.
    for (uint32_t level = 1; level <= count && level <= open && list->count < kMaxMenuItems - 3; ++level) {
        char label[kMenuTextBytes];
        const char* name = LevelName(level);
        if (name[0] != '\0') {
            std::snprintf(label, sizeof label, "%s", name);
        } else {
            std::snprintf(label, sizeof label, "Level %u", level);
        }
        const LevelRecord* r = LevelRecordOf(progress, level);
        // A level beyond the record table gives null and reads as "no time yet", like one whose
        // bestTicks is 0.
        const bool timed = r != nullptr && r->bestTicks > 0;
        AddMenuItem(list, static_cast<int>(level), label,
            timed ? FormatRunTime(r->bestTicks).c_str() : "no time yet");
    }
    AddMenuItem(list, kListGhost, "Ghost of the record", timeAttack.ghostShown != 0 ? "On" : "Off").adjustable = 1;
    if (!onlineBoard.address.empty()) {
        AddMenuItem(list, kListBoard, "Board top 10", "Race");
    }
    AddMenuItem(list, kListBack, "Back", "");
}

void TimeAttackMenuPick(int id) {
    if (id == kListBack) {
        OpenMenu(MENU_MAIN);
        return;
    }
    if (id == kListGhost) {
        TimeAttackMenuAdjust(id, 1);
        return;
    }
    if (id == kListBoard) {
        // The board of the level last raced (or the furthest reached); Left and Right there
        // choose another.
        const uint32_t level = timeAttack.level != 0 ? timeAttack.level
                                                     : (progress.furthestLevel >= 1 ? progress.furthestLevel : 1);
        OpenBoardPage(level, MENU_TIME_ATTACK);
        return;
    }
    // The menus close before the run starts. On failure the list is opened again first, then the
    // highlight and message are set on it.
    CloseMenus();
    if (!StartTimeAttack(static_cast<uint32_t>(id))) {
        OpenMenu(MENU_TIME_ATTACK);
        HighlightLevel(static_cast<uint32_t>(id));
        std::snprintf(menus.message, sizeof menus.message, "Level %d cannot be loaded", id);
    }
}

// The step is ignored: with two states, either direction flips the setting, and picking the row
// comes through here too.
void TimeAttackMenuAdjust(int id, int) {
    if (id == kListGhost) {
        RunCommand(timeAttack.ghostShown != 0 ? "GHOST 0" : "GHOST 1");
    }
}

void RunOverMenuItems(MenuList* list) {
    AddMenuItem(list, RUN_RETRY, "Retry", "");
    AddMenuItem(list, RUN_BACK, "Back", "");
}

void RunOverMenuPick(int id) {
    if (id == RUN_RETRY) {
        RetryLiveTimeAttack();
    } else {
        RunOverMenuBack();
    }
}

void RunOverMenuBack() {
    // Read before the run is stopped, so the highlight does not depend on what stopping leaves in
    // timeAttack.
    const uint32_t level = timeAttack.level;
    LeaveLiveTimeAttack();
    OpenMenu(MENU_TIME_ATTACK);
    HighlightLevel(level);
}

bool TakeRunOverRetry() {
    for (uint8_t key : bindings.actions[ACTION_RETRY].keys) {
        // A 0 is an empty binding slot. Pressed and held states are both cleared, since
        // TakeActionPress accepts either and the next live tick could otherwise retry again.
        if (key != 0 && (inputState.pressed[key] != 0 || inputState.keys[key] != 0)) {
            inputState.pressed[key] = 0;
            inputState.keys[key] = 0;
            RunOverMenuPick(RUN_RETRY);
            return true;
        }
    }
    return false;
}

void FollowTimeAttackRun() {
    const uint8_t phase = timeAttack.phase;
    const bool ended = phase == ATTACK_OVER || phase == ATTACK_FINISHED;
    // The phase is checked on every call, so if another menu is open when the run ends, the page
    // opens once that one has closed.
    if (ended && !MenuOpen()) {
        OpenMenu(MENU_RUN_OVER);
    } else if (!ended && menus.page == MENU_RUN_OVER) {
        CloseMenus();
    }
}

void NoteTimeAttackRecord(uint32_t level, uint32_t ticks) {
    LevelRecord* r = LevelRecordOf(progress, level);
    // A bestTicks of 0 accepts any time; otherwise only a faster one counts. Against 2811, a run
    // of 2811 keeps the old date and 2810 replaces it.
    if (r == nullptr || (r->bestTicks != 0 && r->bestTicks <= ticks)) {
        return;
    }
    r->bestTicks = ticks;
    TodaysDate(r->ticksDate);
    // Saved last, so the new time and its date go into the merge with the file together.
    SaveProgress();
}
