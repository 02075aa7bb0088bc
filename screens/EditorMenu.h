// SPDX-License-Identifier: GPL-3.0-or-later
// The main menu's "Level editor" page: a new level, a copy of any level reached so far (left
// and right pick which), and every custom level with whether it is proved and whether an
// autosave waits for it. Picking runs the editor's own console command (EDIT, EDIT_RECOVER),
// so the menu and the console open levels the same way.
#pragma once

struct MenuList;

void EditorMenuItems(MenuList* list);
void EditorMenuPick(int id);
void EditorMenuAdjust(int id, int step);

// The level select's "Custom levels" page: every custom level with whether it is proved;
// picking one opens it in the editor and plays it from its start (Esc there is the editor).
void CustomLevelsItems(MenuList* list);
void CustomLevelsPick(int id);
// Whether the level select offers that page (some custom level exists).
bool CustomLevelsExist();
