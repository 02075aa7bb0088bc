// SPDX-License-Identifier: GPL-3.0-or-later
// The location file layout, shared by the reader (world/Location) and the writer
// (formats/LocationWriter). Little-endian, byte-packed; points stored Z-up and read as
// (x, z, -y):
//
//   "HLOC" u32 size  u16 nameLength  name     the size counts the whole file, "HEND" included
//   then chunks, each: 4 magic bytes  u32 size (counting its 8-byte header)  content
//     "HLST"  u16 count, per object: u16+name  u16+texture name  "HMDL" model block
//     "HLEN"  u16 count, per entity: u16+name  3 f32 position  3 f32 rotation  u16+text
//     "HLLM"  the lightmaps (world/LightmapFormat.h)
//     "HEND"  size field 0: the end of the list
//   Any other chunk is skipped by its size. A chunk's content is read within its declared
//   size, and the next chunk starts right after it.
#pragma once

#include <cstdint>

constexpr char kLocationMagic[4] = {'H', 'L', 'O', 'C'};
constexpr char kObjectListMagic[4] = {'H', 'L', 'S', 'T'};
constexpr char kEntityListMagic[4] = {'H', 'L', 'E', 'N'};
constexpr char kEndChunkMagic[4] = {'H', 'E', 'N', 'D'};
constexpr uint32_t kChunkHeaderBytes = 8;     // magic and size
constexpr int kMaxLocationObjects = 512;      // objects of a location; one record array each
constexpr int kMaxLocationEntities = 512;
constexpr int kLocationNameBytes = 50;        // names keep at most 49 characters and a NUL
constexpr int kTextureNameBytes = 260;        // texture file names at most 259 and a NUL
constexpr uint32_t kMaxLocationText = 0xFFFF; // names and property texts have 16-bit lengths
