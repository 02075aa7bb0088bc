// SPDX-License-Identifier: GPL-3.0-or-later
// Reading data files by name: the name checked against the data-name rule, then the loose
// file under the data folder (the name's backslashes become '/'), then the first "*.hpk"
// package in sorted name order whose directory holds the name, letter case ignored. Files are
// opened through the bounded reader (regular files only, the kind's limit checked on the
// opened file); every count and offset of a package is checked against the package's real
// length, and a package that does not hold together is skipped as unreadable.
#include "resources/PackageSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "base/Console.h"
#include "base/DataName.h"
#include "resources/PackageFormat.h"

PackageSystem packageSystem;

namespace {

namespace fs = std::filesystem;

// A package is only ever read in parts (its directory, one entry), so the file itself has no
// limit beyond what its offsets can address.
constexpr uint64_t kNoPackageLimit = UINT64_MAX - 1;

bool HasPackageExtension(const std::string& fileName) {
    if (fileName.size() < 4) {
        return false;
    }
    return PackageNamesEqual(fileName.c_str() + fileName.size() - 4, ".hpk");
}

// The folder's "*.hpk" files in name order, so every machine searches them alike.
std::vector<fs::path> ListPackages(const char* folder) {
    std::vector<fs::path> packages;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    const fs::directory_iterator end;
    while (!error && it != end) {
        const fs::path path = it->path();
        if (HasPackageExtension(path.filename().string())) {
            packages.push_back(path);
        }
        it.increment(error);
    }
    std::sort(packages.begin(), packages.end(),
              [](const fs::path& a, const fs::path& b) {
                  return a.filename().string() < b.filename().string();
              });
    return packages;
}

// Looks the name up in one open package; true with the entry when the package is readable and
// holds it with its bytes inside the file.
// A package whose header, directory or the entry's bytes run past its end sets *damaged.
bool FindEntry(int fd, uint64_t fileSize, const char* name, PackageEntryInfo* found,
               bool* damaged) {
    uint8_t header[kPackageHeaderSize] = {};
    uint32_t count = 0;
    // A file shorter than a header is read as far as it goes, so its magic can still be seen.
    const size_t headerBytes = fileSize < sizeof header ? static_cast<size_t>(fileSize) : sizeof header;
    const bool headerRead = ReadFileAt(fd, 0, header, headerBytes) && headerBytes == sizeof header;
    if (!headerRead || !ParsePackageHeader(header, sizeof header, fileSize, &count)) {
        // A file that does not even begin like a package is someone else's file, not damage.
        *damaged = fileSize >= sizeof kPackageMagic &&
                   std::memcmp(header, kPackageMagic, sizeof kPackageMagic) == 0;
        return false;
    }
    uint64_t offset = PackageDataStart(count);
    uint64_t recordAt = kPackageHeaderSize;
    uint8_t record[kPackageEntrySize];
    for (uint32_t i = 0; i < count; ++i, recordAt += sizeof record) {
        PackageEntryInfo entry;
        if (!ReadFileAt(fd, recordAt, record, sizeof record) ||
            !ParsePackageEntry(record, sizeof record, &entry)) {
            *damaged = true;
            return false;
        }
        if (PackageNamesEqual(entry.name, name)) {
            if (offset + entry.size > fileSize) {
                *damaged = true;
                return false;
            }
            entry.offset = offset;
            *found = entry;
            return true;
        }
        offset += entry.size;
    }
    return false;
}

// "levels\\" and a digit: a numbered level's file, which a pack's folder alone supplies.
bool IsNumberedLevelName(const char* name) {
    return std::strncmp(name, "levels", 6) == 0 && (name[6] == '\\' || name[6] == '/') && name[7] >= '0' &&
           name[7] <= '9';
}

std::string LoosePath(const char* folder, const char* name) {
    std::string path = std::string(folder) + "/" + name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

PackageSystem::~PackageSystem() { Release(); }

bool PackageSystem::FirstReport(const char* name) {
    // One line per name, however often it is asked for (a texture is bound every frame).
    if (reportedNames.size() >= kMaxReportedDataNames || !reportedNames.insert(name).second) {
        return false;
    }
    if (reportedNames.size() == kMaxReportedDataNames) {
        console.Print("Further data files that cannot be used are not reported");
    }
    return true;
}

void PackageSystem::ReportUnusable(const char* name, const char* what) {
    if (name != nullptr && what != nullptr && FirstReport(name)) {
        console.Printf("Data file %s %s", name, what);
    }
}

void PackageSystem::ReportDamaged(const std::string& package) {
    // One line per damaged package, however often its entries are asked for.
    if (reportedDamage.insert(package).second) {
        console.Printf("Package %s is damaged; files it cannot supply are skipped",
                       package.c_str());
    }
}

bool PackageSystem::FolderExists() const {
    std::error_code error;
    return fs::is_directory(folder, error);
}

void PackageSystem::Release() {
    std::vector<uint8_t>().swap(storage);
    data = nullptr;
    size = 0;
}

std::vector<uint8_t> PackageSystem::TakeBytes() {
    std::vector<uint8_t> bytes;
    bytes.swap(storage);
    bytes.resize(size);
    data = nullptr;
    size = 0;
    return bytes;
}

const uint8_t* PackageSystem::Keep(std::vector<uint8_t>* bytes, size_t count) {
    // The new file replaces the last one only now: a read that fails leaves it alone.
    storage.swap(*bytes);
    std::vector<uint8_t>().swap(*bytes);
    // One byte past the file's own, so that even an empty file has a valid buffer.
    storage.resize(count + 1);
    storage[count] = 0;
    data = storage.data();
    size = static_cast<uint32_t>(count);
    return data;
}

const uint8_t* PackageSystem::ReadFile(const char* name, uint32_t limit) {
    lastRead = FileReadResult();
    lastRead.status = FILE_READ_MISSING;
    lastRead.limit = limit;
    if (name == nullptr) {
        return nullptr;
    }
    if (const char* fault = DataNameFault(name)) {
        lastRead.status = FILE_READ_REFUSED;
        if (FirstReport(name)) {
            console.Printf("Data name %s refused: it %s", name, fault);
        }
        return nullptr;
    }
    char why[128];
    std::vector<uint8_t> bytes;
    if (overlay[0] != '\0') {
        const FileReadResult mine = ReadBoundedFile(LoosePath(overlay, name).c_str(), limit, 0, &bytes);
        if (mine.Ok()) {
            lastRead = mine;
            const size_t count = bytes.size();
            return Keep(&bytes, count);
        }
        if (mine.status != FILE_READ_MISSING) {
            ReportUnusable(name, mine.Text(why, sizeof why));
            lastRead = mine;
        }
        if (IsNumberedLevelName(name)) {
            return nullptr;
        }
    }
    const std::string loose = LoosePath(folder, name);
    const FileReadResult read = ReadBoundedFile(loose.c_str(), limit, 0, &bytes);
    if (read.Ok()) {
        lastRead = read;
        const size_t count = bytes.size();
        return Keep(&bytes, count);
    }
    if (read.status != FILE_READ_MISSING) {
        // There, but not a file that can be read: it says so, and the packages are searched
        // as for a name with no loose file.
        ReportUnusable(name, read.Text(why, sizeof why));
        lastRead = read;
    }
    for (const fs::path& package : ListPackages(folder)) {
        int fd = -1;
        uint64_t packageSize = 0;
        const FileReadResult opened =
            OpenBoundedFile(package.c_str(), kNoPackageLimit, 0, &fd, &packageSize);
        if (!opened.Ok()) {
            ReportUnusable(package.c_str(), opened.Text(why, sizeof why));
            continue;
        }
        PackageEntryInfo entry;
        bool damaged = false;
        const bool found = FindEntry(fd, packageSize, name, &entry, &damaged);
        if (found && entry.size > limit) {
            close(fd);
            FileReadResult large;
            large.status = FILE_READ_TOO_LARGE;
            large.limit = limit;
            ReportUnusable(name, large.Text(why, sizeof why));
            lastRead = large;
            return nullptr;
        }
        if (found) {
            bytes.resize(static_cast<size_t>(entry.size) + 1);
            const bool ok = ReadFileAt(fd, entry.offset, bytes.data(), entry.size);
            close(fd);
            if (!ok) {
                ReportDamaged(package.string());
                lastRead.status = FILE_READ_FAILED;
                lastRead.error = EIO;
                return nullptr;
            }
            lastRead.status = FILE_READ_OK;
            return Keep(&bytes, entry.size);
        }
        close(fd);
        if (damaged) {
            ReportDamaged(package.string());
        }
    }
    return nullptr;
}
