// SPDX-License-Identifier: GPL-3.0-or-later
// Level packs over the shipped levels and proofs: pack.json's exact checks, the entry-name
// rules, a pack made from two custom levels (their proofs brought to their places), installed
// on a fresh user folder, played headless from its installed folder, its progress carried
// over an upgrade by level id, versions compared, removed; and the table of refused packs,
// each with its reason and nothing left installed; the program's --pack and --install.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/ByteWriter.h"
#include "formats/PackageWriter.h"
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/GameState.h"
#include "game/Pack.h"
#include "resources/PackageFormat.h"
#include "resources/PackageSystem.h"
#include "tests/tools/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// A failed read is recorded but does not stop the caller, because the function has to return a
// value. The test carries on with whatever bytes came back, so later failures in the same test may
// only echo this one. Relative paths are resolved against the working directory.
std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes(path.string(), &bytes)) << path;
    return bytes;
}

// Takes the characters of the text alone, with no terminating NUL, so the size of an entry made
// from it equals the length of the text.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// This path is relative, so the tests have to run from the folder that holds the built data. The
// proofs and JSON files below come from the source tree by an absolute path instead. The number is
// the text of the file name, such as "02", with its leading zero.
std::string ShippedLevel(const char* number) { return std::string("data/levels/") + number + ".hlc"; }

std::string ShippedProof(const char* number) {
    return (fs::path(HALVEK_SOURCE_DIR) / "content/levels" / (std::string(number) + ".hdm")).string();
}

std::string ShippedJson(const char* number) {
    return (fs::path(HALVEK_SOURCE_DIR) / "content/levels" / (std::string(number) + ".json")).string();
}

// Each level id doubles as its level's name, and an empty list gives "levels": []. Nothing is
// escaped, so a quote in an argument would break the JSON. The exact spacing matters: some refusal
// cases search for pieces of this text and replace them by a fixed length.
std::string Manifest(const std::string& id, int version, const std::vector<std::string>& levelIds) {
    std::string levels;
    for (const std::string& level : levelIds) {
        levels += std::string(levels.empty() ? "" : ", ") + "{\"id\": \"" + level + "\", \"name\": \"" + level + "\"}";
    }
    return "{\"id\": \"" + id + "\", \"version\": " + std::to_string(version) +
           ", \"title\": \"Test pack\", \"author\": \"Tester\", \"licence\": \"GPL-3.0-or-later\", "
           "\"description\": \"Two shipped levels\", \"levels\": [" + levels + "]}";
}

// A good pack's entries: the shipped levels 1 and 2 at places 1 and 2.
std::vector<PackageFileEntry> GoodEntries(const std::string& id = "two-levels", int version = 1) {
    // Keep pack.json first: the case without a manifest erases the first entry, and the NUL case
    // patches the first name in the written file. The ids "first" and "second" also matter, since
    // the expected reasons quote them, as in "level 2 (second)".
    return {
        {"pack.json", Bytes(Manifest(id, version, {"first", "second"}))},
        {"levels\\01.hlc", ReadAll(ShippedLevel("01"))},
        {"levels\\01.hdm", ReadAll(ShippedProof("01"))},
        {"levels\\01.json", ReadAll(ShippedJson("01"))},
        {"levels\\02.hlc", ReadAll(ShippedLevel("02"))},
        {"levels\\02.hdm", ReadAll(ShippedProof("02"))},
    };
}

// Compares names exactly, letter case included, and returns null when none matches; callers here
// use the result unchecked, so they must ask for names that GoodEntries supplies. The pointer goes
// into the vector, so adding or erasing entries can invalidate it.
PackageFileEntry* Entry(std::vector<PackageFileEntry>* entries, const std::string& name) {
    for (PackageFileEntry& entry : *entries) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

// Declared early because the letter-case test below plays an installed level before the helper's
// definition appears.
void ExpectInstalledLevelFinishes(const std::string& packFolder, const std::string& data, uint32_t level);

// Gives each test a work folder named after it, so that tests run side by side do not share
// installed packs or progress. The packs and progress folders lie under it and start out absent,
// while dataFolder points at the real built data, which the levels need to be played.
class Packs : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so missing data gives one clear
    // message instead of many failed installs. The slash replacement keeps a parameterised test
    // name from turning into nested folders. The old work folder is removed first, because a run
    // that was killed never reached TearDown and its packs would count as installed.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(ShippedLevel("02"))) << "build the data first";
        std::string name = std::string("packtest_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) {
            c = (c == '/') ? '_' : c;
        }
        work = fs::absolute(name);
        fs::remove_all(work);
        fs::create_directories(work);
        places.dataFolder = fs::absolute("data").string();
        places.packsFolder = (work / "share/halvek2/packs").string();
        places.progressFolder = (work / "state/halvek2/packs").string();
    }
    // The overload with an error code keeps a failed cleanup from throwing and failing a test that
    // has already passed.
    void TearDown() override {
        std::error_code error;
        fs::remove_all(work, error);
    }
    // The writer has to accept even the names that InstallPack must refuse, such as those with a
    // '..' part. If it refused them, the refusal cases would fail here and never reach the
    // install.
    std::string WritePackFile(const std::string& name, const std::vector<PackageFileEntry>& entries) {
        const std::string path = (work / name).string();
        EXPECT_TRUE(WritePackage(path, entries));
        return path;
    }
    // The installed packs' folder holds nothing but what was installed before.
    std::vector<std::string> PacksFolderNames() const {
        std::vector<std::string> names;
        std::error_code error;
        // A packs folder that does not exist sets the error and ends the loop at once, so it gives
        // the same empty list as an existing empty folder. That lets the tests check for "nothing
        // installed" before any install has created the folder. Stepping with increment(error)
        // keeps a failure during the walk from throwing.
        for (fs::directory_iterator it(places.packsFolder, error); !error && it != fs::directory_iterator();
             it.increment(error)) {
            names.push_back(it->path().filename().string());
        }
        return names;
    }

    fs::path work;
    PackPlaces places;
};

