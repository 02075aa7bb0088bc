// SPDX-License-Identifier: GPL-3.0-or-later
// Packs the data folder with the engine's package writer.
#include "tools/forge/Package.h"

#include "formats/PackageWriter.h"
#include "tools/forge/Steps.h"

#include <algorithm>
#include <cstdio>

// Sorts its own copy of the names, so the caller's order has no effect on the package. All files
// are read into memory before anything is encoded, so an unreadable one ends the call with no
// package written; an empty encoding counts as a failure too.
bool PackDataFolder(const std::string& dataRoot, std::vector<std::string> names,
                    const std::string& packFile) {
    std::sort(names.begin(), names.end());
    std::vector<PackageFileEntry> entries;
    entries.reserve(names.size());
    for (const std::string& name : names) {
        PackageFileEntry entry;
        entry.name = name;
        if (!ReadFileBytes(DataPath(dataRoot, name), &entry.bytes)) {
            std::fprintf(stderr, "forge: cannot read \"%s\" for the package\n", name.c_str());
            return false;
        }
        entries.push_back(std::move(entry));
    }
    const std::vector<uint8_t> bytes = EncodePackage(entries, "Halvek2 data", "Halvek2 forge");
    return !bytes.empty() && WriteWholeFile(packFile, bytes);
}
