// SPDX-License-Identifier: GPL-3.0-or-later
// Targa encoding: the 18-byte header, then the pixels swapped to blue-green-red(-alpha) order,
// either as they are or as run-length packets that never cross the end of a row.
#include "formats/TgaWriter.h"

#include <cstring>

#include "base/ByteWriter.h"
#include "resources/TgaFormat.h"

namespace {

bool ImageIsStorable(const TgaImage& image) {
    if (image.width < 1 || image.width > kMaxTgaSide || image.height < 1 ||
        image.height > kMaxTgaSide) {
        return false;
    }
    if (image.bitsPerPixel != 24 && image.bitsPerPixel != 32) {
        return false;
    }
    const uint64_t expected = static_cast<uint64_t>(image.width) *
                              static_cast<uint64_t>(image.height) *
                              static_cast<uint64_t>(image.bitsPerPixel / 8);
    return image.pixels.size() == expected;
}

void WriteHeader(ByteWriter* out, const TgaImage& image, bool rle) {
    out->U8(0);                                  // identification field length
    out->U8(0);                                  // no colour map
    out->U8(rle ? kTgaTypeRunLength : kTgaTypeUncompressed);  // image type
    for (int i = 0; i < 5; ++i) {
        out->U8(0);                              // colour map fields: none
    }
    out->U16(0);                                 // x origin
    out->U16(0);                                 // y origin
    out->U16(static_cast<uint16_t>(image.width));
    out->U16(static_cast<uint16_t>(image.height));
    out->U8(static_cast<uint8_t>(image.bitsPerPixel));
    // Alpha channel depth in the low bits; origin bits left at zero.
    out->U8(image.bitsPerPixel == 32 ? 8 : 0);
}

void WritePixel(ByteWriter* out, const uint8_t* pixel, int bytesPerPixel) {
    out->U8(pixel[2]);
    out->U8(pixel[1]);
    out->U8(pixel[0]);
    if (bytesPerPixel == 4) {
        out->U8(pixel[3]);
    }
}

// Number of equal pixels starting at `start`, at most kMaxTgaPacketPixels and within the row.
int RunLength(const uint8_t* row, int start, int width, int bytesPerPixel) {
    const uint8_t* first = row + start * bytesPerPixel;
    int count = 1;
    while (start + count < width && count < kMaxTgaPacketPixels &&
           std::memcmp(first, row + (start + count) * bytesPerPixel, bytesPerPixel) == 0) {
        ++count;
    }
    return count;
}

// Runs of two or more equal pixels become run packets; everything else is gathered into raw
// packets of up to 128 pixels.
void WriteRleRow(ByteWriter* out, const uint8_t* row, int width, int bytesPerPixel) {
    int x = 0;
    while (x < width) {
        const int run = RunLength(row, x, width, bytesPerPixel);
        if (run >= 2) {
            out->U8(static_cast<uint8_t>(127 + run));
            WritePixel(out, row + x * bytesPerPixel, bytesPerPixel);
            x += run;
            continue;
        }
        int raw = 1;
        while (x + raw < width && raw < kMaxTgaPacketPixels &&
               RunLength(row, x + raw, width, bytesPerPixel) < 2) {
            ++raw;
        }
        out->U8(static_cast<uint8_t>(raw - 1));
        for (int i = 0; i < raw; ++i) {
            WritePixel(out, row + (x + i) * bytesPerPixel, bytesPerPixel);
        }
        x += raw;
    }
}

}  // namespace

std::vector<uint8_t> EncodeTga(const TgaImage& image, bool rle) {
    if (!ImageIsStorable(image)) {
        return {};
    }
    const int bytesPerPixel = image.bitsPerPixel / 8;
    const size_t rowBytes = static_cast<size_t>(image.width) * static_cast<size_t>(bytesPerPixel);
    ByteWriter out;
    out.bytes.reserve(18 + image.pixels.size() + (rle ? image.pixels.size() / 64 + 16 : 0));
    WriteHeader(&out, image, rle);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels.data() + static_cast<size_t>(y) * rowBytes;
        if (rle) {
            WriteRleRow(&out, row, image.width, bytesPerPixel);
            continue;
        }
        for (int x = 0; x < image.width; ++x) {
            WritePixel(&out, row + x * bytesPerPixel, bytesPerPixel);
        }
    }
    return out.bytes;
}

bool WriteTga(const std::string& path, const TgaImage& image, bool rle) {
    const std::vector<uint8_t> bytes = EncodeTga(image, rle);
    if (bytes.empty()) {
        return false;
    }
    return WriteFileBytes(path, bytes);
}
