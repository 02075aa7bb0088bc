// SPDX-License-Identifier: GPL-3.0-or-later
// The title's piano-roll file ("piano.hpr"), made by the forge from the menu music's score and
// played in step with it; shared by the reader (screens/Piano) and the writer
// (formats/PianoRollWriter). Little-endian:
//
//   0       u32 event count N
//   4 + 8i  u8 key state index (0 to 31), u8 new state (0 up, other down), 2 unused bytes (0),
//           u32 piano tick at which the event applies
//
// The 32 key states are the keys of a keyboard from a C up to the G two octaves and a fifth
// above it: states 0 to 18 the 19 white keys from left to right, 19 to 31 the 13 black keys
// from left to right. The reader takes at most 2048 events.
#pragma once

#include <cstdint>

constexpr int kPianoKeyStates = 32;
constexpr int kPianoWhiteKeys = 19;
constexpr int kMaxPianoEvents = 2048;
constexpr uint32_t kPianoRollTicks = 1984;  // the roll repeats every 1984 ticks of 20 ms
constexpr uint32_t kPianoRollHeaderBytes = 4;
constexpr uint32_t kPianoEventBytes = 8;
