// SPDX-License-Identifier: GPL-3.0-or-later
// The console lines the game prints at each turn of its flow. They leave the tick as flow-line
// events (game/GameState.h); the live game prints them to the console, a second simulation
// drops them. They are short and their form stays fixed, because tools and tests follow the
// game by reading them (every console line also goes to standard output):
//
//   Level 2: <location name>        a level starts, or starts again after a lost life
//   Life lost (spikes), 2 left      the cause is enemy, spikes, fall or air
//   Level 1 completed, score 1250   the air count-down has ended
//   Game over, score 1250
//   All levels done, score 1250
//   World 1 complete, score 1250    after a world's last level, before the next world's first
//   New high score: 1250            at the end of a game that beat the high score
//   Level 3 cannot be played: levels\03.hlc is not a location the game can read
//                                   the level file is there but damaged: back to the title
#pragma once

#include <cstdint>

enum LifeLostCause : uint8_t {
    LIFE_LOST_ENEMY = 0,
    LIFE_LOST_SPIKES = 1,
    LIFE_LOST_FALL = 2,
    LIFE_LOST_AIR = 3,
};

struct GameState;

void PrintLevelStarted(GameState& g, uint32_t level, const char* locationName);
void PrintLifeLost(GameState& g, LifeLostCause cause, int32_t livesLeft);
void PrintLevelCompleted(GameState& g, uint32_t level, uint32_t score);
void PrintGameOver(GameState& g, uint32_t score);
void PrintAllLevelsDone(GameState& g, uint32_t score);
void PrintWorldComplete(GameState& g, uint32_t world, uint32_t score);
void PrintNewHighScore(GameState& g, uint32_t highScore);
// The level's file is there but cannot be used; why says so ("is larger than ... bytes").
void PrintLevelUnplayable(GameState& g, uint32_t level, const char* file, const char* why);

// The flow lines among the state's events, printed to the console in order.
void PrintFlowLines(const GameState& g);
