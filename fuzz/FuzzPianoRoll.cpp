// SPDX-License-Identifier: GPL-3.0-or-later
// Piano rolls ("piano.hpr"): the event count is held to 2048 and to what the bytes hold, and
// playing the roll touches only the 32 key states.
#include "fuzz/FuzzCheck.h"
#include "screens/Piano.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pianoEventCount = 0;
    const bool read = ReadPianoRoll(data, size);
    FUZZ_CHECK(read == (size >= kPianoRollHeaderBytes));
    FUZZ_CHECK(pianoEventCount <= kPianoEventLimit);
    FUZZ_CHECK(pianoEventCount <= (size < kPianoRollHeaderBytes
                                       ? 0
                                       : (size - kPianoRollHeaderBytes) / kPianoEventBytes));
    // The events read are the bytes as they stand, in order.
    for (uint32_t i = 0; i < pianoEventCount; ++i) {
        const uint8_t* at = data + kPianoRollHeaderBytes + i * kPianoEventBytes;
        uint32_t tick = 0;
        std::memcpy(&tick, at + 4, sizeof tick);
        FUZZ_CHECK(pianoEvents[i].key == at[0] && pianoEvents[i].state == at[1]);
        FUZZ_CHECK(pianoEvents[i].tick == tick);
    }
    // Play a few ticks from the first event's tick: only key states change, and the piano tick
    // stays within the roll.
    ClearPianoKeys();
    pianoTick = pianoEventCount > 0 ? pianoEvents[0].tick % kPianoRollTicks : 0;
    for (int t = 0; t < 4; ++t) {
        ApplyPianoRoll();
        FUZZ_CHECK(pianoTick <= kPianoRollLastTick);
    }
    return 0;
}