// ---- pack.json ----

struct ManifestCase {
    // One manifest text and its expected outcome. The reason is a fragment to be found in the
    // message, so wording around it may change without touching the table.
    const char* label;
    std::string text;
    const char* reason;  // nullptr: accepted
};

// Each refused text departs from an acceptable manifest in one main way, so that the expected
// reason can be tied to that one check.
TEST(PackManifest, ExactChecks) {
    const std::string good = Manifest("my-pack", 3, {"a", "b"});
    std::string many = "{\"id\": \"x\", \"version\": 1, \"title\": \"t\", \"author\": \"a\", \"licence\": \"l\", "
                       "\"description\": \"\", \"levels\": [";
    // Ids run from l0 to l100, which is 101 levels, one more than the limit of 100. They are all
    // different, so the refusal cannot come from the check for repeated ids. The first pass adds
    // no comma, which keeps the text valid JSON.
    for (int i = 0; i < 101; ++i) {
        many += std::string(i ? ", " : "") + "{\"id\": \"l" + std::to_string(i) + "\", \"name\": \"n\"}";
    }
    many += "]}";
    // Several cases sit just past a limit: version 0 where 1 is the lowest, and an id of 33
    // characters where 32 is the most. The unknown-field case cuts the closing brace off the good
    // text, appends a field and closes it again, so everything before the extra field is still
    // acceptable.
    const std::vector<ManifestCase> cases = {
        {"good", good, nullptr},
        {"version as a string", "{\"id\": \"x\", \"version\": \"1\", \"title\": \"t\", \"author\": \"a\", "
                                "\"licence\": \"l\", \"description\": \"\", \"levels\": [{\"id\": \"a\", \"name\": \"n\"}]}",
         "\"version\" is not an integer"},
        {"version 0", Manifest("x", 0, {"a"}), "\"version\" is not from 1"},
        {"title missing", "{\"id\": \"x\", \"version\": 1, \"author\": \"a\", \"licence\": \"l\", \"description\": \"\", "
                          "\"levels\": [{\"id\": \"a\", \"name\": \"n\"}]}",
         "\"title\" is missing"},
        {"levels not an array", "{\"id\": \"x\", \"version\": 1, \"title\": \"t\", \"author\": \"a\", \"licence\": \"l\", "
                                "\"description\": \"\", \"levels\": {}}",
         "\"levels\" is not an array"},
        {"unknown field", good.substr(0, good.size() - 1) + ", \"script\": \"rm -rf /\"}", "\"script\" is not a field"},
        {"id with a slash", Manifest("../evil", 1, {"a"}), "\"id\" is not 1 to 32"},
        {"id too long", Manifest(std::string(33, 'a'), 1, {"a"}), "\"id\" is too long"},
        {"no levels", Manifest("x", 1, {}), "\"levels\" is empty"},
        {"101 levels", many, "more than 100 levels"},
        {"a level id twice", Manifest("x", 1, {"a", "a"}), "level 2: the id \"a\" is used twice"},
        {"a level without a name", "{\"id\": \"x\", \"version\": 1, \"title\": \"t\", \"author\": \"a\", "
                                   "\"licence\": \"l\", \"description\": \"\", \"levels\": [{\"id\": \"a\"}]}",
         "level 1: \"name\" is missing"},
        {"a control character", "{\"id\": \"x\", \"version\": 1, \"title\": \"t\\u0007\", \"author\": \"a\", "
                                "\"licence\": \"l\", \"description\": \"\", \"levels\": [{\"id\": \"a\", \"name\": \"n\"}]}",
         "\"title\" holds a control character"},
        {"not JSON", "{\"id\": ", "is not JSON text"},
        {"nested deeply", std::string(64, '[') + std::string(64, ']'), "nested too deeply"},
        {"an array", "[]", "is not an object"},
    };
    for (const ManifestCase& c : cases) {
        PackManifest m;
        std::string why;
        const bool ok = ParsePackManifest(c.text.data(), c.text.size(), false, &m, &why);
        if (c.reason == nullptr) {
            // The values below belong to the "good" case, the one entry with a null reason: id
            // my-pack, version 3, levels a and b. Another accepted case would need expected values
            // of its own. The level count is asserted because levels[1] is read right after it.
            EXPECT_TRUE(ok) << c.label << ": " << why;
            EXPECT_EQ(m.id, "my-pack");
            EXPECT_EQ(m.version, 3);
            ASSERT_EQ(m.levels.size(), 2u);
            EXPECT_EQ(m.levels[1].id, "b");
            // What a pack stores reads back the same.
            const std::string again = FormatPackManifest(m);
            PackManifest reread;
            EXPECT_TRUE(ParsePackManifest(again.data(), again.size(), false, &reread, &why)) << why;
            EXPECT_EQ(reread.title, m.title);
        } else {
            EXPECT_FALSE(ok) << c.label;
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.label << ": " << why;
            // The message must begin with the file's name, since rfind with position 0 matches at
            // the start alone. A reader of the refusal then knows which file of the pack to look
            // at.
            EXPECT_EQ(why.rfind("pack.json", 0), 0u) << c.label << ": " << why;
        }
    }
}

