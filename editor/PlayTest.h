// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's play-test: the edited level played in a game state of its own (the editor's
// document and the live game stay as they were), every tick recorded as a demo with the
// demo's hash lines, and a completed play checked again headless before it is kept as the
// level's proof. No GL: the live editor ticks it from its screen, tests tick it directly.
//
// A play-test plays as level 1 (its rules and its world's music), on the location made from
// the document; "from here" plays the same location with the player's start moved.
#pragma once

#include "game/Demo.h"
#include "game/GameState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PackageSystem;


enum PlayTestEnd : uint8_t {
    PLAYTEST_RUNNING = 0,
    PLAYTEST_COMPLETED = 1,  // the level was finished and left
    PLAYTEST_GAME_OVER = 2,
    PLAYTEST_STOPPED = 3,    // Escape, or the demo's length ran out
};

struct PlayTest {
    std::unique_ptr<GameState> state;  // the play, a state of its own
    std::vector<uint8_t> levelBytes;   // the location file it plays
    uint8_t fromStart = 1;             // played from the player's own start (a proof can be)
    uint8_t end = PLAYTEST_RUNNING;
    Demo demo;                         // the play so far
};

// Reads the location file into a state of its own (files for the models; hooks may be null)
// and starts the level with 3 lives, score 0 and the demo's start (pause off, camera yaw 0).
// With from, the player starts there instead. False with a reason when the file does not read
// or the level has no player.
bool StartPlayTest(PlayTest& t, const std::vector<uint8_t>& levelBytes, PackageSystem* files,
                   const GameHooks* hooks, const Vec3* from, std::string* error);
// One tick of the play with the input (recorded first); sets t.end once the play is over.
void PlayTestTick(PlayTest& t, const TickInput& input);
// The play-test as a finished demo: its end, its expect, a last hash line.
Demo FinishedPlayDemo(const PlayTest& t);
