// SPDX-License-Identifier: GPL-3.0-or-later
// Packing the built data folder into one package file, so the game can run from it instead
// of loose files.
#pragma once

#include <string>
#include <vector>

// Packs the named data files (data names, backslash-separated) from the data folder into
// packFile, in name order; false when a file cannot be read or the package cannot be written.
bool PackDataFolder(const std::string& dataRoot, std::vector<std::string> names,
                    const std::string& packFile);