// The table fixes the limits of the name rules by near pairs. levels\01.hlc and levels\100.hdm are
// allowed but levels\1.hlc is not, so a level number needs its leading zero. LEVELS\02.TGA is
// allowed, so letter case does not count. The separator inside a name is the backslash, and a
// forward slash is refused even in an otherwise good name.
TEST(PackEntryNames, OnlyThePacksOwnFilesInsideItsFolder) {
    const struct {
        const char* name;
        const char* fault;  // nullptr: allowed
    } cases[] = {
        {"pack.json", nullptr},
        {"levels\\01.hlc", nullptr},
        {"levels\\100.hdm", nullptr},
        {"LEVELS\\02.TGA", nullptr},
        {"textures\\mine\\stone.tga", nullptr},
        {"levels\\..\\..\\.bashrc", "'..'"},
        {"..\\pack.json", "'..'"},
        {"\\etc\\passwd", "separator"},
        {"/etc/passwd", "separator"},
        {"C:\\pack.json", "drive letter"},
        {"levels/01.hlc", "'/'"},
        {"levels\\\\01.hlc", "empty part"},
        {"", "empty"},
        {"textures\\.hidden.tga", "starting with '.'"},
        {"levels\\01.sh", "not a level file"},
        {"levels\\1.hlc", "not a file a pack may hold"},
        {"tunnik.hmd", "not a file a pack may hold"},
        {"levels\\end.hlc", "not a file a pack may hold"},
        {"textures\\a b.tga", "character"},
    };
    for (const auto& c : cases) {
        const char* fault = PackEntryNameFault(c.name);
        if (c.fault == nullptr) {
            EXPECT_EQ(fault, nullptr) << c.name << ": " << fault;
        } else {
            // This must be an assertion that stops the test, because the next line builds a string
            // from the pointer, which is undefined for null.
            ASSERT_NE(fault, nullptr) << c.name;
            EXPECT_NE(std::string(fault).find(c.fault), std::string::npos) << c.name << ": " << fault;
        }
    }
}

// ---- refused packs ----

// Level 2's proof changed and written back.
void ChangeProof(std::vector<PackageFileEntry>* entries, const std::function<void(Demo*)>& change) {
    // The proof is parsed, changed as a structure and formatted again, so the result is still
    // well-formed and the refusal comes from the changed field, not from the parser. The pointer
    // stays valid through the change because the callback gets the Demo and not the vector. A
    // failed assertion leaves this helper alone; the calling test goes on.
    PackageFileEntry* proof = Entry(entries, "levels\\02.hdm");
    Demo demo;
    DemoError error;
    ASSERT_TRUE(ParseDemo(reinterpret_cast<const char*>(proof->bytes.data()), proof->bytes.size(), &demo, &error))
        << error.message;
    change(&demo);
    proof->bytes = Bytes(FormatDemo(demo));
}

// One way to spoil a good pack. The change edits the entries in place before they are written, and
// the reason is a fragment of the message that InstallPack must give.
struct Refusal {
    const char* label;
    std::function<void(std::vector<PackageFileEntry>*)> change;
    const char* reason;
};

