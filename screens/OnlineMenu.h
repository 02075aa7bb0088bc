// SPDX-License-Identifier: GPL-3.0-or-later
// The menu pages of the leaderboard: Settings > Online (the board's address, the player's
// name, the board's top ten) and the top ten of a level with a run to race on each line.
// Their records are entries of the menus' page table (screens/Menus.cpp).
#pragma once

#include <cstdint>

struct MenuList;

void OnlineItems(MenuList* list);
void OnlinePick(int id);

void BoardItems(MenuList* list);
void BoardPick(int id);
void BoardAdjust(int id, int step);
// Opens the board's page at a level, asking the board for its top ten; its Back leads to the
// page it was opened from (Settings > Online, or the time attack list).
void OpenBoardPage(uint32_t level, uint8_t backPage);
void BoardPageBack();
