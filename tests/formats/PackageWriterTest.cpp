// SPDX-License-Identifier: GPL-3.0-or-later
// Package writer: the exact layout of header, directory and data, and names it refuses.
#include "formats/PackageWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "resources/PackageFormat.h"

namespace {

// Encodes small packages in memory and checks them twice: by fixed byte offsets and by reading
// them back with ParsePackageHeader and ParsePackageEntry. The offsets rest on a 76-byte header,
// then one 133-byte record per entry, then the entries' data. A refused package shows as an empty
// result.
TEST(PackageWriter, LaysOutHeaderDirectoryAndData) {
    const std::vector<uint8_t> bytes =
        EncodePackage({{"gui\\air.tga", {1, 2, 3}}, {"e", {}}, {"z", {9}}});
    ASSERT_EQ(bytes.size(), 76u + 3 * 133 + 4);
    EXPECT_EQ(std::memcmp(bytes.data(), "HPKG", 4), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 4), "Unnamed Halvek2 Package");
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 36), "Unnamed Author");
    EXPECT_EQ(bytes[68], 1);
    EXPECT_EQ(bytes[72], 3);

    uint32_t count = 0;
    ASSERT_TRUE(ParsePackageHeader(bytes.data(), bytes.size(), bytes.size(), &count));
    EXPECT_EQ(count, 3u);
    const struct {
        const char* name;
        uint32_t size;
    } expected[] = {{"gui\\air.tga", 3}, {"e", 0}, {"z", 1}};
    for (uint32_t i = 0; i < count; ++i) {
        PackageEntryInfo entry;
        ASSERT_TRUE(ParsePackageEntry(bytes.data() + 76 + 133 * i, 133, &entry));
        EXPECT_STREQ(entry.name, expected[i].name);
        EXPECT_EQ(entry.size, expected[i].size);
        EXPECT_EQ(bytes[76 + 133 * i + 128], 0) << "reserved byte";
    }
    // The three records take 3 * 133 = 399 bytes. The data follows in entry order without padding,
    // so the empty entry adds nothing between 3 and 9.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 76 + 399, bytes.end()),
              (std::vector<uint8_t>{1, 2, 3, 9}));
}

TEST(PackageWriter, EmptyPackageIsJustTheHeader) {
    const std::vector<uint8_t> bytes = EncodePackage({});
    ASSERT_EQ(bytes.size(), 76u);
    // Starts at a wrong value, so a parse that succeeds without setting the count fails the check
    // for 0.
    uint32_t count = 7;
    EXPECT_TRUE(ParsePackageHeader(bytes.data(), bytes.size(), bytes.size(), &count));
    EXPECT_EQ(count, 0u);
}

struct RefusedName {
    const char* label;
    // A std::string because its length can count a null inside the name; as a plain C string the
    // inner_nul case would end after its first letter.
    std::string name;
};

void PrintTo(const RefusedName& c, std::ostream* os) { *os << c.label; }

class PackageWriterRefuses : public ::testing::TestWithParam<RefusedName> {};

// The valid entry in front shows that one bad name refuses the whole package, not just its own
// entry.
TEST_P(PackageWriterRefuses, NamesThatCannotBeStored) {
    EXPECT_TRUE(EncodePackage({{"fine", {1}}, {GetParam().name, {2}}}).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PackageWriterRefuses,
                         ::testing::Values(RefusedName{"empty", ""},
                                           RefusedName{"len128", std::string(128, 'n')},
                                           RefusedName{"inner_nul", std::string("a\0b", 3)}),
                         [](const auto& info) { return std::string(info.param.label); });

// 127 characters and the null exactly fill the 128-byte name field; one character more is the
// refused len128 case.
TEST(PackageWriter, LongestNameKeepsItsTerminator) {
    const std::string name(127, 'n');
    const std::vector<uint8_t> bytes = EncodePackage({{name, {5}}});
    ASSERT_FALSE(bytes.empty());
    PackageEntryInfo entry;
    ASSERT_TRUE(ParsePackageEntry(bytes.data() + 76, 133, &entry));
    EXPECT_EQ(std::string(entry.name), name);
    EXPECT_EQ(bytes[76 + 127], 0);
}

}  // namespace
