// SPDX-License-Identifier: GPL-3.0-or-later
// The flare-list file layout (".hfl"), shared by the reader (world/FlareList) and the writer
// (formats/FlareListWriter). Little-endian:
//
//   0  "HFLR"
//   4  u32 file size: 24 + 80 x record count
//   8  f32 source x, y, z (engine axes, as stored)
//  20  u32 record count
//  24  the records, 80 bytes each, in drawing order:
//      52-byte NUL-padded texture name (at most 51 characters), f32 axis position, half size,
//      alpha, red, green, blue, u8 rotate, centre fade, distance fade, reserved (0)
//
// The reader keeps the first 100 records.
#pragma once

constexpr char kFlareListMagic[4] = {'H', 'F', 'L', 'R'};
constexpr int kMaxFlareRecords = 100;
constexpr int kFlareHeaderBytes = 24;
constexpr int kFlareRecordBytes = 80;
constexpr int kFlareTextureNameBytes = 52;
