// SPDX-License-Identifier: GPL-3.0-or-later
// Bounded parsing of the package header and directory records.
#include "resources/PackageFormat.h"

#include <cstring>

#include "base/ByteReader.h"

// Decodes package headers and directory records from memory and compares entry names; it opens no
// files. The caller checks the header first, then walks the records, adding up their sizes to
// place each entry's bytes. Outputs are written only once every check has passed.
bool ParsePackageHeader(const uint8_t* header, size_t count, uint64_t fileSize,
                        uint32_t* entryCount) {
    if (count < kPackageHeaderSize || fileSize < kPackageHeaderSize) {
        return false;
    }
    ByteReader reader(header, count);
    char magic[4];
    reader.Bytes(magic, sizeof magic);
    reader.Skip(kPackageCountOffset - sizeof magic);
    uint32_t n = 0;
    reader.U32(&n);
    if (reader.failed || std::memcmp(magic, kPackageMagic, sizeof magic) != 0) {
        return false;
    }
    // Worked in 64 bits, so a huge count cannot wrap. Two entries need 76 + 2 x 133 = 342 bytes; a
    // 341-byte file is refused.
    if (PackageDataStart(n) > fileSize) {
        return false;
    }
    *entryCount = n;
    return true;
}

bool ParsePackageEntry(const uint8_t* record, size_t count, PackageEntryInfo* out) {
    ByteReader reader(record, count);
    char name[kPackageEntryNameSize];
    uint8_t reserved = 0;
    uint32_t size = 0;
    reader.Bytes(name, sizeof name);
    reader.U8(&reserved);
    reader.U32(&size);
    if (reader.failed) {
        return false;
    }
    // A name filling all 128 bytes has no terminator on disk; it is cut at the field's end.
    std::memcpy(out->name, name, sizeof name);
    // The output array is one byte longer than the field on disk, which leaves room for this
    // terminator.
    out->name[kPackageEntryNameSize] = '\0';
    out->size = size;
    return true;
}

bool PackageNamesEqual(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') {
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        }
        if (cb >= 'A' && cb <= 'Z') {
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        }
        // A shorter name differs here at its terminator, so neither string is read past its end.
        if (ca != cb) {
            return false;
        }
        // Both characters are equal by now, so testing one is enough.
        if (ca == '\0') {
            return true;
        }
    }
}
