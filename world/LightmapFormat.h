// SPDX-License-Identifier: GPL-3.0-or-later
// The lightmap chunk layout ("HLLM", a chunk of a location file), shared by the reader
// (Lightmapper::ReadChunk) and the writer (formats/LightmapWriter). Little-endian,
// byte-packed:
//
//   "HLLM" u32 size  u32 sheetCount  u32 regionCount  u16 entryCount
//   entryCount x { u16 objectIndex  u32 cornerCount  cornerCount x 12-byte corner record }
//   sheetCount x 196608 bytes of sheet image (rows of 768 bytes, R G B per texel)
//
// A corner record is u32 sheet, f32 u, f32 v: the sheet is one of the chunk's (below its
// sheet count) or 128 and above for a triangle without a lightmap. Object indices are below
// 512, sheets at most 128.
#pragma once

#include "world/LocationFormat.h"

#include <cstdint>

constexpr char kLightmapMagic[4] = {'H', 'L', 'L', 'M'};
constexpr uint32_t kLightmapFixedBytes = 18;  // header, sheet count, region count, entries
constexpr uint32_t kLightmapEntryBytes = 6;   // object index and corner count
constexpr uint32_t kLightmapCornerBytes = 12;
constexpr int kMaxSheets = 128;
constexpr int kSheetSide = 256;               // texels per sheet side
constexpr int kSheetBytes = kSheetSide * kSheetSide * 3;
