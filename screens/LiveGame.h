// SPDX-License-Identifier: GPL-3.0-or-later
// The live game: the one game state the player plays, its demo session's place in the main
// loop, and what the live game shows and plays beside the rules: the HUD panels built from the
// state, the player's light, and the state's events turned into sound, music, console lines
// and lightmap uploads. Other simulations (ghosts, verifiers) are states of their own and go
// through none of this.
#pragma once

#include "base/TextPanel.h"
#include "game/GameHooks.h"
#include "game/GameState.h"
#include "world/Model.h"

extern GameState liveGame;
// The live game's hooks (the loading screen, the texture cache, the loop's due ticks),
// installed at start-up.
extern GameHooks gameHooks;

// HUD panels, built from the live game's state by RefreshHudPanels.
extern TextPanel levelNamePanel;  // the location's name
extern TextPanel scorePanel;      // label 0 the high score, label 1 the score
extern TextPanel completedPanel;  // "Completed!"

// "light.hmd": drawn with the player, in the player's key frames.
extern Model playerLight;

// Once at start-up: the ten samples, the HUD panels' labels, the player light, an empty actor
// table; the live game reads through the package system with the screens' hooks.
void LoadLiveGameAssets();
// Deletes every actor (shutdown).
void ReleaseLiveGame();

// The view's camera (and field of view) moved to where the live game's rules last placed
// theirs, once per placement: between placements the developer's mouse drag may move it.
void FollowStateCamera();

// The live game's events since the last call, played (sounds, music, console lines, lightmap
// uploads, the title's texture set) and cleared.
void PlayLiveGameEvents();

// The score panel's labels from the state ("High-score:00000", "Score:00000" at a level's start,
// "score:" once points have come in), and the name panel from the location shown.
void ShowScoreLabels(bool levelStart);
void ShowLocationName(const char* name);
// The HIGHSCORE command's share: label 0 of the score panel shows the high score.
void ShowHighScoreLabel();

// The live game's tick input from the platform's key flags and the pad, and after the tick the
// flags of the keys it took cleared (so a key that acts once per press acts again only when
// pressed again or repeated by the keyboard) when the input was the player's (tookLiveKeys),
// and the presses since the last tick forgotten in any case.
TickInput LiveTickInput();
void ClearTakenKeys(const GameState& g, bool tookLiveKeys = true);
