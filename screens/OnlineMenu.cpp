// SPDX-License-Identifier: GPL-3.0-or-later
// The Online settings page and the board's page of a level. Settings are typed in the console
// (the page opens it with the command begun), so config.hbt, the console and the page agree.
#include "screens/OnlineMenu.h"

#include "base/Console.h"
#include "game/TimeAttack.h"
#include "screens/Menus.h"
#include "screens/OnlineBoard.h"
#include "screens/Progress.h"
#include "screens/TimeAttackPlay.h"

#include <cstdio>
#include <string>

namespace {

// Fills and serves two menu pages: the Online settings and the top list of one level. The Items
// functions build the rows from onlineBoard, and the Pick and Adjust functions act on the id of
// the chosen row. The only state kept here is the level on show and the page Back leads to.
// Opening the board page, changing its level or picking Refresh asks for a new list through
// FetchBoardTop, and the rows appear once onlineBoard holds the list of that level.
enum OnlineItem : int { ONLINE_ADDRESS = 1, ONLINE_PLAYER, ONLINE_TOP, ONLINE_BACK };
// Rows of runs use their rank, 1 to 10, as id, so the fixed rows start at 100 to stay clear of
// them.
constexpr int kBoardLevel = 100;
constexpr int kBoardStatus = 101;
constexpr int kBoardRefresh = 102;
constexpr int kBoardBack = 103;

void AddItem(MenuList* list, int id, const std::string& label, const std::string& value = "",
             bool adjustable = false, bool enabled = true) {
    AddMenuItem(list, id, label.c_str(), value.c_str(), adjustable, enabled);
}

// The console opened with the command begun: the player types the value and Enter.
void BeginCommand(const char* command, const std::string& current) {
    // A value too long for the input line is cut to fit it.
    std::snprintf(console.inputLine, sizeof console.inputLine, "%s %s", command, current.c_str());
    console.open = 1;
}

// Levels count from 1, and OpenBoardPage and BoardAdjust keep this at 1 or more.
uint32_t boardLevel = 1;
uint8_t boardBackPage = MENU_ONLINE;

}  // namespace

void OnlineItems(MenuList* list) {
    AddItem(list, ONLINE_ADDRESS, "Address", onlineBoard.address.empty() ? "off" : onlineBoard.address);
    AddItem(list, ONLINE_PLAYER, "Player name", onlineBoard.player.empty() ? "not set" : onlineBoard.player);
    // Without an address there is no board to ask, so the row is shown but disabled.
    AddItem(list, ONLINE_TOP, "Board top 10", "", false, !onlineBoard.address.empty());
    AddItem(list, ONLINE_BACK, "Back");
}

void OnlinePick(int id) {
    switch (id) {
    case ONLINE_ADDRESS:
        BeginCommand("BOARD_ADDRESS", onlineBoard.address.empty() ? "http://" : onlineBoard.address);
        std::snprintf(menus.message, sizeof menus.message, "Type http://host:port (or off) and Enter");
        break;
    case ONLINE_PLAYER:
        BeginCommand("BOARD_PLAYER", onlineBoard.player);
        std::snprintf(menus.message, sizeof menus.message, "Letters, digits, '-', '_' and '.', up to 32");
        break;
    case ONLINE_TOP:
        // Opens at the time attack's level if there is one, else at the furthest level reached,
        // else at 1: no time attack and a furthest level of 7 opens level 7.
        OpenBoardPage(timeAttack.level != 0 ? timeAttack.level : (progress.furthestLevel >= 1 ? progress.furthestLevel : 1),
                      MENU_ONLINE);
        break;
    default:
        OpenMenu(MENU_SETTINGS);
        break;
    }
}

void OpenBoardPage(uint32_t level, uint8_t backPage) {
    boardLevel = level >= 1 ? level : 1;
    boardBackPage = backPage;
    OpenMenu(MENU_BOARD);
    // The result is not needed: a request that could not be made has already said why on the
    // console, and the page opens either way.
    FetchBoardTop(boardLevel);
}

void BoardItems(MenuList* list) {
    const char* name = LevelName(boardLevel);
    char level[kMenuTextBytes];
    std::snprintf(level, sizeof level, "%u %s", boardLevel, name);
    AddItem(list, kBoardLevel, "Level", level, true);
    // Runs are listed only if they belong to the level on show; with the list of level 3 held and
    // the page at level 4, no run can be picked by mistake.
    if (onlineBoard.topState == TOP_READY && onlineBoard.topLevel == boardLevel) {
        for (const BoardTopEntry& entry : onlineBoard.top) {
            AddItem(list, entry.rank, std::to_string(entry.rank) + ". " + entry.player, entry.time + "  Race");
        }
    }
    std::string status = onlineBoard.topText;
    // While a run is being fetched raceText is only its player's name, so a fixed text stands in
    // for it. With racing at 0, a text left there is the reason a race failed, and it goes before
    // the list's own status.
    if (onlineBoard.racing != 0) {
        status = "fetching the run...";
    } else if (!onlineBoard.raceText.empty()) {
        status = onlineBoard.raceText;
    }
    if (!status.empty()) {
        AddItem(list, kBoardStatus, status, "", false, false);
    }
    AddItem(list, kBoardRefresh, "Refresh");
    AddItem(list, kBoardBack, "Back");
}

void BoardAdjust(int id, int step) {
    if (id != kBoardLevel) {
        return;
    }
    const uint32_t count = LevelCount() >= 1 ? LevelCount() : 1;
    // Signed, so that a step down from level 1 gives 0 instead of a huge number. The ends wrap:
    // with 12 levels, 12 + 1 becomes 1 and 1 - 1 becomes 12.
    int next = static_cast<int>(boardLevel) + step;
    next = next < 1 ? static_cast<int>(count) : (next > static_cast<int>(count) ? 1 : next);
    boardLevel = static_cast<uint32_t>(next);
    FetchBoardTop(boardLevel);
}

void BoardPick(int id) {
    if (id == kBoardBack) {
        BoardPageBack();
    } else if (id == kBoardRefresh) {
        FetchBoardTop(boardLevel);
    } else if (id == kBoardLevel) {
        BoardAdjust(id, 1);
    } else if (id >= 1 && id <= kBoardTopCount) {
        // Row 1 is index 0. The menus close only when the request was queued; otherwise the page
        // stays open for another choice.
        if (RaceBoardEntry(static_cast<size_t>(id - 1))) {
            CloseMenus();  // the race starts when the run comes
        }
    }
}

void BoardPageBack() {
    OpenMenu(boardBackPage);
}
