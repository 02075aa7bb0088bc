// SPDX-License-Identifier: GPL-3.0-or-later
// The RIFF WAVE layout the sound system reads and the tools write, shared by the parser
// (audio/Wav) and the writer (formats/WavWriter). Little-endian:
//
//   "RIFF" u32 size  "WAVE"  then chunks: 4-byte id  u32 content size  content (padded to even)
//   "fmt "  16 bytes: u16 format tag (1, integer PCM)  u16 channels  u32 rate  u32 byte rate
//                     u16 block align  u16 bits per sample
//   "data"  the interleaved samples
#pragma once

#include <cstdint>

constexpr char kRiffMagic[4] = {'R', 'I', 'F', 'F'};
constexpr char kWaveMagic[4] = {'W', 'A', 'V', 'E'};
constexpr char kFmtChunkId[4] = {'f', 'm', 't', ' '};
constexpr char kDataChunkId[4] = {'d', 'a', 't', 'a'};
constexpr uint32_t kRiffHeaderBytes = 12;   // "RIFF", size, "WAVE"
constexpr uint32_t kWavChunkHeaderBytes = 8;
constexpr uint32_t kFmtChunkBytes = 16;
constexpr uint16_t kWavFormatPcm = 1;
