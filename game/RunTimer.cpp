// SPDX-License-Identifier: GPL-3.0-or-later
// Timing a run from the state between ticks: keys counted in the actor table, the exit door's
// opening counter, the level's (re)starts, the finish flag and the pause.
#include "game/RunTimer.h"

#include "game/GameState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int CountKeys(const GameState& g) {
    int count = 0;
    for (const auto& slot : g.actors.slots) {
        if (slot && std::strcmp(slot->kind, "key") == 0) {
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

bool InTheLevel(const RunTimer& timer, const GameState& g) {
    return g.gameState == GAME_PLAY && g.levelNumber == timer.level;
}

}  // namespace

void RunTimerStart(RunTimer* timer, const GameState& g) {
    *timer = RunTimer{};
    timer->level = g.levelNumber;
    timer->levelStarts = g.levelStarts;
    timer->keysBefore = CountKeys(g);
    timer->doorOpening = DoorOpening(g);
}

int RunTimerAfterTick(RunTimer* timer, const GameState& g) {
    if (timer->finishTick != 0 || !InTheLevel(*timer, g)) {
        return 0;
    }
    // A paused tick moves nothing but the orbit camera: the pause toggles at the tick's start,
    // so a tick that ends paused did no play.
    if (g.orbitMode == 0) {
        ++timer->ticks;
    }
    const int keys = CountKeys(g);
    const uint8_t door = DoorOpening(g);
    const size_t before = timer->splits.size();
    if (g.levelStarts != timer->levelStarts) {
        // A lost life built the level again: this attempt's splits start afresh.
        timer->splits.clear();
        timer->levelStarts = g.levelStarts;
    } else {
        for (int k = keys; k < timer->keysBefore; ++k) {
            timer->splits.push_back(RunSplit{SPLIT_KEY, timer->ticks});
        }
        if (door != 0 && timer->doorOpening == 0) {
            timer->splits.push_back(RunSplit{SPLIT_DOOR, timer->ticks});
        }
    }
    timer->keysBefore = keys;
    timer->doorOpening = door;
    if (g.levelComplete != 0) {
        timer->finishTick = timer->ticks;
    }
    return timer->splits.size() > before ? static_cast<int>(timer->splits.size() - before) : 0;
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
    const uint64_t centiseconds = static_cast<uint64_t>(ticks < 0 ? -ticks : ticks) * 2;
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
