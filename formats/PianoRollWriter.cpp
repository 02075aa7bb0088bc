// SPDX-License-Identifier: GPL-3.0-or-later
// Piano-roll file writing and the semitone-to-key-state layout of the title keyboard.
#include "formats/PianoRollWriter.h"

#include "base/ByteWriter.h"

namespace {

// Per semitone within an octave: white-key position (0..6) or black-key position (0..4).
constexpr int kOctaveWhite[12] = {0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6};
constexpr int kOctaveBlack[12] = {-1, 0, -1, 1, -1, -1, 2, -1, 3, -1, 4, -1};

}  // namespace

int PianoKeyStateForSemitone(int semitone) {
    if (semitone < 0 || semitone >= kPianoKeyStates) {
        return -1;
    }
    const int octave = semitone / 12;
    const int step = semitone % 12;
    if (kOctaveWhite[step] >= 0) {
        return octave * 7 + kOctaveWhite[step];
    }
    return kPianoWhiteKeys + octave * 5 + kOctaveBlack[step];
}

std::vector<uint8_t> EncodePianoRoll(const std::vector<PianoRollEvent>& events) {
    if (events.size() > static_cast<size_t>(kMaxPianoEvents)) {
        return {};
    }
    ByteWriter w;
    w.U32(static_cast<uint32_t>(events.size()));
    for (const PianoRollEvent& e : events) {
        if (e.key >= kPianoKeyStates) {
            return {};
        }
        w.U8(e.key);
        w.U8(e.down ? 1 : 0);
        w.U16(0);
        w.U32(e.tick);
    }
    return w.bytes;
}
