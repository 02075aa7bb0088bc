// SPDX-License-Identifier: GPL-3.0-or-later
// Reading data files by name: the loose file under the data folder first (the name's
// backslashes become '/'), then the first "*.hpk" package in sorted name order whose directory
// holds the name, letter case ignored. Every count and offset of a package is checked against
// the package's real length; a package that does not hold together is skipped as unreadable.
#include "resources/PackageSystem.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/Console.h"
#include "resources/PackageFormat.h"

PackageSystem packageSystem;

namespace {

namespace fs = std::filesystem;

// Files larger than the u32 size field can describe are not read.
constexpr uint64_t kMaxFileSize = 0xFFFFFFFFu;

// The byte count of a regular file, or false (missing, a folder, unreadable).
bool RegularFileSize(const fs::path& path, uint64_t* size) {
    std::error_code error;
    if (!fs::is_regular_file(path, error) || error) {
        return false;
    }
    const uintmax_t bytes = fs::file_size(path, error);
    if (error) {
        return false;
    }
    *size = static_cast<uint64_t>(bytes);
    return true;
}

bool ReadAt(FILE* file, uint64_t offset, void* out, size_t count) {
    if (offset > static_cast<uint64_t>(LONG_MAX) ||
        std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) {
        return false;
    }
    return count == 0 || std::fread(out, 1, count, file) == count;
}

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
bool FindEntry(FILE* file, uint64_t fileSize, const char* name, PackageEntryInfo* found,
               bool* damaged) {
    uint8_t header[kPackageHeaderSize];
    uint32_t count = 0;
    if (!ReadAt(file, 0, header, sizeof header) ||
        !ParsePackageHeader(header, sizeof header, fileSize, &count)) {
        // A file that does not even begin like a package is someone else's file, not damage.
        *damaged = fileSize >= sizeof kPackageMagic &&
                   std::memcmp(header, kPackageMagic, sizeof kPackageMagic) == 0;
        return false;
    }
    uint64_t offset = PackageDataStart(count);
    uint8_t record[kPackageEntrySize];
    for (uint32_t i = 0; i < count; ++i) {
        PackageEntryInfo entry;
        if (std::fread(record, 1, sizeof record, file) != sizeof record ||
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

std::string LoosePath(const char* folder, const char* name) {
    std::string path = std::string(folder) + "/" + name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Replaces the buffer with `count` bytes read from the file at `offset`; null on failure.
const uint8_t* LoadBytes(PackageSystem* system, FILE* file, uint64_t offset, uint64_t count) {
    system->Release();
    if (count > kMaxFileSize) {
        return nullptr;
    }
    // One byte at least, so that an empty file still gives a valid buffer.
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(count > 0 ? count : 1));
    if (buffer == nullptr) {
        return nullptr;
    }
    if (!ReadAt(file, offset, buffer, count)) {
        std::free(buffer);
        return nullptr;
    }
    system->data = buffer;
    system->size = static_cast<uint32_t>(count);
    return buffer;
}

}  // namespace

PackageSystem::~PackageSystem() { Release(); }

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
    std::free(data);
    data = nullptr;
    size = 0;
}

const uint8_t* PackageSystem::ReadFile(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    const std::string loose = LoosePath(folder, name);
    uint64_t looseSize = 0;
    if (RegularFileSize(loose, &looseSize)) {
        FILE* file = std::fopen(loose.c_str(), "rb");
        if (file != nullptr) {
            const uint8_t* bytes = LoadBytes(this, file, 0, looseSize);
            std::fclose(file);
            return bytes;
        }
    }
    for (const fs::path& package : ListPackages(folder)) {
        uint64_t packageSize = 0;
        if (!RegularFileSize(package, &packageSize)) {
            continue;
        }
        FILE* file = std::fopen(package.c_str(), "rb");
        if (file == nullptr) {
            continue;
        }
        PackageEntryInfo entry;
        bool damaged = false;
        if (FindEntry(file, packageSize, name, &entry, &damaged)) {
            const uint8_t* bytes = LoadBytes(this, file, entry.offset, entry.size);
            std::fclose(file);
            return bytes;
        }
        std::fclose(file);
        if (damaged) {
            ReportDamaged(package.string());
        }
    }
    return nullptr;
}
