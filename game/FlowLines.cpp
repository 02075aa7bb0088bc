// SPDX-License-Identifier: GPL-3.0-or-later
// The flow lines, one function each.
#include "game/FlowLines.h"

#include "base/Console.h"
#include "game/GameState.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The words are indexed by the enum's value, so they must keep the order of LifeLostCause; a value
// above LIFE_LOST_AIR gives "unknown" instead of reading past the array.
const char* CauseWord(LifeLostCause cause) {
    static const char* const kWords[] = {"enemy", "spikes", "fall", "air"};
    return cause <= LIFE_LOST_AIR ? kWords[cause] : "unknown";
}

void Line(GameState& g, const char* format, ...) __attribute__((format(printf, 2, 3)));

void Line(GameState& g, const char* format, ...) {
    GameEvent* e = g.events.Add(EVENT_FLOW_LINE);
    // With no event to fill, the line is dropped and the caller is not told.
    if (e == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vsnprintf(e->text, sizeof e->text, format, args);
    va_end(args);
}

}  // namespace

void PrintLevelStarted(GameState& g, uint32_t level, const char* locationName) {
    Line(g, "Level %u: %s", level, locationName != nullptr ? locationName : "");
}

void PrintLifeLost(GameState& g, LifeLostCause cause, int32_t livesLeft) {
    // Set apart from the event, so the outcome holds even when the line is dropped. When the last
    // life goes, livesLeft is 0 and StartLevel then calls PrintGameOver, which overwrites this
    // value.
    g.lastFlowOutcome = FLOW_OUTCOME_LIFE_LOST;
    Line(g, "Life lost (%s), %d left", CauseWord(cause), livesLeft);
}

void PrintLevelCompleted(GameState& g, uint32_t level, uint32_t score) {
    g.lastFlowOutcome = FLOW_OUTCOME_COMPLETED;
    Line(g, "Level %u completed, score %u", level, score);
}

void PrintGameOver(GameState& g, uint32_t score) {
    g.lastFlowOutcome = FLOW_OUTCOME_GAME_OVER;
    Line(g, "Game over, score %u", score);
}

void PrintAllLevelsDone(GameState& g, uint32_t score) {
    // The outcome is left alone: reached from a completed level, it still reads
    // FLOW_OUTCOME_COMPLETED.
    Line(g, "All levels done, score %u", score);
}

void PrintWorldComplete(GameState& g, uint32_t world, uint32_t score) {
    Line(g, "World %u complete, score %u", world, score);
}

void PrintNewHighScore(GameState& g, uint32_t highScore) {
    Line(g, "New high score: %u", highScore);
}

void PrintFlowLines(const GameState& g) {
    for (int i = 0; i < g.events.count; ++i) {
        // Other kinds of event share the list and are passed over; nothing is removed, so a second
        // call on the same events prints the lines again.
        if (g.events.list[i].kind == EVENT_FLOW_LINE) {
            console.Print(g.events.list[i].text);
        }
    }
}

void PrintLevelUnplayable(GameState& g, uint32_t level, const char* file, const char* why) {
    Line(g, "Level %u cannot be played: %s %s", level, file, why);
}
