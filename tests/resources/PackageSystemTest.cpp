// SPDX-License-Identifier: GPL-3.0-or-later
// Package system: where a name is found (loose files over packages, packages in sorted order,
// letter case of entries), packages that do not hold together, empty entries, and the single
// buffer that each read replaces.
#include "resources/PackageSystem.h"

#include "base/Console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/ByteWriter.h"
#include "formats/PackageWriter.h"
#include "resources/PackageFormat.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A folder of its own under the working directory for each test, removed afterwards.
class DataFolder {
public:
    DataFolder() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("pkgtest_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        path = fs::path(name);
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~DataFolder() {
        std::error_code error;
        fs::remove_all(path, error);
    }
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
        const fs::path file = path / relative;
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(WriteFileBytes(file.string(), bytes));
    }
    void Attach(PackageSystem* system) const {
        std::snprintf(system->folder, sizeof system->folder, "%s", path.string().c_str());
    }
    fs::path path;
};

// A package whose directory claims more entries than the file holds.
std::vector<uint8_t> TruncatedDirectory() {
    std::vector<uint8_t> bytes = EncodePackage({{"gui\\air.tga", Bytes("T")}});
    ByteWriter patch;
    patch.bytes = bytes;
    patch.PatchU32(kPackageCountOffset, 5);
    return patch.bytes;
}

// A package whose only entry claims more bytes than follow the directory.
std::vector<uint8_t> EntryPastEnd() {
    std::vector<uint8_t> bytes = EncodePackage({{"gui\\air.tga", Bytes("E")}});
    ByteWriter patch;
    patch.bytes = bytes;
    patch.PatchU32(kPackageHeaderSize + kPackageEntryNameSize + 1, 1000);
    return patch.bytes;
}

std::vector<uint8_t> HeaderOnlyPart() {
    std::vector<uint8_t> bytes = EncodePackage({{"gui\\air.tga", Bytes("H")}});
    bytes.resize(40);
    return bytes;
}

struct DataFile {
    std::string path;  // relative to the data folder, '/' separated
    std::vector<uint8_t> bytes;
};

struct LookupCase {
    const char* label;
    std::vector<DataFile> files;  // written in this order
    const char* request;
    bool found;
    std::string expected;
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.label; }

class PackageLookupTable : public ::testing::TestWithParam<LookupCase> {};

TEST_P(PackageLookupTable, FindsTheRightBytes) {
    const LookupCase& c = GetParam();
    DataFolder folder;
    for (const DataFile& file : c.files) {
        folder.Write(file.path, file.bytes);
    }
    PackageSystem system;
    folder.Attach(&system);
    const uint8_t* bytes = system.ReadFile(c.request);
    if (!c.found) {
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(system.data, nullptr);
        EXPECT_EQ(system.size, 0u);
        return;
    }
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes, system.data);
    ASSERT_EQ(system.size, c.expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), system.size), c.expected);
}

const std::vector<uint8_t> kPackageA = EncodePackage({{"gui\\air.tga", Bytes("packaged A")}});
const std::vector<uint8_t> kPackageB = EncodePackage({{"gui\\air.tga", Bytes("packaged B")}});
const std::vector<uint8_t> kThreeEntries = EncodePackage({{"one.bin", Bytes("first")},
                                                          {"two.bin", Bytes("")},
                                                          {"sound\\three.wav", Bytes("third")}});

