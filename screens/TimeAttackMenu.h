// SPDX-License-Identifier: GPL-3.0-or-later
// The menu pages of time attack: the list of the unlocked levels with each one's best time
// (picking one starts a run of it), and the page a run over or finished offers (Retry, Back to
// the list). The menus (screens/Menus.cpp) hold them as pages; these are their items and what
// picking does, and the glue that opens the run's page when a run ends.
#pragma once

#include <cstdint>

struct MenuList;

// The list: the unlocked levels (the furthest reached and those before it) and Back.
void TimeAttackMenuItems(MenuList* list);
void TimeAttackMenuPick(int id);
void TimeAttackMenuAdjust(int id, int step);

// A run over or finished: Retry and Back.
void RunOverMenuItems(MenuList* list);
void RunOverMenuPick(int id);
// Back from the run's page: time attack ends and the list opens at the level raced.
void RunOverMenuBack();
// The retry key on the run's page (it is no menu action): true when it retried.
bool TakeRunOverRetry();
// After every live tick: opens the run's page when a run is over or finished, and closes it
// when the run goes on (a retry from the console) or time attack ended.
void FollowTimeAttackRun();

// A new time-attack record: the level's best time in the progress file.
void NoteTimeAttackRecord(uint32_t level, uint32_t ticks);
