// SPDX-License-Identifier: GPL-3.0-or-later
// The game's state machine: the three states the main loop dispatches once per tick (title,
// play, end sequence), the level sequence, lives and game over, score and high score, the air
// and its count-down, the pause with the orbit camera, the debug keys and the end sequence.
// Drawing is the screens' (screens/), which pick the frame function by gameState.
#pragma once

#include "game/FlowLines.h"

#include <cstdint>

// Called once at start-up: the ten samples, the HUD panels' labels, an empty actor table.
void LoadGameAssets();
// Called once at start-up after LoadGameAssets: endSceneFile = "levels\end.hlc".
void GameInit();
// Deletes every actor (shutdown).
void ReleaseActors();

// A new game from the title: 3 lives, level 1, score 0, then StartLevel.
void NewGame();
// (Re)starts the current level, or enters the end sequence (won or lost).
void StartLevel();
void EnterEndSequence();

// The ticks of states 1 and 2. A tick depends only on the game's state, the loaded level and
// the input key flags, never on the wall clock: the same input always gives the same game.
void PlayTick();
void EndSequenceTick();

// Sample 6 at the player, one life less (printed with its cause), StartLevel. The caller
// ends its tick.
void LoseLife(LifeLostCause cause);
// Adds points, raises the high score, and rewrites the score panel (lower-case "score").
void AwardScore(uint32_t points);
// The HIGHSCORE command's share: label 0 of the score panel shows highScore.
void ShowHighScoreLabel();