INSTANTIATE_TEST_SUITE_P(
    Cases, PackageLookupTable,
    ::testing::Values(
        LookupCase{"loose_with_backslash", {{"gui/air.tga", Bytes("loose")}}, "gui\\air.tga",
                   true, "loose"},
        LookupCase{"loose_over_packaged",
                   {{"a.hpk", kPackageA}, {"gui/air.tga", Bytes("loose")}}, "gui\\air.tga",
                   true, "loose"},
        LookupCase{"packaged", {{"a.hpk", kPackageA}}, "gui\\air.tga", true, "packaged A"},
        LookupCase{"entry_letter_case_ignored", {{"a.hpk", kPackageA}}, "GUI\\Air.TGA", true,
                   "packaged A"},
        LookupCase{"loose_letter_case_is_the_file_systems",
                   {{"gui/air.tga", Bytes("loose")}}, "GUI\\AIR.TGA", false, ""},
        LookupCase{"first_sorted_package_wins",
                   {{"b.hpk", kPackageB}, {"a.hpk", kPackageA}}, "gui\\air.tga", true,
                   "packaged A"},
        LookupCase{"later_package_holds_it",
                   {{"a.hpk", kThreeEntries}, {"b.hpk", kPackageB}}, "gui\\air.tga", true,
                   "packaged B"},
        LookupCase{"entries_are_found_past_earlier_ones", {{"a.hpk", kThreeEntries}},
                   "sound\\three.wav", true, "third"},
        LookupCase{"empty_entry", {{"a.hpk", kThreeEntries}}, "two.bin", true, ""},
        LookupCase{"empty_loose_file", {{"empty.txt", {}}}, "empty.txt", true, ""},
        LookupCase{"slash_is_not_a_backslash_in_entries", {{"a.hpk", kPackageA}},
                   "gui/air.tga", false, ""},
        LookupCase{"non_package_hpk_skipped",
                   {{"a.hpk", Bytes("this is not a package at all, only some text")},
                    {"b.hpk", kPackageB}},
                   "gui\\air.tga", true, "packaged B"},
        LookupCase{"truncated_directory_skipped",
                   {{"a.hpk", TruncatedDirectory()}, {"b.hpk", kPackageB}}, "gui\\air.tga", true,
                   "packaged B"},
        LookupCase{"truncated_directory_alone", {{"a.hpk", TruncatedDirectory()}},
                   "gui\\air.tga", false, ""},
        LookupCase{"entry_past_end_skipped",
                   {{"a.hpk", EntryPastEnd()}, {"b.hpk", kPackageB}}, "gui\\air.tga", true,
                   "packaged B"},
        LookupCase{"short_header_skipped",
                   {{"a.hpk", HeaderOnlyPart()}, {"b.hpk", kPackageB}}, "gui\\air.tga", true,
                   "packaged B"},
        LookupCase{"other_extension_not_searched", {{"a.pak", kPackageA}}, "gui\\air.tga",
                   false, ""},
        LookupCase{"extension_letter_case_ignored", {{"A.HPK", kPackageA}}, "gui\\air.tga",
                   true, "packaged A"},
        LookupCase{"folder_is_not_a_loose_file",
                   {{"gui/air.tga/inner", Bytes("x")}, {"a.hpk", kPackageA}}, "gui\\air.tga",
                   true, "packaged A"},
        LookupCase{"found_nowhere", {{"a.hpk", kPackageA}}, "gui\\water.tga", false, ""},
        LookupCase{"empty_folder", {}, "gui\\air.tga", false, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PackageSystem, EachReadReplacesTheOneBuffer) {
    DataFolder folder;
    folder.Write("a.hpk", kThreeEntries);
    folder.Write("loose.txt", Bytes("loose bytes"));
    PackageSystem system;
    folder.Attach(&system);

    ASSERT_NE(system.ReadFile("one.bin"), nullptr);
    EXPECT_EQ(system.size, 5u);
    const uint8_t* second = system.ReadFile("loose.txt");
    ASSERT_NE(second, nullptr);
    // The buffer now holds the second file only; the first pointer is no longer the buffer's.
    EXPECT_EQ(system.data, second);
    EXPECT_EQ(system.size, 11u);
    EXPECT_EQ(std::memcmp(second, "loose bytes", 11), 0);
    const uint8_t* third = system.ReadFile("sound\\three.wav");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(system.data, third);
    EXPECT_EQ(std::memcmp(third, "third", 5), 0);

    // A miss leaves the last buffer alone; Release empties it.
    EXPECT_EQ(system.ReadFile("missing.bin"), nullptr);
    EXPECT_EQ(system.data, third);
    system.Release();
    EXPECT_EQ(system.data, nullptr);
    EXPECT_EQ(system.size, 0u);
    EXPECT_EQ(system.ReadFile(nullptr), nullptr);
}

TEST(PackageSystem, GlobalReadsFromTheDataFolder) {
    EXPECT_STREQ(packageSystem.folder, "data");
}

// A package cut in half still supplies the entries whose bytes it holds; the ones it cannot
// are not found, and the console says once that the package is damaged. A file that is not a
// package at all is not reported.
TEST(PackageSystem, PackageCutInHalfIsReportedOnce) {
    DataFolder folder;
    std::vector<uint8_t> bytes = EncodePackage(
        {{"first.bin", Bytes("kept whole")}, {"second.bin", std::vector<uint8_t>(400, 7)}});
    bytes.resize(bytes.size() - 200);
    folder.Write("cut.hpk", bytes);
    folder.Write("other.hpk", Bytes("not a package"));
    PackageSystem system;
    folder.Attach(&system);
    console.Clear();
    ASSERT_NE(system.ReadFile("first.bin"), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(system.data), system.size), "kept whole");
    EXPECT_EQ(system.ReadFile("second.bin"), nullptr);
    EXPECT_EQ(system.ReadFile("second.bin"), nullptr);
    const std::string expected = "Package " + (folder.path / "cut.hpk").string() +
                                 " is damaged; files it cannot supply are skipped";
    // The line is long enough to wrap onto two log lines (the newest is line 0).
    EXPECT_EQ(std::string(console.log[1]) + console.log[0], expected);
    EXPECT_STREQ(console.log[2], "");
    EXPECT_EQ(system.ReadFile("missing.bin"), nullptr);
    EXPECT_STREQ(console.log[2], "");
}

// A package cut inside its header, its magic still there, is damage too, and said once.
TEST(PackageSystem, APackageCutInsideItsHeaderIsReported) {
    DataFolder folder;
    folder.Write("cut.hpk", HeaderOnlyPart());
    PackageSystem system;
    folder.Attach(&system);
    console.Clear();
    EXPECT_EQ(system.ReadFile("gui\\air.tga"), nullptr);
    EXPECT_EQ(system.ReadFile("gui\\air.tga"), nullptr);
    const std::string expected = "Package " + (folder.path / "cut.hpk").string() +
                                 " is damaged; files it cannot supply are skipped";
    EXPECT_EQ(std::string(console.log[1]) + console.log[0], expected);
    EXPECT_STREQ(console.log[2], "");
}

// Names that would leave the data folder are refused before any file is opened, with one line
// naming each (once, however often it is asked for): the files they point at are there and are
// never read. A refused read leaves the last buffer as it was.
TEST(PackageSystem, NamesLeavingTheDataFolderAreRefused) {
    DataFolder folder;
    folder.Write("outside/secret.tga", Bytes("secret"));
    folder.Write("d1/d2/d3/inside.tga", Bytes("inside"));
    PackageSystem system;
    std::snprintf(system.folder, sizeof system.folder, "%s",
                  (folder.path / "d1" / "d2" / "d3").string().c_str());
    ASSERT_NE(system.ReadFile("inside.tga"), nullptr);
    const uint8_t* kept = system.data;
    const std::string absolute = fs::absolute(folder.path / "outside" / "secret.tga").string();
    const struct {
        std::string name;
        const char* fault;
    } cases[] = {
        {"..\\..\\..\\outside\\secret.tga", "has a '..' part"},
        {"../../../outside/secret.tga", "has a '..' part"},
        {"sub\\..\\..\\..\\..\\outside\\secret.tga", "has a '..' part"},
        {absolute, "starts with a separator"},
        {"\\etc\\passwd", "starts with a separator"},
        {"C:\\outside\\secret.tga", "has a drive letter"},
    };
    for (const auto& c : cases) {
        console.Clear();
        EXPECT_EQ(system.ReadFile(c.name.c_str()), nullptr) << c.name;
        EXPECT_EQ(system.ReadFile(c.name.c_str()), nullptr) << c.name;
        EXPECT_EQ(system.lastRead.status, FILE_READ_REFUSED) << c.name;
        EXPECT_EQ(system.data, kept) << c.name;
        std::string logged;
        for (int i = kConsoleLines - 1; i >= 0; --i) {
            logged += console.log[i];
        }
        EXPECT_EQ(logged, "Data name " + c.name + " refused: it " + c.fault);
    }
}

}  // namespace
