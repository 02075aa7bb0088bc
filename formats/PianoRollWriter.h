// Writer for the title's piano-roll file "piano.hpr", and the keyboard's key-state layout that
// the roll addresses. The file is little-endian:
//
//   u32 event count N
//   N x 8 bytes: u8 key state (0..31), u8 new state (0 up, 1 down), 2 unused bytes (0),
//                u32 piano tick at which the event applies
//
// The 32 key states are the keys of a keyboard running from a C up to the G two octaves and
// a fifth above it (32 semitones): states 0 to 18 are the 19 white keys from left to right,
// states 19 to 31 the 13 black keys from left to right (C#, D#, F#, G#, A#, C#, ...).
#pragma once

#include <cstdint>
#include <vector>

constexpr int kPianoKeyStates = 32;
constexpr int kPianoWhiteKeys = 19;
constexpr int kMaxPianoEvents = 2048;
constexpr uint32_t kPianoRollTicks = 1984;  // the roll repeats every 1984 ticks of 20 ms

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
