// SPDX-License-Identifier: GPL-3.0-or-later
// WAV parsing for the sound system: finds the PCM format and the sample bytes of a RIFF WAVE
// file held in memory. The samples are not copied; the result points into the given bytes.
#pragma once

#include <AL/al.h>

#include <cstdint>

// What ParseWav found: the OpenAL format, the sample bytes inside the parsed buffer, their
// count, the sample rate, and the loop flag (always 0; WAV files carry no loop for us).
struct WavInfo {
    ALenum format = 0;
    const uint8_t* samples = nullptr;
    uint32_t sampleBytes = 0;
    uint32_t sampleRate = 0;
    uint8_t loop = 0;
};

// Returns 1 when the bytes are a RIFF WAVE with a 16-byte "fmt " chunk describing 8- or 16-bit
// mono or stereo PCM and a "data" chunk (the last one wins); 0 otherwise. Never looks past
// `size`: a "data" chunk declaring more bytes than remain is a failure.
int ParseWav(const uint8_t* data, uint32_t size, WavInfo* out);
