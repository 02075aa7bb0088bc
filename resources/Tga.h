// SPDX-License-Identifier: GPL-3.0-or-later
// Targa decoding for the texture cache: uncompressed (type 2) and run-length encoded (type 10)
// true colour at 24 or 32 bits per pixel, with no identification field, no colour map and a
// zero origin. Pixels come out red, green, blue (, alpha) in the file's row order; the origin
// bits of the descriptor are ignored.
//
// The layout is drawn in resources/TgaFormat.h.
#pragma once

#include "resources/TgaFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>


struct TgaPixels {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;         // 24 or 32
    std::vector<uint8_t> pixels;  // width x height pixels of bitsPerPixel / 8 bytes
};

// Decodes the bytes into out; false (out unspecified) when they are not such an image or the
// pixel data is short.
bool DecodeTga(const uint8_t* bytes, size_t count, TgaPixels* out);
