// SPDX-License-Identifier: GPL-3.0-or-later
// Package encoding: header, then one 133-byte directory record per entry, then the bytes.
#include "formats/PackageWriter.h"

#include "base/ByteWriter.h"
#include "resources/PackageFormat.h"

namespace {

bool EntryIsStorable(const PackageFileEntry& entry) {
    // The name must be shorter than its field, so that a byte is left for a terminator: with 128
    // bytes, a name of 127 passes and one of 128 does not. A NUL inside would end the name early
    // for a reader that takes it as a C string.
    if (entry.name.empty() || entry.name.size() >= kPackageEntryNameSize ||
        entry.name.find('\0') != std::string::npos) {
        return false;
    }
    return entry.bytes.size() <= 0xFFFFFFFFu;
}

}  // namespace

std::vector<uint8_t> EncodePackage(const std::vector<PackageFileEntry>& entries,
                                   const std::string& packageName, const std::string& author) {
    if (entries.size() > 0xFFFFFFFFu) {
        return {};
    }
    size_t total = kPackageHeaderSize;
    for (const PackageFileEntry& entry : entries) {
        // Checking happens before the first byte is encoded, so one bad entry refuses the whole
        // package.
        if (!EntryIsStorable(entry)) {
            return {};
        }
        total += kPackageEntrySize + entry.bytes.size();
    }
    ByteWriter out;
    out.bytes.reserve(total);
    out.Magic(kPackageMagic);
    out.FixedString(packageName, kPackageTitleSize);
    out.FixedString(author, kPackageTitleSize);
    out.U32(kPackageVersion);
    out.U32(static_cast<uint32_t>(entries.size()));
    // No data offset is stored: an entry's bytes begin where the sizes before it add up to, so
    // this loop and the next must keep the same order. With entries of 10 and 20 bytes, the second
    // starts 10 bytes past the directory's end.
    for (const PackageFileEntry& entry : entries) {
        out.FixedString(entry.name, kPackageEntryNameSize);
        out.U8(0);
        out.U32(static_cast<uint32_t>(entry.bytes.size()));
    }
    for (const PackageFileEntry& entry : entries) {
        out.Bytes(entry.bytes.data(), entry.bytes.size());
    }
    return out.bytes;
}

bool WritePackage(const std::string& path, const std::vector<PackageFileEntry>& entries) {
    const std::vector<uint8_t> bytes = EncodePackage(entries);
    // A package without entries is still 76 bytes, so empty means refused.
    if (bytes.empty()) {
        return false;
    }
    return WriteFileBytes(path, bytes);
}
