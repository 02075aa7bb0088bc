// SPDX-License-Identifier: GPL-3.0-or-later
// The Targa layout the engine reads and its tools write, shared by the decoder (resources/Tga)
// and the writer (formats/TgaWriter): uncompressed (type 2) and run-length encoded (type 10)
// true colour at 24 or 32 bits per pixel, with no identification field, no colour map and a
// zero origin.
//
//   offset 0   12 bytes  0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0 (type 2 or 10, nothing else)
//          12   u16      width
//          14   u16      height
//          16   u8       bits per pixel: 24 or 32
//          17   u8       image descriptor (ignored when read)
//          18            pixel data, blue, green, red (, alpha) per pixel
//
// Run-length data is a series of packets: a header byte h, then for h >= 128 one pixel written
// h - 127 times, otherwise h + 1 pixels written once each.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kTgaHeaderSize = 18;
constexpr uint8_t kTgaTypeUncompressed = 2;
constexpr uint8_t kTgaTypeRunLength = 10;
// Larger images are refused, so a header cannot ask for a huge allocation.
constexpr int kMaxTgaSide = 8192;
constexpr int kMaxTgaPacketPixels = 128;  // pixels of one run-length packet