TEST_F(Packs, RefusedPacksNameTheirReasonAndLeaveNothing) {
    const std::vector<Refusal> cases = {
        {"a level changed after its proof",
         [](std::vector<PackageFileEntry>* e) { Entry(e, "levels\\02.hlc")->bytes.back() ^= 0x5a; },
         "level 2 (second): the level was changed after its proof"},
        {"a missing proof",
         [](std::vector<PackageFileEntry>* e) {
             // Turns the pointer from Entry into an index by subtracting the start of the vector's
             // storage, since erase needs an iterator. If the proof were at index 5, this would
             // erase begin() + 5.
             e->erase(e->begin() + static_cast<std::ptrdiff_t>(Entry(e, "levels\\02.hdm") - e->data()));
         },
         "level 2 (second) has no proof"},
        {"a failing proof",
         [](std::vector<PackageFileEntry>* e) {
             // The same length and file, but no key pressed: the hero never reaches the door.
             std::string text(Entry(e, "levels\\02.hdm")->bytes.begin(), Entry(e, "levels\\02.hdm")->bytes.end());
             Demo demo;
             DemoError error;
             ASSERT_TRUE(ParseDemo(text.data(), text.size(), &demo, &error)) << error.message;
             // A single run as long as the whole demo, with default input, replaces the recorded
             // keys. The hashes are cleared because they describe the original play and would not
             // fit this one. The level is untouched, so its file hash still matches and the proof
             // gets as far as being played.
             demo.runs = {DemoRun{demo.end, DemoInput{}}};
             demo.hashes.clear();
             Entry(e, "levels\\02.hdm")->bytes = Bytes(FormatDemo(demo));
         },
         "level 2 (second): its proof does not pass"},
        {"a proof longer than 30 minutes",
         [](std::vector<PackageFileEntry>* e) {
             ChangeProof(e, [](Demo* demo) {
                 // The added run and the end grow by the same number of ticks, so the runs still
                 // add up to the stated length. Adding the full limit to a proof that already has
                 // some length puts it over the limit, however short the original was.
                 demo->runs.push_back(DemoRun{kMaxPackProofTicks, DemoInput{}});
                 demo->end += kMaxPackProofTicks;
             });
         },
         "level 2 (second): its proof is longer than 30 minutes of play"},
        {"a proof that need not finish",
         [](std::vector<PackageFileEntry>* e) { ChangeProof(e, [](Demo* demo) { demo->expect = DEMO_EXPECT_NONE; }); },
         "level 2 (second): its proof does not end with the level completed"},
        {"a proof for another level",
         [](std::vector<PackageFileEntry>* e) { Entry(e, "levels\\02.hdm")->bytes = ReadAll(ShippedProof("03")); },
         "level 2 (second): its proof is for level 3"},
        {"a name with ..",
         [](std::vector<PackageFileEntry>* e) { e->push_back({"textures\\..\\..\\evil.tga", Bytes("x")}); },
         "textures\\..\\..\\evil.tga\", which has a '..' part"},
        {"an absolute name", [](std::vector<PackageFileEntry>* e) { e->push_back({"\\tmp\\evil.tga", Bytes("x")}); },
         "\\tmp\\evil.tga\", which starts with a separator"},
        {"a forward-slash name",
         [](std::vector<PackageFileEntry>* e) { e->push_back({"/tmp/evil.tga", Bytes("x")}); },
         "which starts with a separator"},
        {"a file the pack may not hold", [](std::vector<PackageFileEntry>* e) { e->push_back({"tunnik.hmd", Bytes("x")}); },
         "\"tunnik.hmd\", which is not a file a pack may hold"},
        {"a wrong type in pack.json",
         [](std::vector<PackageFileEntry>* e) {
             std::string text = Manifest("two-levels", 1, {"first", "second"});
             // The 12 characters replaced are exactly "version": 1 with its quotes, so the comma
             // after it stays and the text is still valid JSON. Only the type of the value is
             // wrong.
             text.replace(text.find("\"version\": 1"), 12, "\"version\": [1]");
             Entry(e, "pack.json")->bytes = Bytes(text);
         },
         "pack.json: \"version\" is not an integer"},
        {"a missing field in pack.json",
         [](std::vector<PackageFileEntry>* e) {
             std::string text = Manifest("two-levels", 1, {"first", "second"});
             // The 20 characters removed cover the author field together with its comma and the
             // space after it. Leaving the comma behind would make the text invalid JSON and bring
             // a different reason.
             text.replace(text.find("\"author\": \"Tester\", "), 20, "");
             Entry(e, "pack.json")->bytes = Bytes(text);
         },
         "pack.json: \"author\" is missing"},
        {"no pack.json", [](std::vector<PackageFileEntry>* e) { e->erase(e->begin()); }, "has no pack.json"},
        {"a level past the manifest's",
         [](std::vector<PackageFileEntry>* e) { e->push_back({"levels\\03.hlc", ReadAll(ShippedLevel("03"))}); },
         "holds levels\\03.hlc, past its 2 levels"},
        {"a level file that does not load",
         [](std::vector<PackageFileEntry>* e) {
             // A file that is no location, with a proof made on it.
             std::vector<uint8_t> junk = Bytes("not a location at all");
             std::string text(Entry(e, "levels\\02.hdm")->bytes.begin(), Entry(e, "levels\\02.hdm")->bytes.end());
             Demo demo;
             DemoError error;
             ASSERT_TRUE(ParseDemo(text.data(), text.size(), &demo, &error));
             // The proof's file hash is made to match the junk bytes. Without this the pack would
             // be refused because the level was changed after its proof, and the failure to load
             // would not be reached.
             demo.fileHash = Fnv1a64(junk.data(), junk.size());
             Entry(e, "levels\\02.hdm")->bytes = Bytes(FormatDemo(demo));
             Entry(e, "levels\\02.hlc")->bytes = junk;
         },
         "level 2 (second): the level fails to load"},
    };
    // Every case starts from fresh good entries, so changes do not add up, and each writes to the
    // same file name. The packs folder is shared by the cases, however: if one leaves something
    // there, the later ones report it too, so look at the first label that fails.
    for (const Refusal& c : cases) {
        std::vector<PackageFileEntry> entries = GoodEntries();
        c.change(&entries);
        const std::string path = WritePackFile("refused.hpk", entries);
        const PackInstallResult result = InstallPack(path, places, false);
        EXPECT_EQ(result.status, PACK_REFUSED) << c.label;
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << c.label << ": " << result.reason;
        EXPECT_TRUE(PacksFolderNames().empty()) << c.label << ": something was left in the packs folder";
    }
}

