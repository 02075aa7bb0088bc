// The title's piano: 32 key states driven by a piano roll ("piano.hpr") in step with the menu
// music, and the keyboard model whose keys move between their up and down depths to show
// them. Key k of the model is the 24 vertices (8 triangles) from vertex 117 + 24k; a key moves
// as one flat piece, all its vertices at one depth.
//
// Piano-roll file, little-endian:
//   0       u32 event count N
//   4 + 8i  u8 key state index (0 to 31), u8 new state (0 up, other down), 2 unused bytes,
//           u32 piano tick at which the event applies
#pragma once

#include <cstddef>
#include <cstdint>

struct Model;

constexpr int kPianoStates = 32;        // 0 to 18 the white keys left to right, 19 to 31 the black
constexpr int kPianoWhiteStates = 19;
constexpr uint32_t kPianoEventLimit = 2048;
constexpr uint32_t kPianoRollStartTick = 9;
constexpr uint32_t kPianoRollLastTick = 1983;  // the roll repeats every 1984 ticks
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
