// SPDX-License-Identifier: GPL-3.0-or-later
// The game's state machine over a GameState: the three states the main loop dispatches once
// per tick (title, play, end sequence), the level sequence, lives and game over, score and
// high score, the air and its count-down, the pause with the orbit camera, the debug keys and
// the end sequence. Drawing is the screens' (screens/), which pick the frame by gameState.
#pragma once

#include "game/FlowLines.h"
#include "game/GameState.h"

#include <cstdint>

// A new game from the title: 3 lives, level 1, score 0, then StartLevel.
void NewGame(GameState& g);
// (Re)starts the current level, or enters the end sequence (won or lost).
void StartLevel(GameState& g);
void EnterEndSequence(GameState& g);
// Loads the level file again and starts it, whatever level is loaded: the named reload a demo
// and a restart use (the lives and score stay as they are).
void ReloadLevel(GameState& g);

// Leaves a game under way for the title at once (its actors deleted, the high score back to
// what it was when the game began, so a game cut short sets no record).
void ReturnToTitle(GameState& g);

// The ticks of states 1 and 2: functions of the state, the level it plays in and the input,
// never of the wall clock, so the same input always gives the same game.
void PlayTick(GameState& g, const TickInput& input);
void EndSequenceTick(GameState& g, const TickInput& input);

// Sample 6 at the player, one life less (with its flow line), StartLevel. The caller ends its
// tick.
void LoseLife(GameState& g, LifeLostCause cause);
// Adds points and raises the high score with the score.
void AwardScore(GameState& g, uint32_t points);