// These cases damage the package file itself, below the level of its entries. They start from the
// bytes of a good pack, so each differs from an acceptable file by one cut, one changed byte or
// one added byte, apart from the one that is no package at all.
TEST_F(Packs, DamagedAndOversizedPackagesAreRefusedUnplayed) {
    const std::string good = WritePackFile("good.hpk", GoodEntries());
    const std::vector<uint8_t> bytes = ReadAll(good);
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> nul = bytes;
    // "pack.json" then a NUL and more name: a name that hides a second part after its end.
    nul[kPackageHeaderSize + 10] = 'x';
    std::vector<uint8_t> count = bytes;
    // With the count stored lowest byte first, this is its highest byte, so the count becomes at
    // least 0x7f000000, over two thousand million entries. The reader has to compare that with the
    // file's size before relying on it.
    count[kPackageCountOffset + 3] = 0x7f;  // a directory far past the end
    std::vector<uint8_t> trailing = bytes;
    trailing.push_back(0);
    // The three cuts stop the file in different parts: after 20 bytes in the header, after 200 in
    // the directory, and 100 bytes short of the end in the data. All must give the same reason, so
    // each part needs its own length check.
    const std::vector<Case> cases = {
        {"truncated in its data", std::vector<uint8_t>(bytes.begin(), bytes.end() - 100), "is truncated"},
        {"truncated in its directory", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 200), "is truncated"},
        {"truncated in its header", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), "is truncated"},
        {"no package", Bytes("PK\x03\x04 a zip file"), "is not a package"},
        {"a NUL inside a name", nul, "a NUL inside"},
        {"a directory past the end", count, "is truncated"},
        {"bytes past the last file", trailing, "bytes past its last file"},
    };
    for (const Case& c : cases) {
        const std::string path = (work / "damaged.hpk").string();
        // The bytes are written raw, because WritePackage builds a well-formed package from
        // entries and could not produce these files.
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        const PackInstallResult result = InstallPack(path, places, false);
        EXPECT_EQ(result.status, PACK_REFUSED) << c.label;
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << c.label << ": " << result.reason;
        EXPECT_TRUE(PacksFolderNames().empty()) << c.label;
    }
    // Larger than 64 MB: refused from its size alone (a sparse file, never read).
    const std::string large = (work / "large.hpk").string();
    const int fd = open(large.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Sets the length to one byte over the limit without writing any data, so the test needs
    // neither the disk space nor the time for a real file of that size.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kMaxPackFileBytes + 1)), 0);
    close(fd);
    const PackInstallResult result = InstallPack(large, places, false);
    EXPECT_EQ(result.status, PACK_REFUSED);
    EXPECT_NE(result.reason.find("is larger than 64 MB"), std::string::npos) << result.reason;
    EXPECT_TRUE(PacksFolderNames().empty());
}

