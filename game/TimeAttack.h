// SPDX-License-Identifier: GPL-3.0-or-later
// Time attack: one level raced against the clock from its start, the run ending at the first
// life lost, its best run kept as a demo, and a ghost of a run raced beside the live game.
//
// The run is recorded as a demo while it plays (the demo format as it is). At the finish the
// live game holds still; the demo is completed in a copy of the state that plays the air's
// count-down on with no keys until the level is left, so it ends with "expect completed" and
// replays as any demo does. It becomes the level's record (records folder, NN.hdm, written
// aside) only when it is faster than the record, and never when the run was assisted.
//
// The ghost is a demo (the record, or any demo chosen) played in a game state of its own, a
// copy of the live state at the level's start. It is simulated once, when the race is set up,
// to a track of what is drawn of its hero after each of its ticks; the race moves one frame
// on per counted tick of the live game. The simulation shares only the level it reads; its
// events are dropped and it has no hooks, so it is silent and the live game's rules never see
// it. It stops at its finish.
//
// A record whose level file changed (or that no longer reaches the finish) is renamed aside
// to NN.old-level.hdm, never deleted, and the level is raced without a record.
//
// Sections: the records; the race; the ticks.
#pragma once

#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/GameState.h"
#include "game/RunTiming.h"

#include <cstdint>
#include <string>
#include <vector>

enum TimeAttackPhase : uint8_t {
    ATTACK_OFF = 0,
    ATTACK_RACING = 1,
    ATTACK_OVER = 2,      // a life was lost: the run is over, retry or back
    ATTACK_FINISHED = 3,  // the finish was touched
};

constexpr int32_t kTimeAttackLives = 3;       // what a run starts with; the first loss ends it
constexpr uint32_t kSplitShownTicks = 100;    // a split stays on the HUD for two seconds
constexpr uint32_t kCountDownTickLimit = 20000;  // the finished demo's count-down, at most

// ---- how a run starts ----------------------------------------------------------------------

// A time-attack run starts at the level's start with kTimeAttackLives lives, score 0 and the
// random generator at a seed fixed per level, so no run can choose the start that suits it;
// the board refuses a run that starts any other way. Other demos (the proofs, recordings of a
// game) start from whatever state they hold and play as they always did.
uint32_t TimeAttackSeed(uint32_t level);
// Whether the demo starts as a time-attack run of its level does; false with the reason.
bool StartsAsTimeAttack(const Demo& demo, char* why, size_t bytes);

// Plays a demo's keys tick by tick as the player's in a time-attack run of its level, in a
// simulation of its own over files; the finished run's demo (from the level's seed, ending
// "expect completed") in *run. False when those keys do not reach the finish in such a run.
bool PlayKeysAsTimeAttack(PackageSystem* files, const Demo& keys, Demo* run);

// ---- the records ---------------------------------------------------------------------------

// What is known of a level's record.
struct TimeAttackRecord {
    uint8_t present = 0;   // a record that replays to its finish
    uint8_t oldLevel = 0;  // a record was there but its level changed: kept aside
    uint32_t ticks = 0;    // its time
    std::vector<RunSplit> splits;
    Demo demo;
};

// "NN.hdm" in the folder (which ends in '/'); false when the path does not fit.
bool RecordPath(const char* folder, uint32_t level, char* path, size_t bytes);
// "NN.old-level.hdm", where a record of a changed level is kept.
bool OldRecordPath(const char* folder, uint32_t level, char* path, size_t bytes);

// The demo's time and splits, played in a copy of `start` (the level's start state, which it
// shares the level of) to its finish; false when it does not reach the finish (hashes that
// differ, a life lost, the end before the finish).
bool TimeDemoFrom(const GameState& start, const Demo& demo, RunTiming* timer);

// ---- the race ------------------------------------------------------------------------------

// What is drawn of the ghost's hero after one of its ticks, and how the ghost goes on.
enum GhostGoesOn : uint8_t {
    GHOST_GOES_ON = 0,
    GHOST_STOPS = 1,     // at its finish (or its demo's end): it stays where it is
    GHOST_VANISHES = 2,  // it no longer plays the run it was (a hash line differs, it left)
};

struct GhostFrame {
    Vec3 position;
    Vec3 rotation;
    int32_t previousFrame = 0;
    int32_t currentFrame = 0;
    float animTime = 0.0f;
    uint32_t ticks = 0;        // the ghost's time after the tick
    uint8_t shown = 0;         // there is a hero to draw
    uint8_t goesOn = GHOST_GOES_ON;
};

