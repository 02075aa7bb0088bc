// SPDX-License-Identifier: GPL-3.0-or-later
// Recording and playing demos through the game's own ticks. Whoever ticks a game state (the
// main loop, the headless replay player, a verifier) calls DemoBeforeTick and DemoAfterTick
// round every game-state tick with the session of that state; between them only play ticks
// count. Recording stores the tick's input as the tick gets it, playing hands the tick the
// demo's input instead of the player's, so the console and everything outside the tick keep
// the live keyboard. Each session follows one state, so several demos can play side by side.
//
// While a demo records or plays, the debug keys G, O and L do nothing (a demo cannot hold
// them), and it starts with the pause off, the camera turned to yaw 0 and the random generator
// at its stored state, so that the same input gives the same game.
#pragma once

#include "game/Demo.h"
#include "game/GameState.h"

#include <cstddef>
#include <cstdint>

enum DemoMode : uint8_t {
    DEMO_IDLE = 0,
    DEMO_RECORDING = 1,
    DEMO_PLAYING = 2,
};

// How the last demo played: set when it ends.
enum DemoResult : uint8_t {
    DEMO_RESULT_NONE = 0,       // never played, or still playing
    DEMO_RESULT_ENDED = 1,      // it reached its end tick, or the game left its level first,
                                // with every hash matching
    DEMO_RESULT_DIFFERS = 2,    // a hash differed at differsAt
    DEMO_RESULT_LEFT_EARLY = 3, // no longer given: leaving the level ends a demo (kept so the
                                // values stay as they were)
    DEMO_RESULT_STOPPED = 4,    // DEMO_STOP
};

constexpr uint32_t kDemoHashInterval = 50;  // recording writes a hash line every 50 ticks
constexpr int kDemoNameBytes = 48;           // names of at most 47 characters
constexpr int kDemoPathBytes = 4200;         // the user's demo folder and a name

struct DemoSession {
    uint8_t mode = DEMO_IDLE;
    uint8_t fast = 0;              // DEMO_FAST: playback as fast as the machine allows
    uint8_t freshHashes = 0;       // playback collects new hash lines instead of comparing
    uint8_t quiet = 0;             // prints no console lines (a verifier's session)
    char name[kDemoNameBytes] = {};
    char path[kDemoPathBytes] = {};  // the file a recording is written to
    Demo demo;                     // the demo played, or the one being recorded
    std::vector<DemoHash> collected;  // fresh hashes (freshHashes)
    uint32_t level = 0;            // the level the demo plays in
    uint32_t tick = 0;             // play ticks done
    size_t nextHash = 0;           // next hash line to compare
    size_t run = 0;                // playback's place in the runs: run index ...
    uint32_t runUsed = 0;          // ... and ticks of it used
    uint8_t playTick = 0;          // the tick under way is a play tick of the demo
    uint8_t result = DEMO_RESULT_NONE;
    uint32_t differsAt = 0;
    // The game's state hash when the playback ended: the loop may run more ticks in the same
    // pass, with the player's own keys, before anyone looks.
    uint64_t endHash = 0;
    uint8_t outcome = DEMO_EXPECT_NONE;  // the last life lost, completion or game over seen
    uint32_t finishTick = 0;       // the first tick that ended on the finish, 0 for none
    float finishAir = 0.0f;        // the air left then
    uint8_t pending = DEMO_IDLE;   // a recording or playback asked for, started at the next tick
    Demo pendingDemo;
    char pendingName[kDemoNameBytes] = {};
    char pendingPath[kDemoPathBytes] = {};
};

// The live game's session (the DEMO_ commands).
extern DemoSession demoSession;

// A demo name is a plain file name: 1 to 47 letters, digits, '_', '-' or '.', not starting
// with '.'. No folders, no "..".
bool ValidDemoName(const char* name);

struct PackageSystem;

