// SPDX-License-Identifier: GPL-3.0-or-later
// Timing a run from the state between ticks: keys counted in the actor table, the exit
// actor's opening counter, the level's (re)starts, the finish flag and the pause.
#include "game/RunTiming.h"

#include "game/Actor.h"
#include "game/DemoSession.h"
#include "game/GameFlow.h"
#include "game/GameState.h"

#include <cstdio>
#include <cstring>

namespace {

int CountKind(const GameState& g, const char* kind) {
    int count = 0;
    for (const auto& slot : g.actors.slots) {
        if (slot && std::strcmp(slot->kind, kind) == 0) {
            ++count;
        }
    }
    return count;
}

// The exit door's opening counter is set when the last key is taken and runs down as it rises.
uint8_t DoorOpening(const GameState& g) {
    for (const auto& slot : g.actors.slots) {
        if (slot && std::strcmp(slot->kind, "exit") == 0 && slot->target != 0) {
            return 1;
        }
    }
    return 0;
}

bool InTheLevel(const RunTiming& timing, const GameState& g) {
    return g.gameState == GAME_PLAY && g.levelNumber == timing.level;
}

}  // namespace

void RunTimingStart(RunTiming* timing, const GameState& g) {
    *timing = RunTiming{};
    timing->level = g.levelNumber;
    timing->levelStarts = g.levelStarts;
    timing->keysBefore = CountKind(g, "key");
    timing->doorOpening = DoorOpening(g);
}

int RunTimingAfterPlayTick(RunTiming* timing, const GameState& g) {
    if (timing->finishTick != 0 || !InTheLevel(*timing, g)) {
        return 0;
    }
    // The pause toggles at the tick's start, so a tick that ends paused did no play.
    if (g.orbitMode == 0) {
        ++timing->ticks;
    }
    const int keys = CountKind(g, "key");
    const uint8_t door = DoorOpening(g);
    const size_t before = timing->splits.size();
    if (g.levelStarts != timing->levelStarts || keys > timing->keysBefore) {
        // A lost life built the level again: this attempt's splits start afresh.
        timing->splits.clear();
        timing->levelStarts = g.levelStarts;
    } else {
        for (int k = keys; k < timing->keysBefore; ++k) {
            timing->splits.push_back(RunSplit{SPLIT_KEY, timing->ticks});
        }
        if (door != 0 && timing->doorOpening == 0) {
            timing->splits.push_back(RunSplit{SPLIT_DOOR, timing->ticks});
        }
    }
    timing->keysBefore = keys;
    timing->doorOpening = door;
    if (g.levelComplete != 0) {
        timing->finishTick = timing->ticks;
    }
    return timing->splits.size() > before ? static_cast<int>(timing->splits.size() - before) : 0;
}

void RunTimingAfterTick(RunTiming* timing, const DemoSession&, const GameState& g) {
    RunTimingAfterPlayTick(timing, g);
}

namespace {

struct TimedPlay {
    RunTiming* timing;
    bool (*keepGoing)(void* context);
    void* context;
};

bool TimeTick(const DemoSession& s, const GameState& g, void* context) {
    const TimedPlay* play = static_cast<const TimedPlay*>(context);
    RunTimingAfterTick(play->timing, s, g);
    // Asked only while the demo plays on: a run that ended on this tick is judged by its end.
    return play->keepGoing == nullptr || s.mode != DEMO_PLAYING || play->keepGoing(play->context);
}

}  // namespace

void PlayDemoTimed(RunTiming* timing, DemoSession& s, GameState& g, bool (*keepGoing)(void* context),
                   void* context) {
    RunTimingStart(timing, g);
    TimedPlay play{timing, keepGoing, context};
    PlayDemoHeadless(s, g, TimeTick, &play);
}

std::string FormatRunTime(uint32_t ticks) {
    const uint64_t centiseconds = uint64_t{ticks} * 2;  // 20 ms a tick
    const uint64_t minutes = centiseconds / 6000;
    const unsigned seconds = static_cast<unsigned>(centiseconds / 100 % 60);
    char text[40];
    std::snprintf(text, sizeof text, "%llu:%02u.%02u", static_cast<unsigned long long>(minutes), seconds,
                  static_cast<unsigned>(centiseconds % 100));
    return text;
}

std::string FormatTimeDifference(int64_t ticks) {
    const uint64_t magnitude = ticks < 0 ? uint64_t{0} - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
    const uint64_t centiseconds = magnitude * 2;
    const char* sign = ticks < 0 ? "-" : (ticks > 0 ? "+" : "");
    char text[48];
    std::snprintf(text, sizeof text, "%s%llu.%02u", sign, static_cast<unsigned long long>(centiseconds / 100),
                  static_cast<unsigned>(centiseconds % 100));
    return text;
}

std::string RunSplitName(const std::vector<RunSplit>& splits, size_t i) {
    if (i >= splits.size()) {
        return "";
    }
    if (splits[i].kind == SPLIT_DOOR) {
        return "door";
    }
    int number = 0;
    for (size_t j = 0; j <= i; ++j) {
        number += splits[j].kind == SPLIT_KEY ? 1 : 0;
    }
    return "key " + std::to_string(number);
}

std::string RunSplitName(const RunTiming& timing, size_t i) {
    return RunSplitName(timing.splits, i);
}
