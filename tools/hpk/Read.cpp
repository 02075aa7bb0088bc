// SPDX-License-Identifier: GPL-3.0-or-later
// hpk list and hpk extract: the whole package is read and its directory checked against the
// file's length before anything is printed or written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/ByteWriter.h"
#include "resources/PackageFormat.h"
#include "tools/hpk/Hpk.h"

namespace {

namespace fs = std::filesystem;

// The package's entries with their offsets; false with a message when it does not hold
// together.
bool LoadDirectory(const std::string& path, std::vector<uint8_t>* bytes,
                   std::vector<PackageEntryInfo>* entries) {
    // With an error code the file test returns false instead of throwing, so a missing path and a
    // folder get the same message.
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return Error(Quoted(path) + " is not a file");
    }
    if (!ReadFileBytes(path, bytes)) {
        return Error("cannot read \"" + path + "\"");
    }
    uint32_t count = 0;
    if (bytes->size() < kPackageHeaderSize ||
        !ParsePackageHeader(bytes->data(), bytes->size(), bytes->size(), &count)) {
        // The header was rejected; a file that is long enough and begins with the magic is
        // reported as cut short, anything else as no package. The size is tested before std::equal
        // reads four bytes.
        if (bytes->size() >= sizeof kPackageMagic &&
            std::equal(kPackageMagic, kPackageMagic + 4, bytes->begin()) &&
            bytes->size() >= kPackageHeaderSize) {
            return Error(Quoted(path) + ": the directory runs past the end of the file");
        }
        return Error(Quoted(path) + " is not a package");
    }
    // Offsets are running sums: the data blocks lie back to back in directory order. With data
    // starting at 100 and sizes 10 and 5, the offsets are 100 and 110, and the file must hold at
    // least 115 bytes.
    uint64_t offset = PackageDataStart(count);
    for (uint32_t i = 0; i < count; ++i) {
        PackageEntryInfo entry;
        ParsePackageEntry(bytes->data() + kPackageHeaderSize + kPackageEntrySize * i,
                          kPackageEntrySize, &entry);
        entry.offset = offset;
        offset += entry.size;
        if (offset > bytes->size()) {
            return Error(Quoted(path) + ": the entry \"" + entry.name +
                         "\" runs past the end of the file");
        }
        entries->push_back(entry);
    }
    return true;
}

// Names that stay inside the target folder: relative, with no empty, "." or ".." parts and no
// drive letter.
bool SafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    // The <= lets a trailing separator show up as an empty last part: "gui\" has size 4, the
    // second round starts at 4, finds an empty part and refuses the name. "gui\air.tga" gives
    // "gui" and "air.tga", then start is 12, past the size of 11, and the loop ends.
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

bool ListPackage(const std::string& packagePath) {
    std::vector<uint8_t> bytes;
    std::vector<PackageEntryInfo> entries;
    if (!LoadDirectory(packagePath, &bytes, &entries)) {
        return false;
    }
    uint64_t total = 0;
    for (const PackageEntryInfo& entry : entries) {
        std::printf("%10u  %s\n", entry.size, entry.name);
        total += entry.size;
    }
    std::printf("%zu entries, %llu bytes\n", entries.size(),
                static_cast<unsigned long long>(total));
    return true;
}

bool ExtractPackage(const std::string& packagePath, const std::string& targetFolder,
                    const std::vector<std::string>& names) {
    std::vector<uint8_t> bytes;
    std::vector<PackageEntryInfo> entries;
    if (!LoadDirectory(packagePath, &bytes, &entries)) {
        return false;
    }
    // Entries are taken in package order when no names are given, otherwise in the order asked
    // for; a name given twice is written and counted twice.
    std::vector<PackageEntryInfo> chosen;
    if (names.empty()) {
        chosen = entries;
    }
    for (const std::string& name : names) {
        const PackageEntryInfo* found = nullptr;
        for (const PackageEntryInfo& entry : entries) {
            if (PackageNamesEqual(entry.name, name.c_str())) {
                // The first match wins when several entries differ only in letter case.
                found = &entry;
                break;
            }
        }
        if (found == nullptr) {
            return Error(Quoted(packagePath) + " has no entry \"" + name + "\"");
        }
        chosen.push_back(*found);
    }
    // Names are checked in a pass of their own, so a refused entry stops the job before the first
    // file is written. Entries that were not chosen are not checked.
    for (const PackageEntryInfo& entry : chosen) {
        if (!SafeEntryName(entry.name)) {
            return Error("refusing the entry \"" + std::string(entry.name) +
                         "\": it would be written outside \"" + targetFolder + "\"");
        }
    }
    for (const PackageEntryInfo& entry : chosen) {
        std::string relative = entry.name;
        for (char& c : relative) {
            // On POSIX systems a backslash is an ordinary file name character, so without this
            // "gui\air.tga" would become one oddly named file instead of air.tga in the folder
            // gui.
            if (c == '\\') {
                c = '/';
            }
        }
        const fs::path target = fs::path(targetFolder) / relative;
        std::error_code error;
        // The return value is also false when the folder already exists, so the error code is what
        // gets tested below.
        fs::create_directories(target.parent_path(), error);
        // LoadDirectory has checked that offset plus size stays within bytes, which this pointer
        // range relies on.
        const uint8_t* start = bytes.data() + entry.offset;
        const std::vector<uint8_t> data(start, start + entry.size);
        if (error || !WriteFileBytes(target.string(), data)) {
            // Files written before the failing one stay on disk.
            return Error("cannot write \"" + target.string() + "\"");
        }
    }
    std::printf("%zu entries extracted into %s\n", chosen.size(), targetFolder.c_str());
    return true;
}
