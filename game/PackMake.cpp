// SPDX-License-Identifier: GPL-3.0-or-later
// Making a pack: the levels' files gathered from a maker's folder (a pack.json naming them, or
// the level editor's custom levels), each proof brought to its place in the pack, and the
// package written aside. The package is encoded here (the layout of resources/PackageFormat.h)
// so the game itself can make one.
#include "game/Pack.h"

#include "base/AsideWriter.h"
#include "base/BoundedRead.h"
#include "base/DataName.h"
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/GameState.h"
#include "game/LevelLoad.h"
#include "resources/DataFiles.h"
#include "resources/PackageFormat.h"
#include "resources/PackageSystem.h"
#include "world/Location.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Returns false so that a failing step can set the message and leave in one statement, as in
// "return Fail(why, ...)". The pointer is written without a test, so callers must pass a real
// string.
bool Fail(std::string* why, const std::string& text) {
    *why = text;
    return false;
}

// Lowest byte first, whatever the machine's own byte order: 0x01020304 is appended as 04 03 02 01.
void PutU32(std::vector<uint8_t>* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out->push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// Appends exactly `bytes` bytes: the text, cut to bytes - 1 if longer, then zeros, so at least one
// zero ends the field. With bytes = 8, "abc" gives three letters and five zeros, and a ten-letter
// text keeps seven letters and one zero. A size of 0 must not be passed, since bytes - 1 would
// wrap around.
void PutField(std::vector<uint8_t>* out, const std::string& text, size_t bytes) {
    const size_t n = std::min(text.size(), bytes - 1);
    out->insert(out->end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    out->insert(out->end(), bytes - n, 0);
}

// Lays the package out as a header (magic, title, author, version, entry count), a table with one
// record per entry, then the contents of the entries. Nothing is checked here; WritePack parses
// the result before it is saved.
std::vector<uint8_t> EncodePack(const PackManifest& m, const std::vector<PackEntry>& entries) {
    std::vector<uint8_t> out(kPackageMagic, kPackageMagic + sizeof kPackageMagic);
    // A title or author too long for its header field is cut here, while the pack.json entry holds
    // the whole text.
    PutField(&out, m.title, kPackageTitleSize);
    PutField(&out, m.author, kPackageTitleSize);
    PutU32(&out, kPackageVersion);
    PutU32(&out, static_cast<uint32_t>(entries.size()));
    for (const PackEntry& entry : entries) {
        PutField(&out, entry.name, kPackageEntryNameSize);
        out.push_back(0);
        PutU32(&out, static_cast<uint32_t>(entry.bytes.size()));
    }
    // The table records sizes but no offsets, so the contents must follow in the same order as the
    // records: with sizes 10 and 20, the second entry starts 10 bytes after the first.
    for (const PackEntry& entry : entries) {
        out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
    }
    return out;
}

// A maker's file, relative to the folder, read within its limit.
bool ReadSource(const std::string& folder, const std::string& name, uint64_t limit, std::vector<uint8_t>* bytes,
                std::string* why) {
    // The name is checked before it is joined to the folder, so one with a fault is refused
    // without touching the disk.
    if (const char* fault = DataNameFault(name.c_str())) {
        return Fail(why, name + " " + fault);
    }
    const std::string path = folder + "/" + name;
    const FileReadResult read = ReadBoundedFile(path.c_str(), limit, 0, bytes);
    if (!read.Ok()) {
        char text[128];
        return Fail(why, path + " " + (read.status == FILE_READ_MISSING ? "is not there" : read.Text(text, sizeof text)));
    }
    return true;
}

// Brings a proof made for another level number (or file name) to level `level` of the pack:
// the level file is staged as levels\NN.hlc beside the output, the proof played there with
// fresh hash lines, and kept only when it still completes the level.
bool RenumberProof(Demo* demo, uint32_t level, const std::vector<uint8_t>& hlc, const std::string& dataFolder,
                   const std::string& outPath, std::string* why) {
    std::string pattern = outPath + ".stage-XXXXXX";
    // mkdtemp writes the folder's real name over the six X's, so it needs a writable buffer with
    // its own ending zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        return Fail(why, "cannot make a folder beside " + outPath + ": " + std::strerror(errno));
    }
    const std::string stage = buffer.data();
    // Removes the staged folder on every way out of the function, failures included. It is
    // declared before the package system, simulation and session, so it is destroyed after them
    // and the files stay in place while those exist. The error code overload keeps the destructor
    // from throwing.
    struct Cleanup {
        std::string path;
        ~Cleanup() {
            std::error_code error;
            fs::remove_all(path, error);
        }
    } cleanup{stage};
    std::error_code error;
    fs::create_directories(stage + "/levels", error);
    char name[kLevelPathBytes];
    LevelPath(level, name, sizeof name);
    // Skips the seven characters of "levels\", so "levels\05.hlc" is written as "05.hlc" in the
    // stage's own levels folder.
    const std::string file = stage + "/levels/" + (name + 7);
    // Also catches a failure of create_directories above; in that case the write is not tried.
    if (error || !WriteFileAside(file.c_str(), hlc.data(), hlc.size(), kUserFileMode)) {
        return Fail(why, "cannot write " + file);
    }
    // The simulation is given a plain pointer to this package system, so the system is created
    // first and, by reverse destruction, goes last.
    auto files = std::make_unique<PackageSystem>();
    std::snprintf(files->folder, sizeof files->folder, "%s", dataFolder.c_str());
    // The staged level is the overlay and the game's data the base folder, so the proof is played
    // with the game's own files and this one level in its new place.
    std::snprintf(files->overlay, sizeof files->overlay, "%s", stage.c_str());
    auto sim = std::make_unique<Simulation>(files.get());
    auto session = std::make_unique<DemoSession>();
    session->quiet = 1;
    session->freshHashes = 1;
    // The demo is changed in place before it is known to work. After a failure it is left half
    // converted, so the caller must drop it, as AddLevel does by returning at once.
    demo->level = level;
    std::snprintf(demo->file, sizeof demo->file, "%s", name);
    demo->hashes.clear();
    if (!StartDemoPlayback(*session, sim->state, *demo, "proof")) {
        return Fail(why, "the level fails to load");
    }
    sim->state.events.Clear();
    PlayDemoHeadless(*session, sim->state);
    // Both tests are needed: the playback must have run to its end, and that end must be a
    // completed level.
    if (session->result != DEMO_RESULT_ENDED || session->outcome != DEMO_EXPECT_COMPLETED) {
        return Fail(why, "its proof no longer completes the level as level " + std::to_string(level));
    }
    // The hashes gathered in this run replace the cleared ones, because the old ones belonged to
    // the play at the former place.
    demo->hashes = session->collected;
    return true;
}

// One level's entries from its files; the proof brought to its place when it was made for
// another.
bool AddLevel(uint32_t level, const std::string& folder, const PackLevelInfo& info, const std::string& dataFolder,
              const std::string& outPath, std::vector<PackEntry>* entries, std::string* why) {
    const std::string label = "level " + std::to_string(level) + " (" + info.id + ")";
    // Names inside the pack come from the level's number, not from the maker's file names, which
    // serve just to find the sources.
    PackEntry hlc{PackLevelEntry(level, "hlc"), {}};
    PackEntry proof{PackLevelEntry(level, "hdm"), {}};
    PackEntry json{PackLevelEntry(level, "json"), {}};
    if (!ReadSource(folder, info.hlc, kMaxLocationFileBytes, &hlc.bytes, why) ||
        !ReadSource(folder, info.proof, kMaxDemoFileBytes, &proof.bytes, why) ||
        !ReadSource(folder, info.json, kMaxPackFileBytes, &json.bytes, why)) {
        *why = label + ": " + *why;
        return false;
    }
    Demo demo;
    DemoError error;
    if (!ParseDemo(reinterpret_cast<const char*>(proof.bytes.data()), proof.bytes.size(), &demo, &error)) {
        return Fail(why, label + ": its proof is not a demo: line " + std::to_string(error.line) + ": " + error.message);
    }
    // Compared before any renumbering, so a proof is replayed only against the very level file it
    // was made for.
    if (Fnv1a64(hlc.bytes.data(), hlc.bytes.size()) != demo.fileHash) {
        return Fail(why, label + ": the level was changed after its proof (its file's hash is not the proof's)");
    }
    char path[kLevelPathBytes];
    LevelPath(level, path, sizeof path);
    // A proof that already has the right number and file name is stored byte for byte. One made as
    // level 3 but placed second is replayed as level 2, and so is one whose number fits but whose
    // file name differs.
    if (demo.level != level || !PackageNamesEqual(demo.file, path)) {
        if (!RenumberProof(&demo, level, hlc.bytes, dataFolder, outPath, why)) {
            *why = label + ": " + *why;
            return false;
        }
        // The demo now differs from the bytes that were read, so its text is written anew and
        // replaces them.
        const std::string text = FormatDemo(demo);
        proof.bytes.assign(text.begin(), text.end());
    }
    entries->push_back(std::move(hlc));
    entries->push_back(std::move(proof));
    entries->push_back(std::move(json));
    if (!info.picture.empty()) {
        PackEntry picture{PackLevelEntry(level, "tga"), {}};
        if (!ReadSource(folder, info.picture, kMaxPictureFileBytes, &picture.bytes, why)) {
            *why = label + ": " + *why;
            return false;
        }
        entries->push_back(std::move(picture));
    }
    // Textures keep their own names instead of taking the level's number, because the location
    // refers to them by name. The pack's name uses backslashes, "textures\wall.tga", while the
    // file is read by the name as given, "textures/wall.tga".
    for (const std::string& texture : info.textures) {
        PackEntry entry{texture, {}};
        std::replace(entry.name.begin(), entry.name.end(), '/', '\\');
        if (const char* fault = PackEntryNameFault(entry.name)) {
            return Fail(why, label + ": the texture " + texture + " " + fault);
        }
        if (!ReadSource(folder, texture, kMaxPictureFileBytes, &entry.bytes, why)) {
            *why = label + ": " + *why;
            return false;
        }
        entries->push_back(std::move(entry));
    }
    return true;
}

// Takes the entries by value so that their contents can be moved rather than copied. The output is
// written last, so a refused pack leaves whatever is at outPath untouched.
bool WritePack(const PackManifest& m, std::vector<PackEntry> entries, const std::string& outPath, std::string* why) {
    // Textures two levels share are stored once.
    std::vector<PackEntry> unique;
    for (PackEntry& entry : entries) {
        const bool seen = std::any_of(unique.begin(), unique.end(), [&](const PackEntry& e) {
            return PackageNamesEqual(e.name.c_str(), entry.name.c_str());
        });
        if (!seen) {
            unique.push_back(std::move(entry));
        }
    }
    const std::string manifest = FormatPackManifest(m);
    // Added after the duplicates are dropped and put in front, so pack.json is first in both the
    // table and the contents.
    unique.insert(unique.begin(), PackEntry{"pack.json", std::vector<uint8_t>(manifest.begin(), manifest.end())});
    const std::vector<uint8_t> bytes = EncodePack(m, unique);
    // What is written must be what an install accepts, checks of names and sizes included.
    PackContents check;
    std::string fault;
    // The fault reads as the end of a sentence, which is why the message before it stops at "it".
    if (!ParsePack(bytes.data(), bytes.size(), &check, &fault)) {
        return Fail(why, "the pack would be refused: it " + fault);
    }
    int error = 0;
    if (!WriteFileAside(outPath.c_str(), bytes.data(), bytes.size(), kUserFileMode, ASIDE_REPLACE, &error)) {
        return Fail(why, "cannot write " + outPath + ": " + std::strerror(error));
    }
    return true;
}

// Checks the pack's own fields by writing them out and reading them back, so the rules live in
// ParsePackManifest alone. The parser refuses an empty level list, so one made-up level "a" stands
// in for the real ones.
bool CheckInfo(const PackManifest& info, std::string* why) {
    PackManifest probe = info;
    probe.levels = {PackLevelInfo{"a", "a", "", "", "", "", {}}};
    const std::string text = FormatPackManifest(probe);
    PackManifest parsed;
    return ParsePackManifest(text.data(), text.size(), false, &parsed, why);
}

// A custom level's name (the location's own, or the folder's when it has none) and the
// textures its location names that the level's folder holds itself ("textures/..."): the
// others come from the game's data.
void DescribeCustomLevel(const std::string& levelFolder, PackLevelInfo* level) {
    // Set first so that a location that fails to load, or has no name, still leaves the level with
    // a name the manifest accepts.
    level->name = level->id;
    PackageSystem files;
    std::snprintf(files.folder, sizeof files.folder, "%s", levelFolder.c_str());
    auto location = std::make_unique<Location>();
    files.LeaveReportsToCaller("level.hlc");
    // A failed load is not an error here: the level goes on with its id as name and no textures.
    // If the file is missing, AddLevel's own read reports it.
    if (!location->Load(&files, "level.hlc")) {
        return;
    }
    if (location->name[0] != '\0') {
        level->name = std::string(location->name).substr(0, kMaxPackTextBytes);
    }
    for (int i = 0; i < location->objectCount; ++i) {
        std::string texture = location->TextureName(i);
        std::replace(texture.begin(), texture.end(), '\\', '/');
        std::error_code error;
        // The name is checked before it is looked up on disk. Several objects may use one texture,
        // so the list is searched too: two objects with "textures\wall.tga" add a single
        // "textures/wall.tga".
        if (!texture.empty() && DataNameFault(texture.c_str()) == nullptr &&
            fs::is_regular_file(fs::path(levelFolder) / texture, error) &&
            std::find(level->textures.begin(), level->textures.end(), texture) == level->textures.end()) {
            level->textures.push_back(texture);
        }
    }
}

}  // namespace

