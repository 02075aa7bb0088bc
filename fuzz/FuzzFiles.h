// SPDX-License-Identifier: GPL-3.0-or-later
// A scratch data folder per fuzzing process, for readers that take a package system and a
// file name: each input is written as one file there and read back through the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

inline const std::string& FuzzFolder() {
    static std::string folder = [] {
        char pattern[] = "/tmp/halvek-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return folder;
}

// Writes the bytes to <folder>/<name>; false when the file cannot be written.
inline bool WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = FuzzFolder() + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}