// The names are turned to capitals, so levels\02.hlc is stored as LEVELS\02.HLC. The install must
// still write levels/02.hlc in small letters, because the checks below open it by that name and a
// case-sensitive file system would not find the other.
TEST_F(Packs, EntryNamesInAnyLetterCaseInstallAndPlay) {
    std::vector<PackageFileEntry> entries = GoodEntries("cased");
    for (PackageFileEntry& entry : entries) {
        for (char& c : entry.name) {
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    const PackInstallResult result = InstallPack(WritePackFile("cased.hpk", entries), places, false);
    ASSERT_EQ(result.status, PACK_INSTALLED) << result.reason;
    EXPECT_TRUE(fs::is_regular_file(places.packsFolder + "/cased/levels/02.hlc"));
    ExpectInstalledLevelFinishes(places.packsFolder + "/cased", places.dataFolder, 2);
}

TEST_F(Packs, ACancelledInstallLeavesNothing) {
    const std::string path = WritePackFile("good.hpk", GoodEntries());
    PackProgress progress;
    // Cancelling before the call makes the outcome certain: the test needs no second thread and
    // does not depend on how far an install gets. The pack itself is good, so the cancel is the
    // one reason to refuse it.
    progress.cancel = true;
    const PackInstallResult result = InstallPack(path, places, false, &progress);
    EXPECT_EQ(result.status, PACK_REFUSED);
    EXPECT_NE(result.reason.find("the install was cancelled"), std::string::npos) << result.reason;
    EXPECT_TRUE(PacksFolderNames().empty());
}

// ---- made, installed, played, upgraded, removed ----

// Two custom levels laid out as the level editor keeps them (levels 2 and 3 of the game, so
// their proofs are for other level numbers than their places in the pack).
void WriteCustomLevel(const fs::path& folder, const char* number) {
    fs::create_directories(folder);
    ASSERT_TRUE(WriteFileBytes((folder / "level.hlc").string(), ReadAll(ShippedLevel(number))));
    ASSERT_TRUE(WriteFileBytes((folder / "level.json").string(), ReadAll(ShippedJson(number))));
    ASSERT_TRUE(WriteFileBytes((folder / "proof.hdm").string(), ReadAll(ShippedProof(number))));
}

// Plays the installed level's proof from the installed folder, the way the game reads a pack.
void ExpectInstalledLevelFinishes(const std::string& packFolder, const std::string& data, uint32_t level) {
    PackageSystem files;
    std::snprintf(files.folder, sizeof files.folder, "%s", data.c_str());
    std::snprintf(files.overlay, sizeof files.overlay, "%s", packFolder.c_str());
    Demo demo;
    DemoError error;
    // Room for a three-digit level: "/levels/100.hdm" has 15 characters, and the NUL makes 16.
    char name[16];
    std::snprintf(name, sizeof name, "/levels/%02u.hdm", level);
    ASSERT_TRUE(LoadDemo((packFolder + name).c_str(), &demo, &error, 0)) << error.message;
    char why[160];
    ASSERT_TRUE(CheckDemoLevel(&files, demo, why, sizeof why)) << why;
    Simulation sim(&files);
    DemoSession session;
    session.quiet = 1;
    ASSERT_TRUE(StartDemoPlayback(session, sim.state, demo, "installed"));
    PlayDemoHeadless(session, sim.state);
    // Two separate conditions: the playback has to run to its end, and the level has to be
    // completed in it. A proof that plays through without finishing the level would meet the first
    // alone.
    EXPECT_EQ(session.result, DEMO_RESULT_ENDED);
    EXPECT_EQ(session.outcome, DEMO_EXPECT_COMPLETED);
}

// The steps build on one another: the pack made first is installed, upgraded by a second one, put
// back and removed, all in the same folders. A step moved or left out changes what the later
// checks find.
TEST_F(Packs, CustomLevelsMadeIntoAPackInstallPlayKeepProgressAndAreRemoved) {
    const fs::path custom = work / "custom";
    // Places in the pack follow the order of the folder names, so a-climb becomes level 1 and
    // b-tower level 2. They are copies of shipped levels 2 and 3, so both proofs have to be
    // renumbered.
    WriteCustomLevel(custom / "a-climb", "02");
    WriteCustomLevel(custom / "b-tower", "03");
    // A texture of its own that the level's location names: it travels with the level.
    fs::create_directories(custom / "a-climb/textures/01");
    ASSERT_TRUE(WriteFileBytes((custom / "a-climb/textures/01/stone.tga").string(), ReadAll("data/textures/01/stone.tga")));
    PackManifest info;
    info.id = "my-levels";
    info.version = 1;
    info.title = "My levels";
    info.author = "Tester";
    info.licence = "CC0-1.0";
    const std::string packPath = (work / "my-levels.hpk").string();
    std::string why;
    ASSERT_TRUE(MakePack(custom.string(), info, places.dataFolder, packPath, &why)) << why;
    // Nothing of the proofs' staging is left beside the pack.
    for (const auto& item : fs::directory_iterator(work)) {
        EXPECT_EQ(item.path().filename().string().find(".stage-"), std::string::npos) << item.path();
    }

    PackContents pack;
    ASSERT_TRUE(ReadPack(packPath.c_str(), &pack, &why)) << why;
    ASSERT_EQ(pack.manifest.levels.size(), 2u);
    EXPECT_EQ(pack.manifest.levels[0].id, "a-climb");
    EXPECT_EQ(pack.manifest.levels[1].id, "b-tower");
    // The name comes from the level's own data and not from its folder or place: a-climb is first
    // in the pack and is still called LEVEL 2.
    EXPECT_NE(pack.manifest.levels[0].name.find("LEVEL 2"), std::string::npos) << pack.manifest.levels[0].name;
    EXPECT_NE(pack.Find("textures\\01\\stone.tga"), nullptr);
    EXPECT_NE(pack.Find("levels\\01.json"), nullptr);
    Demo renumbered;
    DemoError demoError;
    const PackEntry* proof = pack.Find("levels\\01.hdm");
    ASSERT_NE(proof, nullptr);
    ASSERT_TRUE(ParseDemo(reinterpret_cast<const char*>(proof->bytes.data()), proof->bytes.size(), &renumbered,
                          &demoError));
    EXPECT_EQ(renumbered.level, 1u) << "level 2's proof, brought to its place in the pack";
    EXPECT_STREQ(renumbered.file, "levels\\01.hlc");
    EXPECT_FALSE(renumbered.hashes.empty());

    PackProgress progress;
    PackInstallResult result = InstallPack(packPath, places, false, &progress);
    ASSERT_EQ(result.status, PACK_INSTALLED) << result.reason;
    // Progress is counted in levels, so both numbers are 2 for this pack once the install is done.
    EXPECT_EQ(progress.done.load(), 2u);
    EXPECT_EQ(progress.total.load(), 2u);
    const std::string installed = places.packsFolder + "/my-levels";
    EXPECT_EQ(PacksFolderNames(), std::vector<std::string>{"my-levels"});
    const std::vector<InstalledPack> listed = ListInstalledPacks(places.packsFolder);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].manifest.title, "My levels");
    ExpectInstalledLevelFinishes(installed, places.dataFolder, 1);
    ExpectInstalledLevelFinishes(installed, places.dataFolder, 2);
    EXPECT_TRUE(fs::is_regular_file(installed + "/textures/01/stone.tga"));
    // The pack's folder alone supplies numbered levels: after its last there is no level 3.
    PackageSystem files;
    std::snprintf(files.folder, sizeof files.folder, "%s", places.dataFolder.c_str());
    std::snprintf(files.overlay, sizeof files.overlay, "%s", installed.c_str());
    EXPECT_NE(files.ReadFile("levels\\02.hlc"), nullptr);
    // The data folder does hold a level 3, so a null here shows that numbered levels do not fall
    // back to the game's own. The next line shows that other files still do: tunnik.hmd is not in
    // the pack and is found in the data folder.
    EXPECT_EQ(files.ReadFile("levels\\03.hlc"), nullptr);
    EXPECT_NE(files.ReadFile("tunnik.hmd"), nullptr);

    // The same version again changes nothing.
    EXPECT_EQ(InstallPack(packPath, places, false).status, PACK_SAME_VERSION);

    // Progress of level 2 (b-tower); version 2 puts a new level first: the record follows its id.
    fs::create_directories(places.progressFolder);
    const std::string progressPath = PackProgressPath(places, "my-levels");
    // Records are kept by place in the pack, so the 2 in "furthest", "time" and "score" means
    // b-tower under version 1.
    ASSERT_TRUE(WriteFileBytes(progressPath, Bytes("HALVEK2-PROGRESS 1\nfurthest 2\nhighscore 900\n"
                                                   "time 2 777 2026-12-18\nscore 2 900 2026-12-18\n")));
    // "0-start" sorts before "a-climb", so every older level moves up one place and b-tower goes
    // from 2 to 3. Its record "time 2 777" must then read "time 3 777", and "furthest 2" must
    // become "furthest 3".
    WriteCustomLevel(custom / "0-start", "01");
    info.version = 2;
    const std::string v2 = (work / "my-levels-2.hpk").string();
    ASSERT_TRUE(MakePack(custom.string(), info, places.dataFolder, v2, &why)) << why;
    result = InstallPack(v2, places, false);
    ASSERT_EQ(result.status, PACK_INSTALLED) << result.reason;
    EXPECT_EQ(result.installedVersion, 1);
    const std::vector<uint8_t> carried = ReadAll(progressPath);
    const std::string text(carried.begin(), carried.end());
    EXPECT_NE(text.find("time 3 777 2026-12-18"), std::string::npos) << text;
    EXPECT_NE(text.find("furthest 3"), std::string::npos) << text;
    // The old line must be gone as well, or a-climb, now at place 2, would inherit a time set on
    // b-tower. The space after the number keeps the search from matching a longer number such as
    // 20.
    EXPECT_EQ(text.find("time 2 "), std::string::npos) << text;
    EXPECT_EQ(ListInstalledPacks(places.packsFolder)[0].manifest.levels.size(), 3u);
    // An upgrade must leave the one folder, with no staging or backup copy beside it that could be
    // listed as another pack.
    EXPECT_EQ(PacksFolderNames(), std::vector<std::string>{"my-levels"});

    // Version 1 again: a lower version asks, and replaces only when allowed.
    result = InstallPack(packPath, places, false);
    EXPECT_EQ(result.status, PACK_ASKS_LOWER) << result.reason;
    // The answer that asks must come before anything is replaced, so version 2 is still there.
    // Passing true in the next call is the permission to go down.
    EXPECT_EQ(ListInstalledPacks(places.packsFolder)[0].manifest.version, 2);
    result = InstallPack(packPath, places, true);
    EXPECT_EQ(result.status, PACK_INSTALLED) << result.reason;
    EXPECT_EQ(ListInstalledPacks(places.packsFolder)[0].manifest.version, 1);

    ASSERT_TRUE(RemovePack(places.packsFolder, "my-levels", &why)) << why;
    EXPECT_TRUE(PacksFolderNames().empty());
    EXPECT_TRUE(ListInstalledPacks(places.packsFolder).empty());
    EXPECT_TRUE(fs::exists(progressPath)) << "the progress stays for a later install";
    EXPECT_FALSE(RemovePack(places.packsFolder, "my-levels", &why));
    // The name ".." would lead from the packs folder to its parent, so it has to be refused as an
    // id before anything is deleted.
    EXPECT_FALSE(RemovePack(places.packsFolder, "..", &why));
}

