// SPDX-License-Identifier: GPL-3.0-or-later
// The piano roll and the keys of the keyboard model.
#include "screens/Piano.h"

#include "base/ByteReader.h"
#include "world/Model.h"

#include <cstring>

// ReadPianoRoll fills the event table, ApplyPianoRoll turns the events of the current tick into
// key states, and MovePianoKeys shows those states by editing the model's vertices. They share
// only these globals.
Model keyboardModel;
uint8_t pianoKeys[kPianoStates] = {};
PianoEvent pianoEvents[kPianoEventLimit] = {};
uint32_t pianoEventCount = 0;
uint32_t pianoTick = 0;

namespace {

constexpr int kFirstKeyVertex = 117;  // the body's 39 triangles come first
constexpr int kKeyVertices = 24;

// Which key of the model each key state moves, and between which depths.
struct KeyTravel {
    // The key's index in the model, which differs from the state's index: state 1 moves key 2.
    uint8_t key;
    float down;
    float up;
};
constexpr float kWhiteDown = 0.297f;
constexpr float kWhiteUp = 0.497f;
constexpr float kBlackDown = 0.598f;
constexpr float kBlackUp = 0.798f;
// Indexed by key state, so the order of the rows matters: state 22 moves model key 1.
const KeyTravel keyTravel[kPianoStates] = {
    {0, kWhiteDown, kWhiteUp},   {2, kWhiteDown, kWhiteUp},   {3, kWhiteDown, kWhiteUp},
    {4, kWhiteDown, kWhiteUp},   {5, kWhiteDown, kWhiteUp},   {6, kWhiteDown, kWhiteUp},
    {7, kWhiteDown, kWhiteUp},   {8, kWhiteDown, kWhiteUp},   {9, kWhiteDown, kWhiteUp},
    {10, kWhiteDown, kWhiteUp},  {11, kWhiteDown, kWhiteUp},  {12, kWhiteDown, kWhiteUp},
    {13, kWhiteDown, kWhiteUp},  {14, kWhiteDown, kWhiteUp},  {15, kWhiteDown, kWhiteUp},
    {16, kWhiteDown, kWhiteUp},  {17, kWhiteDown, 0.498f},    {18, kWhiteDown, kWhiteUp},
    {19, kWhiteDown, 0.498f},                                                  // states 0 to 18
    {24, kBlackDown, kBlackUp},  {25, kBlackDown, kBlackUp},  {26, kBlackDown, kBlackUp},
    {1, kBlackDown, kBlackUp},                                                 // state 22
    {20, kBlackDown, kBlackUp},  {21, kBlackDown, kBlackUp},  {22, kBlackDown, kBlackUp},
    {23, kBlackDown, kBlackUp},                                                // states 23 to 26
    {27, kBlackDown, kBlackUp},  {28, kBlackDown, kBlackUp},  {29, kBlackDown, kBlackUp},
    {30, kBlackDown, kBlackUp},  {31, kBlackDown, kBlackUp},
};

// The key's vertices, or null when the model's array is too short to hold it.
ModelVertex* KeyVertices(int key) {
    // A negative key would become a huge offset in the unsigned sum below.
    if (key < 0) {
        return nullptr;
    }
    // Key 2 starts at vertex 165, so the array must hold at least 189.
    const size_t first = kFirstKeyVertex + static_cast<size_t>(key) * kKeyVertices;
    if (keyboardModel.vertices.size() < first + kKeyVertices) {
        return nullptr;
    }
    return &keyboardModel.vertices[first];
}

void SetKeyDepth(ModelVertex* key, float z) {
    for (int i = 0; i < kKeyVertices; ++i) {
        key[i].position.z = z;
    }
}

}  // namespace

void PianoKeyUp(int key, float limit) {
    ModelVertex* v = KeyVertices(key);
    if (v == nullptr) {
        return;
    }
    // One vertex stands for the whole key, as all 24 share a depth. From 0.45 a step gives 0.55,
    // which the limit 0.497 cuts short.
    const float z = v[0].position.z + kPianoKeyStep;
    SetKeyDepth(v, z > limit ? limit : z);
}

void PianoKeyDown(int key, float limit) {
    ModelVertex* v = KeyVertices(key);
    if (v == nullptr) {
        return;
    }
    const float z = v[0].position.z - kPianoKeyStep;
    SetKeyDepth(v, z < limit ? limit : z);
}

bool ReadPianoRoll(const uint8_t* bytes, size_t size) {
    ByteReader reader(bytes, size);
    uint32_t count = 0;
    // Failing here leaves the events read earlier and their count untouched.
    if (bytes == nullptr || !reader.U32(&count)) {
        return false;
    }
    // The division drops a partial event at the end of the bytes.
    const size_t held = (size - kPianoRollHeaderBytes) / kPianoEventBytes;
    if (count > kPianoEventLimit) {
        count = kPianoEventLimit;
    }
    if (count > held) {
        count = static_cast<uint32_t>(held);
    }
    for (uint32_t i = 0; i < count; ++i) {
        PianoEvent& e = pianoEvents[i];
        reader.U8(&e.key);
        reader.U8(&e.state);
        reader.U8(&e.unused[0]);
        reader.U8(&e.unused[1]);
        reader.U32(&e.tick);
    }
    pianoEventCount = count;
    return true;
}

void ApplyPianoRoll() {
    // The whole table is scanned each tick, so events need no order by tick; of two for the same
    // key and tick, the later entry wins.
    for (uint32_t i = 0; i < pianoEventCount; ++i) {
        const PianoEvent& e = pianoEvents[i];
        if (e.tick == pianoTick && e.key < kPianoStates) {
            pianoKeys[e.key] = e.state;
        }
    }
    ++pianoTick;
    // The wrap restarts the roll but clears no states: a key still down stays down until an event
    // or ClearPianoKeys lifts it.
    if (pianoTick > kPianoRollLastTick) {
        pianoTick = 0;
    }
}

// Runs once per tick, after ApplyPianoRoll if new states are to show in the same tick. A key at
// its limit stays there.
void MovePianoKeys() {
    for (int s = 0; s < kPianoStates; ++s) {
        const KeyTravel& t = keyTravel[s];
        if (pianoKeys[s] == 0) {
            PianoKeyUp(t.key, t.up);
        } else {
            PianoKeyDown(t.key, t.down);
        }
    }
}

// Only the states change; the model's keys rise over the following MovePianoKeys calls, and the
// roll keeps its tick.
void ClearPianoKeys() {
    std::memset(pianoKeys, 0, sizeof pianoKeys);
}
