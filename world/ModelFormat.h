// SPDX-License-Identifier: GPL-3.0-or-later
// The model file layout: an "HMDL" block of keyframes, each an "HMSH" block. Shared by the
// reader (world/Model) and the writer (formats/ModelWriter). Little-endian, byte-packed;
// points stored Z-up and read as (x, z, -y):
//
//   "HMDL" u32 size  u16 frameCount  u8 flags  then frameCount "HMSH" blocks
//   "HMSH" u32 size  u16 nameLength  name  u16 V  V x 3 f32 positions
//   frame 0 only:    u16 T  T x 3 u16 vertex indices  u16 U  U x 3 f32 (u, v, w)
//                    u16 X  X x 3 u16 texture indices  T x 4 x 3 f32 normals (face, corners)
//
// A block's size counts its 8-byte header and everything in it (an "HMDL" holds its frames);
// the reader reads nothing past it and goes on after it. Every count is 16 bits.
#pragma once

#include <cstdint>

constexpr char kModelMagic[4] = {'H', 'M', 'D', 'L'};
constexpr char kMeshMagic[4] = {'H', 'M', 'S', 'H'};
constexpr uint32_t kBlockHeaderBytes = 8;   // magic and size
constexpr int kMaxFrames = 512;             // keyframes a model holds
constexpr uint32_t kMaxModelCount = 0xFFFF; // vertices, triangles, coordinates, name bytes
