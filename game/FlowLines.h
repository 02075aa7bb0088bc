// SPDX-License-Identifier: GPL-3.0-or-later
// The console lines the game prints at each turn of its flow. They are short and their form
// stays fixed, because tools and tests follow the game by reading them (every console line
// also goes to standard output):
//
//   Level 2: <location name>        a level starts, or starts again after a lost life
//   Life lost (spikes), 2 left      the cause is enemy, spikes, fall or air
//   Level 1 completed, score 1250   the air count-down has ended
//   Game over, score 1250
//   All levels done, score 1250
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

// The last turn of the flow that ends an attempt at a level (a life lost, the level completed,
// the game over), kept by the print functions for whoever follows a play (the demo player).
enum FlowOutcome : uint8_t {
    FLOW_OUTCOME_NONE = 0,
    FLOW_OUTCOME_COMPLETED = 1,
    FLOW_OUTCOME_LIFE_LOST = 2,
    FLOW_OUTCOME_GAME_OVER = 3,
};
extern uint8_t lastFlowOutcome;

void PrintLevelStarted(uint32_t level, const char* locationName);
void PrintLifeLost(LifeLostCause cause, int32_t livesLeft);
void PrintLevelCompleted(uint32_t level, uint32_t score);
void PrintGameOver(uint32_t score);
void PrintAllLevelsDone(uint32_t score);
void PrintNewHighScore(uint32_t highScore);
// The level's file is there but cannot be used; why says so ("is larger than ... bytes").
void PrintLevelUnplayable(uint32_t level, const char* file, const char* why);
