// SPDX-License-Identifier: GPL-3.0-or-later
// A pack's package read whole and checked: the header and directory against the real length,
// every entry name against the pack's rules, pack.json, and the levels' files against it.
#include "game/Pack.h"

#include "base/BoundedRead.h"
#include "base/DataName.h"
#include "resources/PackageFormat.h"

#include <cstdio>
#include <cstring>
#include <set>

namespace {

// Turns the bytes of a package into a PackContents, or into a short phrase saying why it was
// refused. ReadPack loads the file under a size limit and hands the bytes to ParsePack, which
// walks the directory and the file data side by side and then holds the entries against the
// manifest. The helpers before them decide which names are allowed and which level a name belongs
// to. Entries gather in a local PackContents that reaches the caller only after the last check.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllowedCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '-' || c == '_' || c == '.';
}

bool EndsWith(const std::string& text, const char* end) {
    const size_t n = std::strlen(end);
    // The size test comes first, or the subtraction would wrap for a text shorter than the ending.
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The level number of "levels\NN.kind" (two digits, or three for 100), or 0.
uint32_t LevelOfEntry(const std::string& lower, std::string* kind) {
    // Expects a name already in lower case. The prefix is 7 characters long, so the digits run
    // from index 7 to the first dot.
    if (lower.compare(0, 7, "levels\\") != 0) {
        return 0;
    }
    const size_t dot = lower.find('.', 7);
    if (dot == std::string::npos) {
        return 0;
    }
    const std::string digits = lower.substr(7, dot - 7);
    // With two or three digits assured, std::stoul can neither throw nor overflow.
    if ((digits.size() != 2 && digits.size() != 3) || !IsDigit(digits[0]) || !IsDigit(digits[1]) ||
        (digits.size() == 3 && !IsDigit(digits[2]))) {
        return 0;
    }
    const uint32_t level = static_cast<uint32_t>(std::stoul(digits));
    char expected[16];
    // Printing the number again leaves one spelling per level: "07" gives 7 and prints as "07",
    // while "007" also gives 7 but does not match. "100" matches because %02u sets only a least
    // width.
    std::snprintf(expected, sizeof expected, "%02u", level);
    if (digits != expected || level == 0) {
        return 0;
    }
    *kind = lower.substr(dot + 1);
    return level;
}

bool Fail(std::string* why, const std::string& text) {
    *why = text;
    return false;
}

}  // namespace

// Builds the spelling LevelOfEntry accepts: level 5 and "hlc" give "levels\05.hlc".
std::string PackLevelEntry(uint32_t level, const char* kind) {
    char name[32];
    std::snprintf(name, sizeof name, "levels\\%02u.%s", level, kind);
    return name;
}

// Returns null for an allowed name, else a phrase that ParsePack puts after "which".
const char* PackEntryNameFault(const std::string& name) {
    if (name.empty()) {
        return "is empty";
    }
    if (const char* fault = DataNameFault(name.c_str())) {
        return fault;
    }
    if (name.find('/') != std::string::npos) {
        return "has a '/' (a pack's names part folders with '\\')";
    }
    size_t start = 0;
    // Runs one step past the last character, so the end of the name closes the last part just as a
    // '\' does; a trailing '\' thus leaves an empty part.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '\\') {
            if (i == start) {
                return "has an empty part";
            }
            // Refuses "." and ".." too, so no part can point at a parent folder.
            if (name[start] == '.') {
                return "has a part starting with '.'";
            }
            start = i + 1;
        } else if (!AllowedCharacter(name[i])) {
            return "has a character other than letters, digits, '-', '_' and '.'";
        }
    }
    const std::string lower = Lower(name);
    if (lower == "pack.json") {
        return nullptr;
    }
    std::string kind;
    if (LevelOfEntry(lower, &kind) != 0) {
        // The kind is all that follows the first dot, so "levels\01.hlc.tga" has the kind
        // "hlc.tga" and is refused.
        if (kind == "hlc" || kind == "hdm" || kind == "json" || kind == "tga") {
            return nullptr;
        }
        return "is not a level file a pack may hold (.hlc, .hdm, .json, .tga)";
    }
    // The folder takes 9 characters and the ending 4, so a length above 13 means something stands
    // between them.
    if (lower.compare(0, 9, "textures\\") == 0 && EndsWith(lower, ".tga") && lower.size() > 13) {
        return nullptr;
    }
    return "is not a file a pack may hold";
}

// The result points into entries and holds only while that vector is unchanged; null when nothing
// matches.
const PackEntry* PackContents::Find(const std::string& name) const {
    for (const PackEntry& entry : entries) {
        if (PackageNamesEqual(entry.name.c_str(), name.c_str())) {
            return &entry;
        }
    }
    return nullptr;
}

