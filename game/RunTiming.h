// SPDX-License-Identifier: GPL-3.0-or-later
// A run's time and splits, read from the game's state between ticks: the tick each key is
// taken (a key leaves the actor table), the tick the exit door starts to open, and the finish
// (the first tick that ended on the finish). Nothing here changes the game; the replay
// player's --time, the leaderboard server and the game's time attack all measure a run with
// it, so they always agree.
//
// The time counts play ticks from the first tick after the level's start, ticks that ended
// paused (the orbit camera) left out: a paused tick moves nothing of the game. A split is the
// time after the tick it was seen in. A lost life starts the level again with its keys back:
// the time runs on, the splits start again, and only the last attempt's splits are kept. A
// time is ticks x 20 ms written m:ss.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum RunSplitKind : uint8_t {
    SPLIT_KEY = 0,   // a key taken
    SPLIT_DOOR = 1,  // the exit door starts to open
};

struct RunSplit {
    uint8_t kind = SPLIT_KEY;  // RunSplitKind
    uint32_t tick = 0;         // the run's time after the tick it was seen in
};

struct RunTiming {
    uint32_t finishTick = 0;        // the time at the finish; 0 while it has not been touched
    std::vector<RunSplit> splits;   // in tick order; keys numbered by their order here
    uint32_t ticks = 0;             // play ticks counted so far (paused ones left out)
    // What the last tick left, to compare the next one with.
    uint32_t level = 0;
    uint32_t levelStarts = 0;
    int keysBefore = 0;
    uint8_t doorOpening = 0;
};

struct DemoSession;
struct GameState;

// Starts timing at the level the state is in now, before its first play tick.
void RunTimingStart(RunTiming* timing, const GameState& g);
// After each play tick of g (a demo's or the player's own). Returns how many splits the tick
// added (none after the finish, or once g has left the timed level).
int RunTimingAfterPlayTick(RunTiming* timing, const GameState& g);
// After each play tick of a demo; the same as RunTimingAfterPlayTick, for a session's play.
void RunTimingAfterTick(RunTiming* timing, const DemoSession& s, const GameState& g);

// Plays the session's demo under way (started with StartDemoPlayback) to its end as
// PlayDemoHeadless does, timing it. keepGoing, when given, is asked after every tick (it may
// read the tick's events; they are dropped after it); false stops the playback there (a time
// limit).
void PlayDemoTimed(RunTiming* timing, DemoSession& s, GameState& g, bool (*keepGoing)(void* context) = nullptr,
                   void* context = nullptr);

// "m:ss.cc" for a tick count (ticks x 20 ms): 2961 ticks is "0:59.22".
std::string FormatRunTime(uint32_t ticks);
// A run's time against another's, signed, in seconds to the hundredth: 21 ticks ahead is
// "-0.42", 55 behind "+1.10", the same "0.00".
std::string FormatTimeDifference(int64_t ticks);
// "key 1", "key 2", ... (numbered in the order taken) or "door", for the split at index i.
std::string RunSplitName(const RunTiming& timing, size_t i);
std::string RunSplitName(const std::vector<RunSplit>& splits, size_t i);
