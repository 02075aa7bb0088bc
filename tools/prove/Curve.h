// SPDX-License-Identifier: GPL-3.0-or-later
// The difficulty curve of the levels, measured from their proofs. Forgiveness plays a proof
// again with every held stretch of keys made longer or shorter by one tick, then by two (a
// fixed set of sign patterns, the same on every run) and counts the plays that still finish
// the level with no life lost. The curve reads the figures of every level, prints them as a
// table and checks them against the goals of the level set.
#pragma once

#include "game/LevelLoad.h"  // kLevelsPerWorld, LevelWorld: the worlds the game plays

#include <cstdint>
#include <string>
#include <vector>

constexpr int kForgivenessPatterns = 40;  // plays per perturbation size

// What one level's proof shows.
struct LevelFigures {
    uint32_t level = 0;
    float air = 0.0f;         // air left when the proof touches the finish
    uint32_t ticks = 0;       // the proof's length
    int kept1 = 0;            // perturbed plays that still finish, by 1 tick ...
    int kept2 = 0;            // ... and by 2 ticks, of kForgivenessPatterns each
    int patterns = kForgivenessPatterns;

    float Seconds() const { return static_cast<float>(ticks) / 50.0f; }
    float Share1() const { return 100.0f * static_cast<float>(kept1) / static_cast<float>(patterns); }
    float Share2() const { return 100.0f * static_cast<float>(kept2) / static_cast<float>(patterns); }
};

// Plays the proof (the game's assets loaded, the data folder set) and its perturbed plays.
// False, with one line on standard error, when the proof cannot be read or does not finish.
// With `tell`, each play that fails is described in a line (its pattern and how it ended).
bool MeasureProof(const char* path, LevelFigures* figures, bool tell = false);

// One line of text per level, for the build to gather, and its reader.
std::string FormatFigures(const LevelFigures& figures);
bool ParseFigures(const std::string& line, LevelFigures* figures);

// The table of every level in level order, as ROUTES.md carries it.
std::string CurveTable(const std::vector<LevelFigures>& levels);

// The goals the levels miss, one line each naming the level and the figure; none when all
// are met.
std::vector<std::string> CurveMisses(const std::vector<LevelFigures>& levels);