// Resets out before the first check, so a refused package leaves it empty.
bool ParsePack(const uint8_t* bytes, size_t count, PackContents* out, std::string* why) {
    *out = PackContents();
    if (count > kMaxPackFileBytes) {
        return Fail(why, "is larger than 64 MB");
    }
    if (count < sizeof kPackageMagic || std::memcmp(bytes, kPackageMagic, sizeof kPackageMagic) != 0) {
        return Fail(why, "is not a package (.hpk)");
    }
    uint32_t entryCount = 0;
    if (count < kPackageHeaderSize || !ParsePackageHeader(bytes, count, count, &entryCount)) {
        return Fail(why, "is truncated: its directory runs past its end");
    }
    if (entryCount > kMaxPackEntries) {
        return Fail(why, "has more than 4096 files");
    }
    PackContents pack;
    std::set<std::string> names;
    // Files lie back to back in directory order, so a running offset finds each one: it starts
    // after the directory and grows by each size.
    uint64_t offset = PackageDataStart(entryCount);
    for (uint32_t i = 0; i < entryCount; ++i) {
        const uint8_t* record = bytes + kPackageHeaderSize + static_cast<size_t>(i) * kPackageEntrySize;
        PackageEntryInfo info;
        if (!ParsePackageEntry(record, kPackageEntrySize, &info)) {
            return Fail(why, "is truncated: its directory runs past its end");
        }
        const size_t length = strnlen(reinterpret_cast<const char*>(record), kPackageEntryNameSize);
        std::string name(reinterpret_cast<const char*>(record), length);
        // strnlen stops at the field's size, so a length equal to it means no NUL was found.
        if (length == kPackageEntryNameSize) {
            return Fail(why, "has a file name without its end (" + name.substr(0, 40) + "...)");
        }
        // The rest of the field must be zero, or bytes after the first NUL would go unnoticed.
        for (size_t k = length; k < kPackageEntryNameSize; ++k) {
            if (record[k] != 0) {
                return Fail(why, "has a file name with a NUL inside (" + name + ")");
            }
        }
        if (const char* fault = PackEntryNameFault(name)) {
            return Fail(why, "has the file name \"" + name + "\", which " + fault);
        }
        // Compared in lower case, so "Pack.json" and "pack.json" count as the same file.
        if (!names.insert(Lower(name)).second) {
            return Fail(why, "holds " + name + " twice");
        }
        // Must come before the copy, which would otherwise read past the buffer.
        if (offset + info.size > count) {
            return Fail(why, "is truncated: " + name + " runs past its end");
        }
        PackEntry entry;
        entry.name = name;
        entry.bytes.assign(bytes + offset, bytes + offset + info.size);
        offset += info.size;
        pack.entries.push_back(std::move(entry));
    }
    // The sizes must add up to the exact length, so each byte belongs to the header, the directory
    // or a file.
    if (offset != count) {
        return Fail(why, "has bytes past its last file");
    }
    const PackEntry* manifest = pack.Find("pack.json");
    if (manifest == nullptr) {
        return Fail(why, "has no pack.json");
    }
    if (!ParsePackManifest(reinterpret_cast<const char*>(manifest->bytes.data()), manifest->bytes.size(), false,
                           &pack.manifest, why)) {
        return false;
    }
    const uint32_t levels = static_cast<uint32_t>(pack.manifest.levels.size());
    for (const PackEntry& entry : pack.entries) {
        std::string kind;
        const uint32_t level = LevelOfEntry(Lower(entry.name), &kind);
        // Names that are not level files give 0 and pass. With 12 levels in the manifest,
        // "levels\13.json" is refused.
        if (level > levels) {
            return Fail(why, "holds " + entry.name + ", past its " + std::to_string(levels) + " levels");
        }
    }
    // Levels count from 1, the manifest's vector from 0. Only .hlc and .hdm are required; a level
    // may lack its .json and .tga.
    for (uint32_t level = 1; level <= levels; ++level) {
        const PackLevelInfo& info = pack.manifest.levels[level - 1];
        const std::string named = "level " + std::to_string(level) + " (" + info.id + ")";
        if (pack.Find(PackLevelEntry(level, "hlc")) == nullptr) {
            return Fail(why, named + " has no level file " + PackLevelEntry(level, "hlc"));
        }
        if (pack.Find(PackLevelEntry(level, "hdm")) == nullptr) {
            return Fail(why, named + " has no proof " + PackLevelEntry(level, "hdm"));
        }
    }
    *out = std::move(pack);
    return true;
}

// A failed read leaves out as it was; it is reset only once ParsePack runs.
bool ReadPack(const char* path, PackContents* out, std::string* why) {
    std::vector<uint8_t> bytes;
    const FileReadResult read = ReadBoundedFile(path, kMaxPackFileBytes, 0, &bytes);
    if (read.status == FILE_READ_TOO_LARGE) {
        return Fail(why, "is larger than 64 MB");
    }
    if (!read.Ok()) {
        char text[128];
        // Fail copies the phrase into why, so the local buffer may go out of scope.
        return Fail(why, read.status == FILE_READ_MISSING ? "is not there" : read.Text(text, sizeof text));
    }
    return ParsePack(bytes.data(), bytes.size(), out, why);
}