// The order of levelFolders gives the levels their numbers, from 1. Any levels in `info` are
// dropped, and its other fields are checked before a level is read.
bool MakePackFromLevels(const std::vector<std::string>& levelFolders, const PackManifest& info,
                        const std::string& dataFolder, const std::string& outPath, std::string* why) {
    if (!CheckInfo(info, why)) {
        return false;
    }
    if (levelFolders.empty() || levelFolders.size() > kMaxPackLevels) {
        return Fail(why, "a pack holds 1 to 100 levels, not " + std::to_string(levelFolders.size()));
    }
    PackManifest m = info;
    m.levels.clear();
    std::vector<PackEntry> entries;
    for (size_t i = 0; i < levelFolders.size(); ++i) {
        const std::string folder = levelFolders[i];
        std::string id = fs::path(folder).filename().string();
        // A path with a slash at its end has an empty last part: "custom/Cave/" gives "", and its
        // parent path "custom/Cave" then gives "Cave".
        if (id.empty()) {
            id = fs::path(folder).parent_path().filename().string();
        }
        // Ids allow no capitals, so A to Z are lowered: "Cave" becomes "cave". Other characters
        // are left for ValidPackId to judge.
        for (char& c : id) {
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        if (!ValidPackId(id)) {
            return Fail(why, folder + ": the folder's name is not a level id (1 to 32 of a-z, 0-9, '-', '_')");
        }
        PackLevelInfo level;
        level.id = id;
        // Needs the id already set, since the name falls back to it.
        DescribeCustomLevel(folder, &level);
        level.hlc = "level.hlc";
        level.proof = "proof.hdm";
        level.json = "level.json";
        std::error_code error;
        // The picture is optional: when there is none the field stays empty and AddLevel skips it.
        if (fs::is_regular_file(folder + "/picture.tga", error)) {
            level.picture = "picture.tga";
        }
        if (!AddLevel(static_cast<uint32_t>(i + 1), folder, level, dataFolder, outPath, &entries, why)) {
            return false;
        }
        m.levels.push_back(level);
    }
    return WritePack(m, std::move(entries), outPath, why);
}

// A pack.json in the folder decides everything about the pack, and `info` is then not used. With
// no pack.json, `info` describes the pack and the sub-folders supply its levels.
bool MakePack(const std::string& folder, const PackManifest& info, const std::string& dataFolder,
              const std::string& outPath, std::string* why) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return Fail(why, folder + " is not a folder");
    }
    std::vector<uint8_t> text;
    const FileReadResult read = ReadBoundedFile((folder + "/pack.json").c_str(), kMaxPackManifestBytes, 0, &text);
    if (read.status == FILE_READ_MISSING) {
        // The level editor's layout: one sub-folder per level, in name order.
        std::vector<std::string> levels;
        // A sub-folder without level.hlc may leave an error set, but increment overwrites it
        // before the loop tests it again, so such a folder is just passed over.
        for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
            if (it->is_directory(error) && fs::is_regular_file(it->path() / "level.hlc", error)) {
                levels.push_back(it->path().string());
            }
        }
        // The directory iterator gives no set order, and the order here becomes the level numbers.
        // Names compare as text, so "level10" comes before "level2".
        std::sort(levels.begin(), levels.end());
        if (levels.empty()) {
            return Fail(why, folder + " has neither a pack.json nor level folders (level.json, level.hlc, proof.hdm)");
        }
        return MakePackFromLevels(levels, info, dataFolder, outPath, why);
    }
    // A pack.json that is there but cannot be read, or is too large, stops the work instead of
    // falling back to the sub-folders.
    if (!read.Ok()) {
        char reason[128];
        return Fail(why, folder + "/pack.json " + read.Text(reason, sizeof reason));
    }
    PackManifest m;
    // Read with file fields allowed, since a maker's pack.json must say where each level's files
    // are. The count of levels is checked there as well.
    if (!ParsePackManifest(reinterpret_cast<const char*>(text.data()), text.size(), true, &m, why)) {
        return false;
    }
    std::vector<PackEntry> entries;
    for (size_t i = 0; i < m.levels.size(); ++i) {
        if (!AddLevel(static_cast<uint32_t>(i + 1), folder, m.levels[i], dataFolder, outPath, &entries, why)) {
            return false;
        }
    }
    return WritePack(m, std::move(entries), outPath, why);
}
