// SPDX-License-Identifier: GPL-3.0-or-later
// Timing a demo's play from the game's state between ticks: keys counted in the actor table,
// the exit actor's opening counter, the demo session's finish tick.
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
    timing->keysBefore = CountKind(g, "key");
    timing->doorOpening = DoorOpening(g);
}

void RunTimingAfterTick(RunTiming* timing, const DemoSession& s, const GameState& g) {
    if (timing->finishTick != 0 || !InTheLevel(*timing, g)) {
        return;
    }
    const uint32_t tick = s.tick;
    const int keys = CountKind(g, "key");
    const uint8_t door = DoorOpening(g);
    if (keys > timing->keysBefore) {
        // A lost life built the level again: this attempt's splits start afresh.
        timing->splits.clear();
    }
    for (int k = keys; k < timing->keysBefore; ++k) {
        timing->splits.push_back(RunSplit{SPLIT_KEY, tick});
    }
    if (door != 0 && timing->doorOpening == 0) {
        timing->splits.push_back(RunSplit{SPLIT_DOOR, tick});
    }
    timing->keysBefore = keys;
    timing->doorOpening = door;
    if (s.finishTick != 0) {
        timing->finishTick = s.finishTick;
    }
}

void PlayDemoTimed(RunTiming* timing, DemoSession& s, GameState& g, bool (*keepGoing)(void* context),
                   void* context) {
    RunTimingStart(timing, g);
    while (s.mode == DEMO_PLAYING) {
        if (g.gameState != GAME_PLAY) {
            StopDemo(s, g);
            break;
        }
        TickInput input;
        DemoBeforeTick(s, g, &input);
        PlayTick(g, input);
        DemoAfterTick(s, g);
        RunTimingAfterTick(timing, s, g);
        const bool stop = keepGoing != nullptr && s.mode == DEMO_PLAYING && !keepGoing(context);
        g.events.Clear();
        if (stop) {
            StopDemo(s, g);
            break;
        }
    }
}

std::string FormatRunTime(uint32_t ticks) {
    const uint32_t centiseconds = ticks * 2;  // 20 ms a tick
    const uint32_t minutes = centiseconds / 6000;
    const uint32_t seconds = centiseconds / 100 % 60;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u.%02u", minutes, seconds, centiseconds % 100);
    return text;
}

std::string RunSplitName(const RunTiming& timing, size_t i) {
    if (i >= timing.splits.size()) {
        return "";
    }
    if (timing.splits[i].kind == SPLIT_DOOR) {
        return "door";
    }
    int number = 0;
    for (size_t j = 0; j <= i; ++j) {
        number += timing.splits[j].kind == SPLIT_KEY ? 1 : 0;
    }
    return "key " + std::to_string(number);
}
