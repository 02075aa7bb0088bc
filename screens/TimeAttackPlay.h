// SPDX-License-Identifier: GPL-3.0-or-later
// Time attack in the live game: the one run the window plays (game/TimeAttack.h), its keys
// (R retries, Escape goes back once a run is over or finished), its place round the live tick,
// its HUD (the timer in the level band, each split against the raced run for two seconds, the
// finish with "New record", the run over with its choices) and the ghost's hero drawn
// translucent in its own tint, with a marker at the screen's edge while it is out of view.
#pragma once

#include "game/Demo.h"
#include "game/GameState.h"
#include "game/TimeAttack.h"

#include <cstdint>

extern TimeAttack timeAttack;

// A run of the level, racing its record's ghost (the ghost setting on): what the menus call.
// Any demo or recording under way is stopped first. False (with a console line) when the level
// cannot be loaded.
bool StartTimeAttack(uint32_t level);
// A run of the demo's level racing the demo itself (a friend's run, any demo file).
bool StartGhostRace(const Demo& demo, const char* name);
// The run again from the start (the R key); back leaves time attack for the title.
void RetryLiveTimeAttack();
void LeaveLiveTimeAttack();
// An assist (set by whoever offers them) is on: runs made with it set no record.
void SetTimeAttackAssisted(bool assisted);

// The keys the player may rebind: retry (R), back (Escape) and, after a new record with a
// board set, submit (S), as virtual-key codes.
// Escape leaves a run held still; retry (R) and submit (S) are the bindings' ACTION_RETRY and
// ACTION_SUBMIT (the Controls page), whose default keys these name.
struct TimeAttackKeys {
    uint8_t retry = 0x52;
    uint8_t back = 0x1B;
    uint8_t submit = 0x53;
};
extern TimeAttackKeys timeAttackKeys;

// Round the live tick (screens/GameScreens.cpp): before, the keys of time attack and the
// run's share of the input; whether the tick is held; after, the run's share.
void LiveTimeAttackBeforeTick(TickInput* input, bool demoActive);
bool LiveTimeAttackHoldsTick();
void LiveTimeAttackAfterTick();
// The state's flash as the frame shows it: while a run holds still (over or finished) no tick
// fades it, so it fades by the ticks held, as the ticks would have.
constexpr float kHeldFadeStep = 0.1f;
float LiveTimeAttackFade(float alpha);

// In the world pass of the play frame: the ghost's hero. On the 2D layer after the HUD: the
// timer, the split, the finish or the run over, and the ghost's marker.
void DrawGhostHero();
void DrawTimeAttackHud();
