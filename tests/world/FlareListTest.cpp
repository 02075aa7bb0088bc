// SPDX-License-Identifier: GPL-3.0-or-later
// Flare-list reading: records kept in order, the 100-record table limit, short and foreign
// files, all from fixtures made by the flare-list writer.
#include "world/FlareList.h"

#include "formats/FlareListWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Encodes synthetic flare lists to bytes in memory and parses them back, so no fixture file is
// read from disk. MakeList derives the name, position, size and flags of a record from its index,
// which lets a test recompute what any record must hold. Parse's result tells three outcomes
// apart: 1 for a list that was read, 0 for one cut short, and the byte count for a file with
// another magic. The parameterised tests vary the record count and the length of the cut.
FlareListDescription MakeList(int count) {
    FlareListDescription d;
    d.source[0] = -80.0f;
    d.source[1] = 50.0f;
    d.source[2] = -288.0f;
    for (int i = 0; i < count; ++i) {
        FlareElement e;
        e.textureName = "flare" + std::to_string(i) + ".tga";
        // Steps of 0.25 from -1 and of 1 from 10 are exact in a float, so the tests can compare
        // with EXPECT_EQ: record 2 gets -0.5 and 12.
        e.axisPosition = 0.25f * static_cast<float>(i) - 1.0f;
        e.halfSize = 10.0f + static_cast<float>(i);
        e.alpha = 0.5f;
        e.red = 0.1f;
        e.green = 0.2f;
        e.blue = 0.3f;
        // The flags follow different periods: record 1 has all three on, record 0 none, record 3
        // only rotate.
        e.rotate = (i % 2) == 1;
        e.centreFade = (i % 3) == 1;
        e.distanceFade = (i % 5) == 1;
        d.elements.push_back(e);
    }
    return d;
}

TEST(FlareList, KeepsHeaderAndRecordsInOrder) {
    const auto bytes = EncodeFlareList(MakeList(3));
    FlareList list;
    ASSERT_EQ(list.Parse(bytes.data(), bytes.size()), 1u);
    EXPECT_EQ(list.source[0], -80.0f);
    EXPECT_EQ(list.source[1], 50.0f);
    EXPECT_EQ(list.source[2], -288.0f);
    ASSERT_EQ(list.recordCount, 3u);
    for (int i = 0; i < 3; ++i) {
        const FlareRecord* r = list.records[i];
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->textureName, ("flare" + std::to_string(i) + ".tga").c_str());
        EXPECT_EQ(r->axisPosition, 0.25f * static_cast<float>(i) - 1.0f);
        EXPECT_EQ(r->halfSize, 10.0f + static_cast<float>(i));
        EXPECT_EQ(r->alpha, 0.5f);
        EXPECT_EQ(r->blue, 0.3f);
        EXPECT_EQ(r->rotate, (i % 2) == 1 ? 1 : 0);
        EXPECT_EQ(r->centreFade, (i % 3) == 1 ? 1 : 0);
        EXPECT_EQ(r->distanceFade, (i % 5) == 1 ? 1 : 0);
    }
    // Slots past the last record stay null.
    EXPECT_EQ(list.records[3], nullptr);
}

struct CountCase {
    const char* label;
    int written;
    uint32_t kept;
};

class FlareListCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(FlareListCounts, KeepsAtMostTheTable) {
    const CountCase& c = GetParam();
    const auto bytes = EncodeFlareList(MakeList(c.written));
    FlareList list;
    ASSERT_EQ(list.Parse(bytes.data(), bytes.size()), 1u);
    EXPECT_EQ(list.recordCount, c.kept);
    // With no records kept, kept - 1 would wrap round as an unsigned number and index far outside
    // the table.
    if (c.kept > 0) {
        EXPECT_STREQ(list.records[c.kept - 1]->textureName,
                     ("flare" + std::to_string(c.kept - 1) + ".tga").c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, FlareListCounts,
                         ::testing::Values(CountCase{"none", 0, 0}, CountCase{"one", 1, 1},
                                           CountCase{"full", 100, 100},
                                           CountCase{"over", 101, 100},
                                           CountCase{"far_over", 250, 100}),
                         [](const auto& info) { return std::string(info.param.label); });

struct ShortCase {
    const char* label;
    // Three records make 24 + 3 * 80 = 264 bytes. Cutting 80 leaves two whole records and must
    // still fail; cutting 245 leaves 19 bytes of the header, and cutting 262 leaves 2 bytes of the
    // magic.
    size_t cut;  // bytes removed from the end of a three-record file
};

class FlareListShort : public ::testing::TestWithParam<ShortCase> {};

TEST_P(FlareListShort, FailsAndStaysEmpty) {
    const auto full = EncodeFlareList(MakeList(3));
    const size_t size = full.size() - GetParam().cut;
    FlareList list;
    // A list loaded before must not survive a failed parse.
    const auto good = EncodeFlareList(MakeList(2));
    // Fills two slots first, so the empty table checked below comes from the failed parse and not
    // from a fresh object.
    ASSERT_EQ(list.Parse(good.data(), good.size()), 1u);
    EXPECT_EQ(list.Parse(full.data(), size), 0u);
    EXPECT_EQ(list.recordCount, 0u);
    EXPECT_EQ(list.records[0], nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, FlareListShort,
    ::testing::Values(ShortCase{"one_byte_of_last_record", 1},
                      ShortCase{"whole_last_record", 80}, ShortCase{"all_records", 240},
                      ShortCase{"inside_header", 240 + 5}, ShortCase{"inside_magic", 240 + 22}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FlareList, ForeignFileCountsAsLoadedWithNoRecords) {
    auto bytes = EncodeFlareList(MakeList(2));
    std::memcpy(bytes.data(), "XXXX", 4);
    FlareList list;
    // The result is the size of the whole file, a 24-byte header and two 80-byte records, so it is
    // non-zero although no record is kept.
    EXPECT_EQ(list.Parse(bytes.data(), bytes.size()), 24u + 160u);
    EXPECT_EQ(list.recordCount, 0u);
}

TEST(FlareList, UnterminatedNameIsCutInsideItsField) {
    auto bytes = EncodeFlareList(MakeList(1));
    // Overwrites the whole 52-byte name field of the first record, which starts right after the
    // header, leaving no terminator in it. The parsed name keeps 51 characters, with the last byte
    // for the terminator.
    std::memset(bytes.data() + 24, 'x', 52);
    FlareList list;
    ASSERT_EQ(list.Parse(bytes.data(), bytes.size()), 1u);
    EXPECT_EQ(std::strlen(list.records[0]->textureName), 51u);
}

TEST(FlareList, LoadWithoutPackageSystemFails) {
    FlareList list;
    EXPECT_FALSE(list.Load(nullptr, "test.hfl"));
}

}  // namespace
