// SPDX-License-Identifier: GPL-3.0-or-later
// Targa decoding: the exact header check, then either a copy of the pixels or the run-length
// packets, each pixel swapped from blue-green-red(-alpha) to red-green-blue(-alpha). Sizes are
// computed in 64 bits and checked against the bytes given before anything is read.
#include "resources/Tga.h"

#include <cstring>

#include "base/ByteReader.h"

namespace {

bool HeaderPrefixIs(const uint8_t* bytes, uint8_t type) {
    const uint8_t expected[12] = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return std::memcmp(bytes, expected, sizeof expected) == 0;
}

void CopySwapped(uint8_t* target, const uint8_t* source, size_t bytesPerPixel) {
    target[0] = source[2];
    target[1] = source[1];
    target[2] = source[0];
    if (bytesPerPixel == 4) {
        target[3] = source[3];
    }
}

// The caller has checked that the file holds every pixel.
void DecodeUncompressed(const uint8_t* bytes, uint64_t pixelCount, size_t bytesPerPixel,
                        uint8_t* target) {
    const uint8_t* source = bytes + kTgaHeaderSize;
    for (uint64_t i = 0; i < pixelCount; ++i) {
        CopySwapped(target, source, bytesPerPixel);
        target += bytesPerPixel;
        source += bytesPerPixel;
    }
}

bool DecodeRunLength(const uint8_t* bytes, size_t count, uint64_t pixelCount,
                     size_t bytesPerPixel, uint8_t* target) {
    ByteReader reader(bytes, count);
    reader.Skip(kTgaHeaderSize);
    uint64_t written = 0;
    uint8_t pixel[4];
    while (written < pixelCount) {
        uint8_t header = 0;
        if (!reader.U8(&header)) {
            return false;
        }
        const bool run = header >= 128;
        const uint64_t length = run ? header - 127u : header + 1u;
        if (written + length > pixelCount) {
            return false;
        }
        if (run) {
            if (!reader.Bytes(pixel, bytesPerPixel)) {
                return false;
            }
            for (uint64_t i = 0; i < length; ++i) {
                CopySwapped(target, pixel, bytesPerPixel);
                target += bytesPerPixel;
            }
        } else {
            for (uint64_t i = 0; i < length; ++i) {
                if (!reader.Bytes(pixel, bytesPerPixel)) {
                    return false;
                }
                CopySwapped(target, pixel, bytesPerPixel);
                target += bytesPerPixel;
            }
        }
        written += length;
    }
    return true;
}

}  // namespace

bool DecodeTga(const uint8_t* bytes, size_t count, TgaPixels* out) {
    if (bytes == nullptr || count < 12) {
        return false;
    }
    const bool runLength = HeaderPrefixIs(bytes, kTgaTypeRunLength);
    if (!runLength && !HeaderPrefixIs(bytes, kTgaTypeUncompressed)) {
        return false;
    }
    ByteReader reader(bytes, count);
    reader.Skip(12);
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t bits = 0;
    reader.U16(&width);
    reader.U16(&height);
    reader.U8(&bits);
    if (reader.failed) {
        return false;
    }
    // Eight-bit images are refused: the upload has no single-byte layout.
    if (width == 0 || height == 0 || (bits != 24 && bits != 32)) {
        return false;
    }
    if (width > kMaxTgaSide || height > kMaxTgaSide) {
        return false;
    }
    const size_t bytesPerPixel = bits / 8u;
    const uint64_t pixelCount = static_cast<uint64_t>(width) * height;
    if (!runLength && kTgaHeaderSize + pixelCount * bytesPerPixel > count) {
        return false;
    }
    // A packet covers at most 128 pixels with one header byte and at least one pixel value, so
    // data shorter than that cannot fill the image: refused before the image is allocated.
    if (runLength && kTgaHeaderSize + (pixelCount + 127) / 128 * (1 + bytesPerPixel) > count) {
        return false;
    }
    out->width = width;
    out->height = height;
    out->bitsPerPixel = bits;
    out->pixels.assign(static_cast<size_t>(pixelCount * bytesPerPixel), 0);
    if (runLength) {
        return DecodeRunLength(bytes, count, pixelCount, bytesPerPixel, out->pixels.data());
    }
    DecodeUncompressed(bytes, pixelCount, bytesPerPixel, out->pixels.data());
    return true;
}