TEST_F(Packs, APackJsonNamesItsFilesAndRefusesOnesOutsideTheFolder) {
    const fs::path source = work / "source";
    fs::create_directories(source / "one");
    ASSERT_TRUE(WriteFileBytes((source / "one/l.hlc").string(), ReadAll(ShippedLevel("01"))));
    ASSERT_TRUE(WriteFileBytes((source / "one/l.json").string(), ReadAll(ShippedJson("01"))));
    ASSERT_TRUE(WriteFileBytes((source / "one/p.hdm").string(), ReadAll(ShippedProof("01"))));
    // The text stops inside the level's object, and each of the two manifests below adds its own
    // proof path and closes the brackets. The two packs therefore differ in that path alone.
    const std::string head = "{\"id\": \"named\", \"version\": 1, \"title\": \"Named\", \"author\": \"A\", "
                             "\"licence\": \"CC0-1.0\", \"description\": \"\", \"levels\": [{\"id\": \"one\", "
                             "\"name\": \"One\", \"json\": \"one/l.json\", \"hlc\": \"one/l.hlc\", ";
    ASSERT_TRUE(WriteFileBytes((source / "pack.json").string(), Bytes(head + "\"proof\": \"one/p.hdm\"}]}")));
    const std::string out = (work / "named.hpk").string();
    std::string why;
    // The manifest passed in is empty, so the id, title and the rest have to come from the
    // pack.json in the source folder. The file names in it also differ from the editor's fixed
    // ones, which shows that they are read from there.
    ASSERT_TRUE(MakePack(source.string(), PackManifest(), places.dataFolder, out, &why)) << why;
    const PackInstallResult result = InstallPack(out, places, false);
    EXPECT_EQ(result.status, PACK_INSTALLED) << result.reason;

    ASSERT_TRUE(WriteFileBytes((source / "pack.json").string(), Bytes(head + "\"proof\": \"../../etc/passwd\"}]}")));
    EXPECT_FALSE(MakePack(source.string(), PackManifest(), places.dataFolder, (work / "bad.hpk").string(), &why));
    EXPECT_NE(why.find("'..'"), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(work / "bad.hpk"));
}

