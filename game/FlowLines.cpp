// SPDX-License-Identifier: GPL-3.0-or-later
// The flow lines, one function each.
#include "game/FlowLines.h"

#include "base/Console.h"

uint8_t lastFlowOutcome = FLOW_OUTCOME_NONE;

namespace {

const char* CauseWord(LifeLostCause cause) {
    static const char* const kWords[] = {"enemy", "spikes", "fall", "air"};
    return cause <= LIFE_LOST_AIR ? kWords[cause] : "unknown";
}

}  // namespace

void PrintLevelStarted(uint32_t level, const char* locationName) {
    console.Printf("Level %u: %s", level, locationName != nullptr ? locationName : "");
}

void PrintLifeLost(LifeLostCause cause, int32_t livesLeft) {
    lastFlowOutcome = FLOW_OUTCOME_LIFE_LOST;
    console.Printf("Life lost (%s), %d left", CauseWord(cause), livesLeft);
}

void PrintLevelCompleted(uint32_t level, uint32_t score) {
    lastFlowOutcome = FLOW_OUTCOME_COMPLETED;
    console.Printf("Level %u completed, score %u", level, score);
}

void PrintGameOver(uint32_t score) {
    lastFlowOutcome = FLOW_OUTCOME_GAME_OVER;
    console.Printf("Game over, score %u", score);
}

void PrintAllLevelsDone(uint32_t score) {
    console.Printf("All levels done, score %u", score);
}

void PrintNewHighScore(uint32_t highScore) {
    console.Printf("New high score: %u", highScore);
}

void PrintLevelUnplayable(uint32_t level, const char* file, const char* why) {
    console.Printf("Level %u cannot be played: %s %s", level, file, why);
}
