// SPDX-License-Identifier: GPL-3.0-or-later
// The title's piano: 32 key states driven by a piano roll ("piano.hpr") in step with the menu
// music, and the keyboard model whose keys move between their up and down depths to show
// them. Key k of the model is the 24 vertices (8 triangles) from vertex 117 + 24k; a key moves
// as one flat piece, all its vertices at one depth.
//
// The piano-roll file is drawn in audio/PianoRollFormat.h.
#pragma once

#include "audio/PianoRollFormat.h"

#include <cstddef>
#include <cstdint>

struct Model;

constexpr int kPianoStates = kPianoKeyStates;  // 0 to 18 the white keys, 19 to 31 the black
constexpr int kPianoWhiteStates = kPianoWhiteKeys;
constexpr uint32_t kPianoEventLimit = kMaxPianoEvents;
constexpr uint32_t kPianoRollStartTick = 9;
constexpr uint32_t kPianoRollLastTick = kPianoRollTicks - 1;
constexpr float kPianoKeyStep = 0.1f;          // depth a key moves per tick

struct PianoEvent {
    uint8_t key;        // key state index; above 31 ignored
    uint8_t state;      // 0 up, other down
    uint8_t unused[2];
    uint32_t tick;
};

extern Model keyboardModel;             // "logo\keyboard.hmd"; its vertex array is edited in place
extern uint8_t pianoKeys[kPianoStates]; // 0 up, other down
extern PianoEvent pianoEvents[kPianoEventLimit];
extern uint32_t pianoEventCount;
extern uint32_t pianoTick;

// Moves key k of the keyboard 0.1 towards the limit, not past it: up raises its depth, down
// lowers it. A key the model does not have is left alone.
void PianoKeyUp(int key, float limit);
void PianoKeyDown(int key, float limit);

// Takes a piano roll's events (at most 2048, and no more than the bytes hold); false when the
// bytes are too short for the count.
bool ReadPianoRoll(const uint8_t* bytes, size_t size);
// Every event of the current piano tick sets its key state; then the roll moves on one tick.
void ApplyPianoRoll();
// Each key one step towards the limit of its state.
void MovePianoKeys();
// All 32 states up.
void ClearPianoKeys();
