// Targa decoding for the texture cache: uncompressed (type 2) and run-length encoded (type 10)
// true colour at 24 or 32 bits per pixel, with no identification field, no colour map and a
// zero origin. Pixels come out red, green, blue (, alpha) in the file's row order; the origin
// bits of the descriptor are ignored.
//
//   offset 0   12 bytes  0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0 (type 2 or 10, nothing else)
//          12   u16      width
//          14   u16      height
//          16   u8       bits per pixel: 24 or 32
//          17   u8       image descriptor (ignored)
//          18            pixel data, blue, green, red (, alpha) per pixel
//
// Run-length data is a series of packets: a header byte h, then for h >= 128 one pixel written
// h - 127 times, otherwise h + 1 pixels written once each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t kTgaHeaderSize = 18;
// Larger images are refused, so a header cannot ask for a huge allocation.
constexpr int kMaxTgaSide = 8192;

struct TgaPixels {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;         // 24 or 32
    std::vector<uint8_t> pixels;  // width x height pixels of bitsPerPixel / 8 bytes
};

// Decodes the bytes into out; false (out unspecified) when they are not such an image or the
// pixel data is short.
bool DecodeTga(const uint8_t* bytes, size_t count, TgaPixels* out);
