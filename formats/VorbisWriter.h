// SPDX-License-Identifier: GPL-3.0-or-later
// Ogg Vorbis encoding of 16-bit PCM with libvorbisenc: music for the data build and small
// fixtures for the music tests. The whole stream is produced in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Interleaved signed 16-bit samples, frameCount frames of `channels` samples each, encoded
// with the variable-bit-rate quality -0.1 .. 1.0. Empty on any encoder failure.
std::vector<uint8_t> EncodeOggVorbis(const int16_t* samples, size_t frameCount, int channels,
                                     uint32_t rate, float quality);
