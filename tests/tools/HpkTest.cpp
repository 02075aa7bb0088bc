// SPDX-License-Identifier: GPL-3.0-or-later
// The hpk tool run as a program: a folder packed, listed and extracted gives back the same
// bytes and the game reads from the package; files named inside a base folder; every error
// exits non-zero with a message; entries that would land outside the target are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "base/ByteWriter.h"
#include "formats/PackageWriter.h"
#include "resources/PackageSystem.h"
#include "tests/tools/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// The tool as built beside the tests; the tests run in the build folder.
const char* const kHpk = "tools/hpk/hpk";

ToolRun RunHpk(const std::string& arguments) {
    return RunTool(std::string(kHpk) + " " + arguments);
}

// Takes the characters without a terminating zero, so the sizes expected from the list command are
// plain text lengths: "air picture" gives 11.
std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::vector<uint8_t> bytes;
    ReadFileBytes(path.string(), &bytes);
    return bytes;
}

// Every regular file under the folder, by its '/' path inside it.
std::map<std::string, std::vector<uint8_t>> Tree(const fs::path& folder) {
    // Keyed by relative path, so two folders compare equal whatever order the directory iterator
    // walks them in. Folders themselves are not recorded: an empty one makes no difference to a
    // comparison.
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (item.is_regular_file()) {
            files[item.path().lexically_relative(folder).generic_string()] = ReadAll(item.path());
        }
    }
    return files;
}

// Gives each test its own work folder under the current directory. Tests write their input with
// Write and hand the tool paths made by At; both must lead into work, because TearDown deletes
// that folder and nothing else.
class Hpk : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a missing tool is
        // reported once here and not as a string of failed commands.
        ASSERT_TRUE(fs::exists(kHpk)) << "build the hpk tool first";
        std::string name = std::string("hpktest_") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterised tests have a slash in their name: "ExitNonZeroWithAMessage/no_command" has
        // to become "ExitNonZeroWithAMessage_no_command", or the path would mean a folder inside
        // another one.
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        work = fs::path(name);
        // The name is the same on every run, so what an interrupted run left behind must go before
        // the test counts or compares files.
        fs::remove_all(work);
        fs::create_directories(work);
    }
    void TearDown() override {
        // With an error code remove_all reports a failed deletion there instead of throwing, so
        // cleaning up cannot turn a passed test into a failed one.
        std::error_code error;
        fs::remove_all(work, error);
    }
    // Creates the parent folders first, so tests can name deep paths directly. The assertion
    // returns from this helper only: after a failed write the test is marked failed but its body
    // goes on.
    void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(WriteFileBytes(path.string(), bytes));
    }
    std::string At(const std::string& relative) const { return (work / relative).string(); }

    fs::path work;
};