// ---- the program ----

TEST_F(Packs, TheProgramMakesAndInstallsAPack) {
    // The path is made absolute because each command changes to another folder before it starts
    // the program.
    const std::string program = fs::absolute("halvek2").string();
    ASSERT_TRUE(fs::exists(program));
    // The program in a game folder of its own, which it can write: the packs go in its packs/.
    const fs::path game = work / "game";
    fs::create_directories(game);
    // The program looks for its data in the folder it is started from, so the link lets it run in
    // the new game folder without copying the data.
    fs::create_symlink(fs::absolute("data"), game / "data");
    const fs::path custom = work / "custom";
    WriteCustomLevel(custom / "first", "01");
    WriteCustomLevel(custom / "second", "02");
    // The three XDG variables point into the work folder, so a run that did use the user's folders
    // would neither read nor change those of the person running the tests. It would also show up
    // in the check that no share folder was made.
    const std::string env = "cd " + game.string() + " && env XDG_DATA_HOME=" + (work / "share").string() +
                            " XDG_STATE_HOME=" + (work / "state").string() + " XDG_CONFIG_HOME=" +
                            (work / "config").string() + " ";
    const std::string out = (work / "mine.hpk").string();
    ToolRun run = RunTool(env + program + " --pack " + custom.string() + " " + out);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("made " + out), std::string::npos) << run.output;
    run = RunTool(env + program + " --install " + out);
    ASSERT_EQ(run.status, 0) << run.output;
    // No id is given on the command line and the source has no pack.json, so the pack takes the
    // name of its folder, "custom", and version 1. The upgrade below has to use the same id to
    // count as the same pack.
    EXPECT_NE(run.output.find("installed custom version 1 (2 levels)"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_directory(game / "packs/custom/levels"));
    EXPECT_FALSE(fs::exists(work / "share")) << "a game folder it can write keeps the packs";

    std::vector<PackageFileEntry> entries = GoodEntries("other");
    Entry(&entries, "levels\\02.hlc")->bytes.back() ^= 1;
    const std::string bad = WritePackFile("bad.hpk", entries);
    run = RunTool(env + program + " --install " + bad);
    // The exit status tells the outcomes apart: 0 for done, 1 for a pack that was refused or needs
    // permission, and 2 for a command line without its file.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("pack refused: level 2 (second): the level was changed after its proof"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(game / "packs/other"));
    run = RunTool(env + program + " --install");
    EXPECT_EQ(run.status, 2) << run.output;

    // A higher version, then the first again: a lower version asks for --downgrade.
    const std::string v2 = WritePackFile("v2.hpk", GoodEntries("custom", 2));
    run = RunTool(env + program + " --install " + v2);
    ASSERT_EQ(run.status, 0) << run.output;
    run = RunTool(env + program + " --install " + out);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("version 2 is installed, higher than 1; --downgrade installs it anyway"),
              std::string::npos)
        << run.output;
    run = RunTool(env + program + " --install " + out + " --downgrade");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("installed custom version 1"), std::string::npos) << run.output;

    // Started from a folder without the game's data, the program says so instead of refusing
    // a good pack as if its proofs failed, and installs nothing.
    const fs::path elsewhere = work / "elsewhere";
    fs::create_directories(elsewhere);
    const std::string away = "cd " + elsewhere.string() + " && env XDG_DATA_HOME=" + (work / "share").string() +
                             " XDG_STATE_HOME=" + (work / "state").string() + " XDG_CONFIG_HOME=" +
                             (work / "config").string() + " ";
    // Both commands name their files by absolute paths, so the data folder is the one thing
    // missing after the change of folder. The new pack gets the ending ".again" because the first
    // one already exists, and its absence afterwards proves that nothing was written.
    for (const std::string& option : {" --install " + out, " --pack " + custom.string() + " " + out + ".again"}) {
        run = RunTool(away + program + option);
        EXPECT_EQ(run.status, 1) << option << ": " << run.output;
        EXPECT_NE(run.output.find("the data folder"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("was not found"), std::string::npos) << run.output;
    }
    EXPECT_FALSE(fs::exists(elsewhere / "packs"));
    EXPECT_FALSE(fs::exists(out + ".again"));
}

}  // namespace