// The raced run simulated once, from the level's start, into one frame per tick of its own;
// frames[0] is the start. A race looks its frames up, so the ghost costs no simulation per
// tick and a retry reuses the track.
struct GhostTrack {
    std::vector<GhostFrame> frames;
    uint32_t finishTick = 0;   // the ghost's time at its finish; 0 when it never gets there
    std::vector<RunSplit> splits;  // its splits as its timing has them where it stops
    uint8_t clean = 0;         // at the finish with every hash line matching and no life lost:
                               // a time to race against (what TimeDemoFrom tells)
};

// Plays the demo from `start` (the level's start state) as the ghost plays it, recording what
// is drawn after every tick until the ghost stops or vanishes, and its timing; false when the
// demo cannot start there. One play gives the record's time and the ghost's track.
bool BuildGhostTrack(const GameState& start, const Demo& demo, const char* name, GhostTrack* track);

// The run raced against: its demo simulated once into a track, looked up tick by tick.
struct GhostRace {
    uint8_t present = 0;   // a run is raced
    uint8_t running = 0;   // it still moves (not at its finish, not stopped)
    uint8_t built = 0;     // the track is the raced demo's
    char name[kDemoNameBytes] = {};
    Demo demo;
    uint32_t ticks = 0;    // its time at the finish (from its timing)
    std::vector<RunSplit> splits;
    GhostTrack track;
    size_t at = 0;         // the frame shown: the ghost's ticks played
    Actor hero;            // the start's hero, moved to the frame shown
    RunTiming timer;       // ticks and finishTick as the ghost's own timing has them
};

struct TimeAttack {
    uint8_t phase = ATTACK_OFF;
    uint32_t level = 0;
    uint8_t assisted = 0;       // an assist was on for this run: it is never a record
    uint8_t ghostShown = 1;     // the ghost setting: race the record's ghost
    std::string recordsFolder;  // where records are kept, ending in '/'; empty: nothing saved
    uint8_t quiet = 0;          // no console lines (tests, a verifier)
    // Told of every new record once it is saved (the progress file keeps the best times).
    void (*onNewRecord)(uint32_t level, uint32_t ticks) = nullptr;

    RunTiming timer;
    Demo run;                   // this run's input so far
    GameState start;            // the live state at the level's start, restored on a retry
    uint64_t levelFileHash = 0; // the level file's, read once at the start, for the run's demo
    TimeAttackRecord record;
    GhostRace ghost;
    std::string chosenGhost;    // a demo raced instead of the record (GHOST name), or ""
    Demo chosenDemo;

    // What the HUD shows.
    uint32_t clock = 0;         // live ticks since the run began, paused ones too
    uint8_t splitShown = 0;
    uint32_t splitUntil = 0;    // clock
    int64_t splitDifference = 0;
    std::string splitName;
    uint8_t finishCompared = 0; // a difference to the raced run at the finish
    int64_t finishDifference = 0;
    uint8_t newRecord = 0;
};

// Starts a run of the level in g: the record (recordsFolder) is read and timed, the level
// started afresh with kTimeAttackLives lives and score 0, the ghost set beside it. A chosen
// ghost (chosen != null) is raced instead of the record; it must be a demo of that level.
// False (with a console line, the phase off) when the level cannot be loaded.
bool StartTimeAttack(TimeAttack& a, GameState& g, uint32_t level, const Demo* chosen = nullptr,
                     const char* chosenName = nullptr);
// The run again from the level's start, at once: the live state restored from the start, the
// ghost restarted. Nothing is read or loaded.
void RetryTimeAttack(TimeAttack& a, GameState& g);
// Ends time attack; toTitle also takes the live game back to the title (the high score as it
// was before the run).
void StopTimeAttack(TimeAttack& a, GameState& g, bool toTitle);

// ---- the ticks -----------------------------------------------------------------------------

// Round each tick of the live game: before it, the run records the tick's input (debug keys
// cleared); TimeAttackHoldsTick says whether the tick is to be skipped (the run is over or
// finished: the game holds still); after it, the timer, the splits, the ghost, the end of the
// run and the record.
void TimeAttackBeforeTick(TimeAttack& a, GameState& g, TickInput* input);
bool TimeAttackHoldsTick(const TimeAttack& a);
void TimeAttackAfterTick(TimeAttack& a, GameState& g);

// The ghost's hero, or null when no ghost is shown.
const Actor* GhostHero(const TimeAttack& a);
