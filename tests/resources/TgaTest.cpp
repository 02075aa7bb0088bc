// SPDX-License-Identifier: GPL-3.0-or-later
// Targa decoding: both types at both depths, run and raw packets, the exact header rules, the
// size limits, and truncation at every byte.
#include "resources/Tga.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "formats/TgaWriter.h"

namespace {

// A small image whose rows differ and which holds both runs and single pixels.
TgaImage Sample(int bits, int width = 5, int height = 3) {
    // Rows of the default 5 x 3 image start with three equal pixels, then two that differ from
    // them and from each other. Row 1 has the shades 10, 10, 10, 43, 44, so a run-length encoder
    // meets both kinds of packet. The highest shade is 84, so adding 1 or 2 for the next channels
    // stays within a byte.
    TgaImage image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bits;
    const int bytesPerPixel = bits / 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t shade = static_cast<uint8_t>(x < 3 ? 10 * y : 40 * y + x);
            // The three colour channels differ, so a decoder that mixed up their order would not
            // match. The fixed 200 is alpha, and is left out at 24 bits because only bytesPerPixel
            // values are copied.
            const uint8_t channel[4] = {shade, static_cast<uint8_t>(shade + 1),
                                        static_cast<uint8_t>(shade + 2), 200};
            image.pixels.insert(image.pixels.end(), channel, channel + bytesPerPixel);
        }
    }
    return image;
}

struct RoundTripCase {
    const char* label;
    int bits;
    bool rle;
};

// GoogleTest finds this overload by argument type and prints the label when a case fails, instead
// of a dump of the struct's bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.label; }

class TgaRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Encodes the sample, decodes it back, then decodes each shorter prefix of the same file. The
// prefix loop also demands that the encoder adds nothing after the pixel data that the decoder
// could do without.
TEST_P(TgaRoundTrip, DecodesWhatWasWrittenAndFailsOnEveryTruncation) {
    const RoundTripCase& c = GetParam();
    const TgaImage image = Sample(c.bits);
    const std::vector<uint8_t> file = EncodeTga(image, c.rle);
    ASSERT_FALSE(file.empty());
    TgaPixels decoded;
    ASSERT_TRUE(DecodeTga(file.data(), file.size(), &decoded));
    EXPECT_EQ(decoded.width, image.width);
    EXPECT_EQ(decoded.height, image.height);
    EXPECT_EQ(decoded.bitsPerPixel, c.bits);
    EXPECT_EQ(decoded.pixels, image.pixels);
    for (size_t length = 0; length < file.size(); ++length) {
        // A fresh result for each length, so nothing left by an earlier decode can affect the
        // next.
        TgaPixels cut;
        EXPECT_FALSE(DecodeTga(file.data(), length, &cut)) << "length " << length;
    }
    // Bytes after the image are ignored.
    std::vector<uint8_t> padded = file;
    padded.insert(padded.end(), 7, 0xEE);
    TgaPixels withTail;
    ASSERT_TRUE(DecodeTga(padded.data(), padded.size(), &withTail));
    EXPECT_EQ(withTail.pixels, image.pixels);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TgaRoundTrip,
                         ::testing::Values(RoundTripCase{"plain24", 24, false},
                                           RoundTripCase{"plain32", 32, false},
                                           RoundTripCase{"rle24", 24, true},
                                           RoundTripCase{"rle32", 32, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// Builds the 18-byte Targa header with the fields a case does not choose left at zero. Width and
// height are stored low byte first at offsets 12 and 14: 8193 is 0x2001 and becomes 1, 32. The
// depth is at offset 16 and the descriptor at 17.
std::vector<uint8_t> Header(uint8_t type, uint16_t width, uint16_t height, uint8_t bits) {
    return {0,
            0,
            type,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            static_cast<uint8_t>(width & 0xFF),
            static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(height & 0xFF),
            static_cast<uint8_t>(height >> 8),
            bits,
            0};
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The vector is taken by value, so the shared sample files stay unchanged. The offset must lie
// inside the file, as the index is not checked.
std::vector<uint8_t> WithByte(std::vector<uint8_t> bytes, size_t offset, uint8_t value) {
    bytes[offset] = value;
    return bytes;
}

std::vector<uint8_t> Repeated(const std::vector<uint8_t>& pixel, int times) {
    std::vector<uint8_t> out;
    for (int i = 0; i < times; ++i) {
        out.insert(out.end(), pixel.begin(), pixel.end());
    }
    return out;
}

// Both files decode as they stand, so a header case that changes one byte of them can only be
// refused because of that byte.
const std::vector<uint8_t> kPlain24 = EncodeTga(Sample(24), false);
const std::vector<uint8_t> kRle32 = EncodeTga(Sample(32), true);

struct DecodeCase {
    const char* label;
    std::vector<uint8_t> file;
    bool ok;
    // In decoded order, red first, whereas the file stores blue first: file bytes 1, 2, 3 are
    // expected as 3, 2, 1. Alpha stays last.
    std::vector<uint8_t> pixels;  // expected when ok
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.label; }

class TgaDecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TgaDecodeTable, AcceptsOrRefuses) {
    const DecodeCase& c = GetParam();
    TgaPixels decoded;
    // Stops here on a wrong verdict, so pixels are compared only for a file that was meant to
    // decode and did.
    ASSERT_EQ(DecodeTga(c.file.data(), c.file.size(), &decoded), c.ok);
    if (c.ok) {
        EXPECT_EQ(decoded.pixels, c.pixels);
    }
}

// A packet's first byte has its high bit set for a run, and its low seven bits hold the pixel
// count less one: 130 is a run of 3, 1 is two raw pixels, 255 is a run of 128. A packet reaching
// past the last pixel refuses the whole file instead of being clipped, and so does data that ends
// before the image is full, as when 129 supplies 2 of 3 pixels.
INSTANTIATE_TEST_SUITE_P(
    Packets, TgaDecodeTable,
    ::testing::Values(
        DecodeCase{"run_packet", Join(Header(10, 3, 1, 24), {130, 1, 2, 3}), true,
                   {3, 2, 1, 3, 2, 1, 3, 2, 1}},
        DecodeCase{"raw_packet", Join(Header(10, 2, 1, 24), {1, 1, 2, 3, 4, 5, 6}), true,
                   {3, 2, 1, 6, 5, 4}},
        DecodeCase{"run_alpha_kept", Join(Header(10, 2, 1, 32), {129, 1, 2, 3, 4}), true,
                   {3, 2, 1, 4, 3, 2, 1, 4}},
        // Packets may continue across the end of a row.
        DecodeCase{"packets_span_rows", Join(Header(10, 2, 2, 24), {0, 9, 9, 9, 130, 1, 2, 3}),
                   true, {9, 9, 9, 3, 2, 1, 3, 2, 1, 3, 2, 1}},
        DecodeCase{"longest_run", Join(Header(10, 128, 1, 24), {255, 7, 8, 9}), true,
                   Repeated({9, 8, 7}, 128)},
        DecodeCase{"run_past_image_end", Join(Header(10, 2, 1, 24), {130, 1, 2, 3}), false, {}},
        DecodeCase{"raw_past_image_end", Join(Header(10, 1, 1, 24), {1, 1, 2, 3, 4, 5, 6}),
                   false, {}},
        DecodeCase{"run_pixel_short", Join(Header(10, 3, 1, 32), {130, 1, 2, 3}), false, {}},
        DecodeCase{"raw_second_pixel_short", Join(Header(10, 2, 1, 24), {1, 1, 2, 3, 4, 5}),
                   false, {}},
        DecodeCase{"packets_end_early", Join(Header(10, 3, 1, 24), {129, 1, 2, 3}), false, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// Each refusal is kept apart from a plain lack of data where it could be confused with it: the
// 8193-wide image comes with all its 8193 * 3 bytes, and the 8-bit cases with more than their one
// pixel needs. The descriptor is the exception to the strict fields: setting 0x20, Targa's
// top-origin bit, leaves the row order as it was.
INSTANTIATE_TEST_SUITE_P(
    Headers, TgaDecodeTable,
    ::testing::Values(
        DecodeCase{"descriptor_ignored", WithByte(kPlain24, 17, 0x20), true, Sample(24).pixels},
        DecodeCase{"identification_length", WithByte(kPlain24, 0, 1), false, {}},
        DecodeCase{"colour_map_type", WithByte(kPlain24, 1, 1), false, {}},
        DecodeCase{"colour_map_field", WithByte(kRle32, 5, 4), false, {}},
        DecodeCase{"x_origin", WithByte(kPlain24, 8, 1), false, {}},
        DecodeCase{"y_origin_high_byte", WithByte(kRle32, 11, 1), false, {}},
        DecodeCase{"type_colour_mapped", WithByte(kPlain24, 2, 1), false, {}},
        DecodeCase{"type_grey", WithByte(kPlain24, 2, 3), false, {}},
        DecodeCase{"type_rle_grey", WithByte(kRle32, 2, 11), false, {}},
        DecodeCase{"depth8_plain", Join(Header(2, 1, 1, 8), {1, 2, 3, 4}), false, {}},
        DecodeCase{"depth8_rle", Join(Header(10, 1, 1, 8), {128, 1, 2, 3, 4}), false, {}},
        DecodeCase{"depth16", Join(Header(2, 1, 1, 16), {1, 2}), false, {}},
        DecodeCase{"zero_width", Header(2, 0, 1, 24), false, {}},
        DecodeCase{"zero_height", Join(Header(10, 1, 0, 32), {128, 1, 2, 3, 4}), false, {}},
        DecodeCase{"widest_allowed_data_short", Join(Header(10, 8192, 1, 24), {255, 0, 0, 0}), false, {}},
        DecodeCase{"too_wide", Join(Header(2, 8193, 1, 24), std::vector<uint8_t>(8193 * 3)),
                   false, {}},
        DecodeCase{"too_high", Join(Header(10, 1, 8193, 24), {255, 0, 0, 0}), false, {}},
        DecodeCase{"huge_declared_short_data", Join(Header(2, 65535, 65535, 32), {1, 2, 3, 4}),
                   false, {}},
        DecodeCase{"eleven_bytes", std::vector<uint8_t>(kPlain24.begin(), kPlain24.begin() + 11),
                   false, {}},
        DecodeCase{"no_depth_byte",
                   std::vector<uint8_t>(kPlain24.begin(), kPlain24.begin() + 16), false, {}},
        DecodeCase{"rle_header_without_data",
                   std::vector<uint8_t>(kRle32.begin(), kRle32.begin() + 17), false, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TgaDecode, LargestSideDecodes) {
    std::vector<uint8_t> file = Header(10, 8192, 2, 24);
    // 8192 x 2 is 16384 pixels, exactly 128 runs of 128.
    for (int i = 0; i < 128; ++i) {
        file.insert(file.end(), {255, 4, 5, 6});
    }
    TgaPixels decoded;
    ASSERT_TRUE(DecodeTga(file.data(), file.size(), &decoded));
    EXPECT_EQ(decoded.width, 8192);
    EXPECT_EQ(decoded.pixels.size(), 8192u * 2 * 3);
    // The last decoded byte is the blue of the last pixel, which comes first in the packet's 4, 5,
    // 6.
    EXPECT_EQ(decoded.pixels.back(), 4);
}

}  // namespace

// Run-length data too short to fill the image is refused before the image is allocated: an
// 8192 x 8192 x 32 header with a few packets would otherwise clear 256 MiB first.
TEST(TgaDecode, ShortRunLengthDataAllocatesNothing) {
    // A run packet covers at most 128 pixels, so the pixel count sets a least number of packets.
    // 256 x 256 is 65536 pixels and needs 512; 511 leave 128 pixels unfilled. The 8192-sided image
    // would need 524288.
    const struct {
        const char* label;
        int side;
        int bits;
        size_t packets;  // full 128-pixel run packets supplied
        bool ok;
    } cases[] = {
        {"largest_image_few_packets", 8192, 32, 4, false},
        {"one_packet_short_of_the_minimum", 256, 24, 511, false},
        {"exactly_the_minimum", 256, 24, 512, true},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = Header(10, c.side, c.side, c.bits);
        for (size_t i = 0; i < c.packets; ++i) {
            file.push_back(255);
            // One pixel's worth of bytes follows each count byte, 3 or 4 by depth; their value
            // does not matter here.
            file.insert(file.end(), static_cast<size_t>(c.bits / 8), 7);
        }
        TgaPixels decoded;
        EXPECT_EQ(DecodeTga(file.data(), file.size(), &decoded), c.ok) << c.label;
        if (!c.ok) {
            // Capacity is checked, not size, because a vector that was filled and then cleared has
            // size 0 but still keeps its memory.
            EXPECT_EQ(decoded.pixels.capacity(), 0u) << c.label;
        }
    }
}
