// SPDX-License-Identifier: GPL-3.0-or-later
// Writer for the title's piano-roll file "piano.hpr" (audio/PianoRollFormat.h), and the
// keyboard's key-state layout that the roll addresses.
#pragma once

#include "audio/PianoRollFormat.h"

#include <cstdint>
#include <vector>


struct PianoRollEvent {
    uint8_t key = 0;    // key state index, 0..31
    uint8_t down = 0;   // 0 = up, 1 = down
    uint32_t tick = 0;  // piano tick, 0..kPianoRollTicks-1
};

// The key state index of the key `semitone` semitones above the keyboard's lowest C, or -1
// when the keyboard has no such key (below 0 or above 31).
int PianoKeyStateForSemitone(int semitone);

// The file's bytes; empty when there are more than kMaxPianoEvents events or an event names a
// key state above 31, since the title would drop or ignore them.
std::vector<uint8_t> EncodePianoRoll(const std::vector<PianoRollEvent>& events);
