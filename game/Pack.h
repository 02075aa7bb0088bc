// SPDX-License-Identifier: GPL-3.0-or-later
// Level packs: a set of levels shared as one package file (".hpk", resources/PackageFormat.h)
// that is installed only when every level is proved finishable, by playing each level's proof
// through the game's own ticks at install.
//
// A pack holds exactly these entries (names as the package system asks for them):
//
//   pack.json            the manifest (below)
//   levels\NN.hlc        level N's compiled location (N = 01, 02, ... 100, in the pack's order)
//   levels\NN.hdm        its proof: a demo of level N on that very file, ending "expect completed"
//   levels\NN.json       its source (optional)
//   levels\NN.tga        its picture (optional)
//   textures\...\X.tga   textures the levels bring (optional)
//
//   {"id": "stone-steps", "version": 2, "title": "Stone Steps", "author": "Anna",
//    "licence": "CC-BY-SA-4.0", "description": "Two short climbs.",
//    "levels": [{"id": "first", "name": "The First Step"}, {"id": "second", "name": "..."}]}
//
// Every field is required and of its exact type; no other field is allowed. id: 1 to 32 of
// a-z, 0-9, '-' and '_', starting with a letter or digit (it names the installed folder);
// version: an integer 1 to 1000000000; title, author, licence: 1 to 64 bytes; description: up
// to 1024 bytes; all text is UTF-8 without control characters (a description may hold line
// breaks). levels: 1 to 100, each with a unique id of the same form as the pack's and a name.
//
// Installing checks every entry name (none may leave the pack's folder), the limits (64 MB,
// 100 levels, proofs of at most 30 minutes), each level file's hash against its proof, and then
// plays every proof headless on a worker pool; the first level that fails is named. The pack is
// written aside into a fresh folder beside the installed packs, checked there, and renamed into
// place as a whole: `<packs>/<id>/`. Nothing is left behind when it is refused.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint64_t kMaxPackFileBytes = 64ull << 20;
constexpr uint32_t kMaxPackLevels = 100;
constexpr uint32_t kMaxPackProofTicks = 30 * 60 * 50;  // 30 minutes of 20 ms ticks
constexpr size_t kMaxPackManifestBytes = 64 * 1024;
constexpr uint32_t kMaxPackEntries = 4096;
constexpr size_t kMaxPackIdBytes = 32;
constexpr size_t kMaxPackTextBytes = 64;
constexpr size_t kMaxPackDescriptionBytes = 1024;
constexpr int64_t kMaxPackVersion = 1000000000;

struct PackLevelInfo {
    std::string id;
    std::string name;
    // Only in a maker's pack.json (halvek2 --pack DIR): the level's files, relative to DIR.
    std::string json, hlc, proof, picture;
    std::vector<std::string> textures;
};

struct PackManifest {
    std::string id;
    int64_t version = 0;
    std::string title, author, licence, description;
    std::vector<PackLevelInfo> levels;
};

// A pack id or level id: 1 to 32 of a-z 0-9 - _, not starting with - or _.
bool ValidPackId(const std::string& id);

// Reads a manifest. withFiles: a maker's pack.json, whose levels also name their files ("json",
// "hlc", "proof" required; "picture", "textures" optional). False with the reason
// ("pack.json: \"version\" is not an integer").
bool ParsePackManifest(const char* text, size_t length, bool withFiles, PackManifest* out, std::string* why);
// The manifest as a pack stores it (the levels' ids and names only).
std::string FormatPackManifest(const PackManifest& m);

struct PackEntry {
    std::string name;  // as stored, backslashes between folder parts
    std::vector<uint8_t> bytes;
};

// Why an entry name may not be in a pack, or null when it may: a '..' part, an absolute name,
// a drive letter, a '/', an empty part, a character other than letters, digits, '-', '_' and
// '.', or a name that is none of the files a pack holds.
const char* PackEntryNameFault(const std::string& name);

struct PackContents {
    PackManifest manifest;
    std::vector<PackEntry> entries;

    // The entry of that name (letter case ignored), or null.
    const PackEntry* Find(const std::string& name) const;
};