TEST_F(Hpk, FolderRoundTripAndTheGameReadsIt) {
    std::vector<uint8_t> binary;
    // 7 shares no factor with 256, so the values run through every byte, zero and line ends
    // included, before repeating; i = 37 gives 259, stored as 3. Any text conversion on the way
    // would show up in the comparison.
    for (int i = 0; i < 1000; ++i) {
        binary.push_back(static_cast<uint8_t>(i * 7));
    }
    Write(work / "src/gui/air.tga", Bytes("air picture"));
    Write(work / "src/sound/run01.wav", binary);
    Write(work / "src/levels/deep/x/01.hlc", Bytes("level"));
    // A file of no bytes must keep its entry, be listed with size 0 and come back as an empty
    // file.
    Write(work / "src/empty.bin", {});
    Write(work / "src/top.txt", Bytes("top"));

    const ToolRun create = RunHpk("create " + At("data/game.hpk") + " " + At("src"));
    // Only src has been written so far, so the data folder for the package has to be made during
    // create for this to succeed.
    ASSERT_EQ(create.status, 0) << create.output;

    const ToolRun list = RunHpk("list " + At("data/game.hpk"));
    ASSERT_EQ(list.status, 0) << list.output;
    // The size is right-aligned in ten columns and the name has backslashes, whatever separator
    // the file system uses. The spaces in these strings are part of what is checked.
    EXPECT_NE(list.output.find("        11  gui\\air.tga\n"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("      1000  sound\\run01.wav\n"), std::string::npos);
    EXPECT_NE(list.output.find("         0  empty.bin\n"), std::string::npos);
    EXPECT_NE(list.output.find("levels\\deep\\x\\01.hlc"), std::string::npos);
    // The sum of the five files: 11 + 1000 + 5 + 0 + 3 = 1019.
    EXPECT_NE(list.output.find("5 entries, 1019 bytes"), std::string::npos);

    const ToolRun extract = RunHpk("extract " + At("data/game.hpk") + " " + At("out"));
    ASSERT_EQ(extract.status, 0) << extract.output;
    // Comparing whole trees catches a missing, an extra and an altered file at once, and shows
    // that the backslashes in entry names turn back into folders.
    EXPECT_EQ(Tree(work / "out"), Tree(work / "src"));

    PackageSystem system;
    std::snprintf(system.folder, sizeof system.folder, "%s", At("data").c_str());
    // The data folder holds nothing but game.hpk, so these bytes can come only from the package.
    // The name is spelled in other letter case than the entry to check that lookup ignores case.
    const uint8_t* bytes = system.ReadFile("SOUND\\Run01.wav");
    ASSERT_NE(bytes, nullptr);
    // The size member describes the latest ReadFile, so it has to be used before the next call
    // changes it to 5.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + system.size), binary);
    ASSERT_NE(system.ReadFile("levels\\deep\\x\\01.hlc"), nullptr);
    EXPECT_EQ(system.size, 5u);
}

TEST_F(Hpk, FilesNamedInsideABaseFolder) {
    Write(work / "data/gui/air.tga", Bytes("a"));
    Write(work / "data/gui/water.tga", Bytes("w"));
    Write(work / "data/sound/run01.wav", Bytes("r"));
    Write(work / "data/music/title.ogg", Bytes("m"));
    const ToolRun create = RunHpk("create " + At("some.hpk") + " -C " + At("data") + " " +
                              At("data/gui/air.tga") + " " + At("data/sound"));
    ASSERT_EQ(create.status, 0) << create.output;
    const ToolRun list = RunHpk("list " + At("some.hpk"));
    EXPECT_NE(list.output.find("gui\\air.tga"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("sound\\run01.wav"), std::string::npos);
    // Neighbours of the named file and folder must stay out: only gui/air.tga and the contents of
    // sound were asked for, though all four files lie inside the base folder.
    EXPECT_EQ(list.output.find("water"), std::string::npos);
    EXPECT_EQ(list.output.find("title"), std::string::npos);
    EXPECT_NE(list.output.find("2 entries"), std::string::npos);

    // One entry by name, letter case ignored.
    const ToolRun extract = RunHpk("extract " + At("some.hpk") + " " + At("one") + " GUI\\\\AIR.TGA");
    ASSERT_EQ(extract.status, 0) << extract.output;
    EXPECT_EQ(Tree(work / "one").size(), 1u);
    // The file lands under the spelling stored in the package, not the capitals used to ask for
    // it.
    EXPECT_EQ(ReadAll(work / "one/gui/air.tga"), Bytes("a"));
}

TEST_F(Hpk, PackageInsideTheFolderDoesNotPackItself) {
    Write(work / "data/a.txt", Bytes("a"));
    // The output path already holds a file when create starts, so the walk over data can meet it.
    // Were it packed too, the list below would count 2 entries.
    Write(work / "data/all.hpk", Bytes("old package"));
    const ToolRun create = RunHpk("create " + At("data/all.hpk") + " " + At("data"));
    ASSERT_EQ(create.status, 0) << create.output;
    const ToolRun list = RunHpk("list " + At("data/all.hpk"));
    EXPECT_NE(list.output.find("1 entries"), std::string::npos) << list.output;
}

TEST_F(Hpk, HelpPrintsUsage) {
    const ToolRun help = RunHpk("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("usage:"), std::string::npos);
    EXPECT_NE(help.output.find("hpk extract PACKAGE FOLDER"), std::string::npos);
}

// One failing command line. The label ends up in the test's name, so it must be unique and made of
// letters, digits and underscores; the message need only be a part of the output.
struct ErrorCase {
    const char* label;
    std::string arguments;  // "@" stands for the test's work folder
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase; without it a failure would print the parameter as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.label; }

class HpkErrors : public Hpk, public ::testing::WithParamInterface<ErrorCase> {
protected:
    std::string InWork(std::string text) const {
        // Each search starts again from the beginning, so the work path itself must hold no '@' or
        // the loop would never end. Test names cannot contain one.
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@')) {
            text.replace(at, 1, work.string());
        }
        return text;
    }
    // Writes the input of all cases for every case, which keeps the cases free of setup code of
    // their own.
    void MakeFixtures() {
        Write(work / "src/a.txt", Bytes("a"));
        // Differs from a.txt in case alone, so both files exist only on a case-sensitive file
        // system.
        Write(work / "src/A.TXT", Bytes("b"));
        Write(work / "long" / std::string(130, 'n'), Bytes("l"));
        Write(work / "text.hpk", Bytes("just some text, not a package at all"));
        std::vector<uint8_t> good = EncodePackage({{"gui\\air.tga", Bytes("air")}});
        Write(work / "good.hpk", good);
        std::vector<uint8_t> cut = good;
        // Keeps the first 100 bytes, which ends the file before its directory is complete.
        cut.resize(100);
        Write(work / "cut.hpk", cut);
        ByteWriter past;
        past.bytes = good;
        // Overwrites the 32-bit value at offset 205 with 50, after which the entry claims to reach
        // beyond the file although its data is just 3 bytes.
        past.PatchU32(76 + 129, 50);
        Write(work / "past.hpk", past.bytes);
        // The harmless entry comes first on purpose: the test expects no out folder at all, so
        // every name has to be checked before the first file is written.
        Write(work / "evil.hpk", EncodePackage({{"fine.txt", Bytes("f")},
                                                {"..\\escape.txt", Bytes("e")}}));
        Write(work / "abs.hpk", EncodePackage({{"\\etc\\x", Bytes("e")}}));
        Write(work / "drive.hpk", EncodePackage({{"C:\\x", Bytes("e")}}));
        // Starts inside the target but climbs out: into a, back up, then one level above. Looking
        // at the first part of the name alone would not catch it.
        Write(work / "inner.hpk", EncodePackage({{"a\\..\\..\\x", Bytes("e")}}));
    }
};

TEST_P(HpkErrors, ExitNonZeroWithAMessage) {
    MakeFixtures();
    const ToolRun run = RunHpk(InWork(GetParam().arguments));
    EXPECT_NE(run.status, 0) << run.output;
    // Searching backwards from position 0 matches only at the very start, so nothing may be
    // printed before the prefix.
    EXPECT_EQ(run.output.rfind("hpk: ", 0), 0u) << run.output;
    // The message goes through InWork as well, since the tool repeats paths as they were given on
    // the command line.
    EXPECT_NE(run.output.find(InWork(GetParam().message)), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(work / "out")) << "nothing is extracted";
    EXPECT_FALSE(fs::exists(work / "new.hpk")) << "nothing is created";
}

// Every create case writes to @/new.hpk and every extract case to @/out, the two paths the test
// checks for; a new case must use the same names or that check proves nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, HpkErrors,
    ::testing::Values(
        ErrorCase{"no_command", "", "no command given"},
        ErrorCase{"unknown_command", "pack x y", "unknown command \"pack\""},
        ErrorCase{"create_without_folder", "create @/new.hpk", "create needs"},
        ErrorCase{"create_missing_folder", "create @/new.hpk @/nothing",
                  "the folder \"@/nothing\" does not exist"},
        ErrorCase{"create_names_differ_in_case", "create @/new.hpk @/src",
                  "differ only in letter case"},
        ErrorCase{"create_name_too_long", "create @/new.hpk @/long", "is longer than 127"},
        ErrorCase{"create_file_outside_base", "create @/new.hpk -C @/src @/good.hpk",
                  "is not inside"},
        ErrorCase{"create_missing_file", "create @/new.hpk -C @/src @/src/none.txt",
                  "neither a file nor a folder"},
        ErrorCase{"list_missing", "list @/none.hpk", "\"@/none.hpk\" is not a file"},
        ErrorCase{"list_not_a_package", "list @/text.hpk", "is not a package"},
        ErrorCase{"list_truncated_directory", "list @/cut.hpk", "directory runs past"},
        ErrorCase{"list_entry_past_end", "list @/past.hpk",
                  "entry \"gui\\air.tga\" runs past"},
        ErrorCase{"extract_missing_entry", "extract @/good.hpk @/out none.tga",
                  "has no entry \"none.tga\""},
        ErrorCase{"extract_parent_part", "extract @/evil.hpk @/out",
                  "refusing the entry \"..\\escape.txt\""},
        ErrorCase{"extract_absolute", "extract @/abs.hpk @/out", "refusing the entry"},
        ErrorCase{"extract_drive_letter", "extract @/drive.hpk @/out", "refusing the entry"},
        ErrorCase{"extract_inner_parent", "extract @/inner.hpk @/out", "refusing the entry"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
