// SPDX-License-Identifier: GPL-3.0-or-later
// The three jobs of the hpk tool. Each prints its own error line ("hpk: ...") to standard
// error and returns false on failure.
#pragma once

#include <string>
#include <vector>

// Prints "hpk: message" to standard error and returns false, for the caller to pass on.
bool Error(const std::string& message);

// The text in double quotes, as messages name files and entries.
std::string Quoted(const std::string& text);

// Packs files into a new package. Without a base folder the one path must be a folder and its
// files are named by their path inside it; with a base folder every path (a file, or a folder
// whose files all go in) is named by its path inside the base. Names use backslashes.
bool CreatePackage(const std::string& packagePath, const std::string& baseFolder,
                   const std::vector<std::string>& paths);

// Prints one line per entry: its size in bytes and its name; then the count and total.
bool ListPackage(const std::string& packagePath);

// Writes the named entries (letter case ignored), or all of them when none is named, under
// the target folder with backslashes turned into folder separators. Refuses, before writing
// anything, names that would land outside the folder.
bool ExtractPackage(const std::string& packagePath, const std::string& targetFolder,
                    const std::vector<std::string>& names);
