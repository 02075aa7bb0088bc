// SPDX-License-Identifier: GPL-3.0-or-later
// Verification: a submitted demo played again through the game's own ticks, headless, and the
// time the board records taken from that play, never from the client. The levels the board
// knows are the numbered levels of its data folder (or package), each named by the FNV-1a
// hash of its file; a run names its level by that hash.
//
// Each verification plays in a simulation of its own (one per thread), so worker threads
// verify side by side; worker processes on other machines share the queue the same way.
#pragma once

#include "game/RunTiming.h"

#include <cstdint>
#include <string>
#include <vector>

// A verification's cost is bounded: the demo's own limits (an hour of ticks), the size of a
// request, and a wall-clock limit per run.
constexpr double kDefaultVerifyTimeLimit = 10.0;  // seconds

struct BoardLevel {
    uint32_t number = 0;      // 1, 2, ...
    std::string file;         // "levels\01.hlc"
    uint64_t hash = 0;        // FNV-1a 64 of the file's bytes
    std::string hashText;     // the same as 16 lower-case hex digits
    std::string name;         // the location's name, as the game's HUD shows it
    uint32_t proofTicks = 0;  // the shipped proof's finish tick; 0 without a proof
    std::string picture;      // a PNG of the level (server/LevelPicture.h); empty if none
};

enum VerdictState : uint8_t {
    VERDICT_VERIFIED = 0,
    VERDICT_REFUSED = 1,
};

struct Verdict {
    uint8_t state = VERDICT_REFUSED;  // VerdictState
    std::string levelHash;            // of the level it played, for a verified run
    RunTiming timing;                 // finish tick and splits, for a verified run
    std::string reason;               // why it was refused
    int line = 0;                     // the demo's line at fault (malformed); 0 otherwise
};

// Points the package system at the data folder (or a folder holding a package) and lists the
// numbered levels there; proofsFolder (may be empty) holds the
// levels' proofs "NN.hdm", whose times become the levels' reference. False with why when the
// folder holds no level.
bool VerifierStart(const std::string& levelsFolder, const std::string& proofsFolder, std::string* error);
// The levels found by VerifierStart, in number order.
const std::vector<BoardLevel>& VerifierLevels();
// The level with this hash text, or null.
const BoardLevel* VerifierLevel(const std::string& hashText);

// Plays the demo text and judges it (safe on any number of threads after VerifierStart): verified when it plays to its end on a level the board
// knows with every hash line matching, finishing the level. Refused otherwise, with the
// reason ("line 7: ..." for a malformed demo).
// A submitted run must also start as time attack starts a run (game/TimeAttack.h: its lives,
// score and the level's seed), checked once it has played; the levels' proofs, demos of the
// whole game, start from their own state (VERIFY_ANY_START).
enum VerifyStartRule : uint8_t { VERIFY_TIME_ATTACK_START = 0, VERIFY_ANY_START = 1 };
Verdict VerifyRun(const std::string& demoText, double timeLimitSeconds = kDefaultVerifyTimeLimit,
                  uint8_t startRule = VERIFY_TIME_ATTACK_START);

// "0123456789abcdef": a hash as the demo format writes it.
std::string HashText(uint64_t hash);
