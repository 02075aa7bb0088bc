// SPDX-License-Identifier: GPL-3.0-or-later
// Targa writer: header bytes of both types and depths, the byte swap, run and raw packets, and
// images that cannot be stored.
#include "formats/TgaWriter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Encodes images built in memory and compares the result byte for byte, so a change in packet
// choice fails here even if the file would still decode to the same picture. MakeImage does not
// check that the pixels match the size and depth, which lets the refusal table build images that
// contradict themselves. The tables feed one parameterized test for accepted images and one for
// refused ones, and separate tests cover the packet length limit and the largest side.
TgaImage MakeImage(int width, int height, int bits, std::vector<uint8_t> pixels) {
    TgaImage image;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bits;
    image.pixels = std::move(pixels);
    return image;
}

struct EncodeCase {
    const char* label;
    // The pixels go in as red, green, blue and, at 32 bits, alpha; the expected body has red and
    // blue exchanged and alpha left in place.
    TgaImage image;
    bool rle;
    std::vector<uint8_t> body;  // the bytes after the 18-byte header
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.label; }

class TgaEncodeTable : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(TgaEncodeTable, HeaderAndPixelBytes) {
    const EncodeCase& c = GetParam();
    const std::vector<uint8_t> bytes = EncodeTga(c.image, c.rle);
    // A refused image gives no bytes, and the slices below need at least 18, so the test must stop
    // here.
    ASSERT_GE(bytes.size(), 18u);
    // The low bits of the descriptor hold the number of alpha bits per pixel, which is 8 at 32
    // bits and 0 at 24.
    const uint8_t descriptor = c.image.bitsPerPixel == 32 ? 8 : 0;
    // Type 10 is run-length true colour and type 2 plain true colour. Width and height are stored
    // low byte first, so a width of 300 would give 44, 1.
    const std::vector<uint8_t> header = {0, 0, static_cast<uint8_t>(c.rle ? 10 : 2), 0, 0, 0,
                                         0, 0, 0, 0, 0, 0,
                                         static_cast<uint8_t>(c.image.width & 0xFF),
                                         static_cast<uint8_t>(c.image.width >> 8),
                                         static_cast<uint8_t>(c.image.height & 0xFF),
                                         static_cast<uint8_t>(c.image.height >> 8),
                                         static_cast<uint8_t>(c.image.bitsPerPixel), descriptor};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 18), header);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 18, bytes.end()), c.body);
}

const std::vector<uint8_t> kTwoRgb = {1, 2, 3, 4, 5, 6};
const std::vector<uint8_t> kRunRgba = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 9, 8, 7, 6};

// A run packet of n pixels starts with 127 + n and holds one pixel; a raw packet starts with n - 1
// and holds all n. In rle32_run_then_raw three equal pixels give 130 and the single one after them
// gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TgaEncodeTable,
    ::testing::Values(
        EncodeCase{"plain24_swaps", MakeImage(2, 1, 24, kTwoRgb), false, {3, 2, 1, 6, 5, 4}},
        EncodeCase{"plain32_swaps", MakeImage(1, 1, 32, {10, 20, 30, 40}), false,
                   {30, 20, 10, 40}},
        EncodeCase{"rle24_raw_packet", MakeImage(2, 1, 24, kTwoRgb), true,
                   {1, 3, 2, 1, 6, 5, 4}},
        EncodeCase{"rle32_run_then_raw", MakeImage(4, 1, 32, kRunRgba), true,
                   {130, 3, 2, 1, 4, 0, 7, 8, 9, 6}},
        // Packets stop at the end of each row even when the next row continues the run.
        EncodeCase{"rle24_rows_split", MakeImage(1, 2, 24, {7, 7, 7, 7, 7, 7}), true,
                   {0, 7, 7, 7, 0, 7, 7, 7}}),
    [](const auto& info) { return std::string(info.param.label); });

// The full packets start with 127 + 128 = 255 and the last with 127 + 44 = 171.
TEST(TgaEncode, LongRunsSplitIntoPacketsOf128) {
    const std::vector<uint8_t> pixels(300 * 3, 5);
    const std::vector<uint8_t> bytes = EncodeTga(MakeImage(300, 1, 24, pixels), true);
    // 300 = 128 + 128 + 44: three run packets of four bytes each.
    const std::vector<uint8_t> body = {255, 5, 5, 5, 255, 5, 5, 5, 171, 5, 5, 5};
    ASSERT_EQ(bytes.size(), 18 + body.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 18, bytes.end()), body);
}

TEST(TgaEncode, LongRawStretchesSplitIntoPacketsOf128) {
    std::vector<uint8_t> pixels;
    // The first byte differs from pixel to pixel, so no two neighbours are equal and no run can
    // form.
    for (int i = 0; i < 130; ++i) {
        pixels.push_back(static_cast<uint8_t>(i));
        pixels.push_back(0);
        pixels.push_back(0);
    }
    const std::vector<uint8_t> bytes = EncodeTga(MakeImage(130, 1, 24, pixels), true);
    ASSERT_EQ(bytes.size(), 18u + 1 + 128 * 3 + 1 + 2 * 3);
    EXPECT_EQ(bytes[18], 127);
    // The second packet holds the remaining 130 - 128 = 2 pixels, so its first byte is 2 - 1 = 1.
    EXPECT_EQ(bytes[18 + 1 + 128 * 3], 1);
}

struct RefuseCase {
    const char* label;
    TgaImage image;
};

void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.label; }

class TgaRefuseTable : public ::testing::TestWithParam<RefuseCase> {};

// Both encodings must refuse the same images.
TEST_P(TgaRefuseTable, GivesNoBytes) {
    EXPECT_TRUE(EncodeTga(GetParam().image, false).empty());
    EXPECT_TRUE(EncodeTga(GetParam().image, true).empty());
}

// The 8193 cases carry a full buffer of 8193 * 3 bytes, so only the side length can be the reason
// for refusing. Likewise depth8 and depth16 have exactly the bytes their depth needs.
INSTANTIATE_TEST_SUITE_P(
    Cases, TgaRefuseTable,
    ::testing::Values(RefuseCase{"zero_width", MakeImage(0, 1, 24, {})},
                      RefuseCase{"zero_height", MakeImage(1, 0, 24, {})},
                      RefuseCase{"too_wide", MakeImage(65536, 1, 8, {})},
                      // Wider or higher than the decoder takes, though a header could say it.
                      RefuseCase{"wider_than_read",
                                 MakeImage(8193, 1, 24, std::vector<uint8_t>(8193 * 3))},
                      RefuseCase{"higher_than_read",
                                 MakeImage(1, 8193, 24, std::vector<uint8_t>(8193 * 3))},
                      RefuseCase{"depth8", MakeImage(1, 1, 8, {1})},
                      RefuseCase{"depth16", MakeImage(1, 1, 16, {1, 2})},
                      RefuseCase{"short_pixels", MakeImage(2, 1, 24, {1, 2, 3})},
                      RefuseCase{"long_pixels", MakeImage(1, 1, 24, {1, 2, 3, 4})}),
    [](const auto& info) { return std::string(info.param.label); });

// Together with the refused 8193 above, this pins the limit to exactly 8192.
TEST(TgaWriter, LargestSideTheDecoderTakesIsWritten) {
    EXPECT_FALSE(EncodeTga(MakeImage(8192, 1, 24, std::vector<uint8_t>(8192 * 3)), true).empty());
}

}  // namespace