// Reads a pack's bytes: the package's header and directory (every count and size checked
// against the real length), every entry name, pack.json, and the levels' files: each of the
// manifest's levels has its .hlc and .hdm, and no file lies past the last level.
bool ParsePack(const uint8_t* bytes, size_t count, PackContents* out, std::string* why);
// The same from a file, read within the 64 MB limit (a larger one is refused unread).
bool ReadPack(const char* path, PackContents* out, std::string* why);

// "levels\03.hlc" for level 3 and kind "hlc".
std::string PackLevelEntry(uint32_t level, const char* kind);

// ---- making a pack ----

// Makes a pack from a folder and writes it (aside) to outPath. The folder holds a maker's
// pack.json naming every file, or is laid out as the level editor keeps custom levels: one
// sub-folder per level (in name order) holding level.json, level.hlc, proof.hdm and optionally
// picture.tga and the textures its location names under textures/; its manifest is then made
// from `info` (id, version, title, ... and no levels), each level's id the sub-folder's name
// and its name the location's. A proof made for another
// level number is played again at its place in the pack with fresh hash lines, and must still
// finish the level. dataFolder is the game's data (models, sounds the levels use).
bool MakePack(const std::string& folder, const PackManifest& info, const std::string& dataFolder,
              const std::string& outPath, std::string* why);
// The same for a list of custom level folders (the level editor's "Export as pack").
bool MakePackFromLevels(const std::vector<std::string>& levelFolders, const PackManifest& info,
                        const std::string& dataFolder, const std::string& outPath, std::string* why);

// ---- installing ----

struct PackPlaces {
    std::string dataFolder;      // the game's data
    std::string packsFolder;     // installed packs: <packsFolder>/<id>/
    std::string progressFolder;  // each pack's progress: <progressFolder>/<id>.txt ("" = none)
};

// How far an install is, for a progress bar: proofs played of all.
struct PackProgress {
    std::atomic<uint32_t> done{0};
    std::atomic<uint32_t> total{0};
    // Set by the owner to end the install early (the program is ending): the proofs stop
    // within a few ticks and the pack is refused as cancelled, leaving nothing behind.
    std::atomic<bool> cancel{false};
};

enum PackInstallStatus : uint8_t {
    PACK_INSTALLED = 0,
    PACK_REFUSED = 1,       // reason says why; nothing was installed
    PACK_ASKS_LOWER = 2,    // a higher version is installed: installing needs allowLower
    PACK_SAME_VERSION = 3,  // that very version is installed already; nothing changed
};

struct PackInstallResult {
    uint8_t status = PACK_REFUSED;
    std::string reason;          // refused: the one line; installed: what was done
    std::string id;
    int64_t version = 0;
    int64_t installedVersion = 0;  // the version there before (0: none)
};

// Checks and plays every proof (a pool of WorkerCount() threads at most), then installs.
PackInstallResult InstallPack(const std::string& packPath, const PackPlaces& places, bool allowLower,
                              PackProgress* progress = nullptr);
// The same for a pack already read.
PackInstallResult InstallPackContents(const PackContents& pack, const PackPlaces& places, bool allowLower,
                                      PackProgress* progress = nullptr);

// Plays every proof of a pack staged in stagedFolder (the pack's files there) over dataFolder;
// empty when all finish, else the first failing level's line. The levels' checks that need no
// playing (hash, length, expect) come first.
std::string ProvePackLevels(const PackContents& pack, const std::string& stagedFolder, const std::string& dataFolder,
                            PackProgress* progress = nullptr);

struct InstalledPack {
    PackManifest manifest;
    std::string folder;  // <packsFolder>/<id>
};

// The installed packs in id order; folders without a readable pack.json are skipped.
std::vector<InstalledPack> ListInstalledPacks(const std::string& packsFolder);
// Removes an installed pack's folder (renamed aside first, so a half-removed pack is never
// seen under its name). Its progress stays for a later install. False with why.
bool RemovePack(const std::string& packsFolder, const std::string& id, std::string* why);
// The progress file of a pack ("" when progress is not kept).
std::string PackProgressPath(const PackPlaces& places, const std::string& id);
