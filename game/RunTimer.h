// SPDX-License-Identifier: GPL-3.0-or-later
// A run's time and splits, read from a game state between its ticks: nothing here changes the
// game. The time counts the play ticks from the first tick after the level's start to the tick
// that ended on the finish, ticks spent paused (the orbit camera) left out; a time is
// ticks x 20 ms, written m:ss.cc. The splits are the tick each key is taken (a key leaves the
// actor table) and the tick the exit door starts to open, each the run's time after that tick.
// The live game's time attack, the headless replay's --time and a verifier all measure a run
// with these functions, so they always agree.
//
// A lost life starts the level again with its keys back: the time runs on, and the splits
// start afresh, so only the last attempt's splits are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GameState;

enum RunSplitKind : uint8_t {
    SPLIT_KEY = 0,   // a key taken
    SPLIT_DOOR = 1,  // the exit door starts to open
};

struct RunSplit {
    uint8_t kind = SPLIT_KEY;  // RunSplitKind
    uint32_t tick = 0;         // the run's time (counted ticks) after the tick it was seen in
};

struct RunTimer {
    uint32_t ticks = 0;             // play ticks counted so far (pause left out)
    uint32_t finishTick = 0;        // the time at the finish; 0 while it has not been touched
    std::vector<RunSplit> splits;   // in tick order; keys numbered by their order here
    // What the last tick left, to compare the next one with.
    uint32_t level = 0;
    uint32_t levelStarts = 0;
    int keysBefore = 0;
    uint8_t doorOpening = 0;
};

// Starts timing at the level g is in now, before its first play tick.
void RunTimerStart(RunTimer* timer, const GameState& g);
// After each play tick of g. Returns how many splits the tick added (0 after the finish, or
// once g has left the timed level).
int RunTimerAfterTick(RunTimer* timer, const GameState& g);

// "m:ss.cc" for a tick count (ticks x 20 ms): 2961 ticks is "0:59.22".
std::string FormatRunTime(uint32_t ticks);
// A run's time against another's, signed, in seconds to the hundredth: 21 ticks ahead is
// "-0.42", 55 behind "+1.10", the same "0.00".
std::string FormatTimeDifference(int64_t ticks);
// "key 1", "key 2", ... (numbered in the order taken) or "door", for the split at index i.
std::string RunSplitName(const std::vector<RunSplit>& splits, size_t i);
