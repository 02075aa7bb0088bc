// SPDX-License-Identifier: GPL-3.0-or-later
// Resource package writer for tools and tests: a header, the directory and the entries' bytes
// in the order given. Entry names are stored as callers of the package system ask for them,
// with backslashes between folder parts ("gui\air.tga").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PackageFileEntry {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The package's bytes; empty when an entry cannot be stored (an empty name, a name of 128
// bytes or more, a NUL inside a name, or more than 4 GiB of data in one entry).
std::vector<uint8_t> EncodePackage(const std::vector<PackageFileEntry>& entries,
                                   const std::string& packageName = "Unnamed Halvek2 Package",
                                   const std::string& author = "Unnamed Author");

// Encodes and writes the package; false when it cannot be encoded or written.
bool WritePackage(const std::string& path, const std::vector<PackageFileEntry>& entries);
