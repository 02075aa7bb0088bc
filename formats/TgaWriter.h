// SPDX-License-Identifier: GPL-3.0-or-later
// Targa writer for tools and tests: uncompressed true colour (type 2) or run-length encoded
// true colour (type 10), 24 or 32 bits per pixel. The header carries no identification field,
// no colour map and a zero origin; pixels are stored blue, green, red (, alpha) in the order of
// the given rows, so the first row given is the first row stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TgaImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;        // 24 or 32
    std::vector<uint8_t> pixels;  // RGB or RGBA bytes, row after row, first row stored first
};

// The file's bytes; empty when the image cannot be stored or would not be read (a side
// outside 1...8192, a depth other than 24 or 32, or a pixel array whose length does not match
// the size).
std::vector<uint8_t> EncodeTga(const TgaImage& image, bool rle);

// Encodes and writes the file; false when the image cannot be stored or the file written.
bool WriteTga(const std::string& path, const TgaImage& image, bool rle);
