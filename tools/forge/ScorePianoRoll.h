// SPDX-License-Identifier: GPL-3.0-or-later
// The title's piano roll derived from the menu score: every note of the score's piano track
// presses its key at the note's start and lets it go at the note's end. The title plays the
// roll one event tick per 20 ms game tick, starting at tick 9 together with the music, and
// repeats it every 1984 ticks, so the score must last exactly 1984 ticks (39.68 s).
#pragma once

#include "formats/PianoRollWriter.h"
#include "tools/forge/Score.h"

#include <string>
#include <vector>

constexpr int kPianoLowestNote = 60;  // C4 is the keyboard's lowest key, G6 its highest
constexpr uint32_t kPianoFirstTick = 9;
constexpr double kPianoTickSeconds = 0.02;

// The piano tick at which music time `seconds` falls: 9 + whole 20 ms ticks, wrapped to the
// roll's length.
uint32_t PianoTickAt(double seconds);

// Builds the events of the named track, sorted by tick (key releases before presses within a
// tick). Fails with a message when the score is not one roll long, a note lies outside the
// keyboard, two notes hold the same key at once, or the roll would pass 2048 events.
bool ScorePianoRoll(const Score& score, const std::string& trackName,
                    std::vector<PianoRollEvent>* events, std::string* error);
