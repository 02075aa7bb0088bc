// SPDX-License-Identifier: GPL-3.0-or-later
// Writer for RIFF WAVE files with integer PCM samples: the game's sound effects made by the
// forge, and fixtures for the sound tests. The file is "RIFF" <size> "WAVE", a 16-byte "fmt "
// chunk (format tag 1, channels, rate, byte rate, block align, bits) and one "data" chunk,
// padded to an even length as RIFF asks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Raw interleaved sample bytes with any whole-byte sample width (8, 16, 24 ...). Empty when
// channels or bits make no sense (channels 0, bits 0 or not a multiple of 8).
std::vector<uint8_t> EncodeWavBytes(const void* sampleBytes, size_t byteCount, int channels,
                                    uint32_t rate, int bits);

// 16-bit signed samples, interleaved; sampleCount counts single samples (frames x channels).
std::vector<uint8_t> EncodeWav(const int16_t* samples, size_t sampleCount, int channels,
                               uint32_t rate);

// 8-bit unsigned samples (128 = silence), interleaved.
std::vector<uint8_t> EncodeWav(const uint8_t* samples, size_t sampleCount, int channels,
                               uint32_t rate);
