// SPDX-License-Identifier: GPL-3.0-or-later
// The resource package layout ("*.hpk") and its bounded parsing, shared by the package system
// and the hpk tool. All integers are little-endian; nothing lies between the parts:
//
//   offset 0    4 bytes   magic "HPKG"
//          4   32 bytes   package name, NUL-padded (not examined by readers)
//         36   32 bytes   author, NUL-padded (not examined)
//         68    u32       format version, 1 (not examined)
//         72    u32       entry count n
//         76  133 x n     directory: name[128] NUL-terminated, reserved byte 0, u32 size
//   76 + 133n             the entries' bytes, concatenated in directory order
#pragma once

#include <cstddef>
#include <cstdint>

constexpr char kPackageMagic[4] = {'H', 'P', 'K', 'G'};
constexpr size_t kPackageTitleSize = 32;
constexpr size_t kPackageHeaderSize = 76;
constexpr size_t kPackageCountOffset = 72;
constexpr size_t kPackageEntrySize = 133;
constexpr size_t kPackageEntryNameSize = 128;
constexpr uint32_t kPackageVersion = 1;

struct PackageEntryInfo {
    char name[kPackageEntryNameSize + 1] = {};  // always NUL-terminated
    uint32_t size = 0;
    uint64_t offset = 0;  // from the start of the package file
};

// Checks the magic and reads the entry count from the first kPackageHeaderSize bytes, and
// checks that the whole directory fits within fileSize. False for anything else.
bool ParsePackageHeader(const uint8_t* header, size_t count, uint64_t fileSize,
                        uint32_t* entryCount);

// Reads one kPackageEntrySize-byte directory record. The offset is not set here.
bool ParsePackageEntry(const uint8_t* record, size_t count, PackageEntryInfo* out);

// Where the bytes of the entries begin for a package of entryCount entries.
inline uint64_t PackageDataStart(uint32_t entryCount) {
    return kPackageHeaderSize + static_cast<uint64_t>(kPackageEntrySize) * entryCount;
}

// ASCII comparison with letter case ignored, as entries are looked up.
bool PackageNamesEqual(const char* a, const char* b);