// The FNV-1a hash of the level's file as the game reads it; false when it is missing.
bool LevelFileHash(PackageSystem* files, uint32_t level, uint64_t* hash);
// The demo's level file is there and is the file it was made on; otherwise false with why
// ("levels\02.hlc is missing", "... differs from the file it was made on").
bool CheckDemoLevel(PackageSystem* files, const Demo& demo, char* why, size_t bytes);

// The level started afresh as a demo starts it: its file loaded again with the given lives and
// score, the pause off, the camera turned to yaw 0. False when it does not load (the game has
// then gone to its won end sequence). The random generator is set at the first tick.
bool StartDemoLevel(GameState& g, uint32_t level, int32_t startLives, uint32_t startScore);
// Starts the current level afresh (level 1 from the title) with 3 lives and score 0 and
// records every play tick; the file (path, in a folder that exists) is written aside and
// renamed into place when the recording ends. False (with a console line) when the level
// cannot be loaded.
bool StartDemoRecording(DemoSession& s, GameState& g, const char* name, const char* path);
// Starts the demo's level with its lives, score and (at the first tick) random state, and
// plays its input. The demo must have passed CheckDemoLevel. False when the level does not
// load.
bool StartDemoPlayback(DemoSession& s, GameState& g, const Demo& demo, const char* name);
// CheckDemoLevel and StartDemoPlayback in one: the level file is read once, and its hash is
// taken on a second thread while the level loads on this one. What the load prints is held
// back until the hash is known: a demo refused for its level file prints nothing but leaves
// why (as CheckDemoLevel words it), with no demo playing. The hold is the console's own, so
// this is for a program that starts one demo at a time (the replay tool), not for workers
// that print from other threads meanwhile.
enum DemoStart : int {
    DEMO_START_PLAYING = 0,
    DEMO_START_REFUSED = 1,     // the level file is missing, unusable or another file
    DEMO_START_NOT_LOADED = 2,  // the file is the demo's, but the level does not load
};
DemoStart StartCheckedDemoPlayback(DemoSession& s, GameState& g, const Demo& demo, const char* name, char* why,
                                   size_t bytes);
// Plays the demo on from the level start the game is at now, without starting the level again
// (the random generator still comes from the demo at its first tick): the game must be in play
// at the demo's level with no tick played since its start. Used where a whole game is played
// demo after demo.
bool ContinueWithDemo(DemoSession& s, GameState& g, const Demo& demo, const char* name);
// The same, asked for now and started at the next game tick, so a command given before the
// game is up (autoexec.hbt runs before the game's assets load) starts the level once it is.
// False (with a console line) for a path too long to keep.
bool QueueDemoRecording(DemoSession& s, const char* name, const char* path);
void QueueDemoPlayback(DemoSession& s, const Demo& demo, const char* name);
// Ends a recording (writing its file) or a playback at once.
void StopDemo(DemoSession& s, GameState& g);
// The program is ending: a recording under way is ended and its file written; a playback is
// left as it is.
void FinishRecordingOnExit(DemoSession& s);

// The tick's input as a demo stores it. The stick only counts when it was read and pushed out
// of its dead zone's exact centre; otherwise the tick does with it what it does without a pad.
DemoInput StoredDemoInput(const TickInput& in);
// The other way: what a tick gets from a demo's tick line, those keys held and nothing else (no
// debug keys, no leaving key), and the stick when the line gives one.
TickInput PlayedInput(const DemoInput& d);

// Round a game-state tick of g: before it, a queued demo starts and the tick's input is
// recorded or replaced by the demo's; after it, the hash lines and the end are checked.
void DemoBeforeTick(DemoSession& s, GameState& g, TickInput* input);
void DemoAfterTick(DemoSession& s, GameState& g);

// Plays the demo under way to its end with nothing round the ticks (no window, no main loop):
// the play tick and the session's hooks, tick after tick. After each tick `onTick` (when given)
// sees the session and the state with the tick's events (dropped after it); returning false
// stops the playback there (a time limit).
using DemoTickWatch = bool (*)(const DemoSession& s, const GameState& g, void* context);
void PlayDemoHeadless(DemoSession& s, GameState& g, DemoTickWatch onTick = nullptr, void* context = nullptr);
