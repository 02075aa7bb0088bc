// SPDX-License-Identifier: GPL-3.0-or-later
// The forge's runner: decides which registered steps are out of date, builds them on a few
// threads (a step waits for the steps it needs), prints one progress line per built step,
// keeps one stamp per step, and packs the data folder into a package file when asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ForgeOptions {
    std::string sourceRoot = ".";        // repository root
    std::string dataRoot = "data";       // the data folder to build
    std::string stateRoot = "forge-state";  // stamps, one per step
    std::string packFile;                // when set: also pack the data folder into this file
    std::string previewRoot;             // when set: painted pictures are also saved as PNG
    int jobs = 0;                        // worker threads; 0 = one per core
    bool force = false;                  // rebuild every step
    std::vector<std::string> only;       // build only these steps (and what they need)
};

// Runs the forge; returns 0 when every step is built or up to date, 1 otherwise.
int RunForge(const ForgeOptions& options);

// 64-bit FNV-1a, the change detector of the stamps.
uint64_t HashBytes(const void* data, size_t size, uint64_t hash = 0xcbf29ce484222325ull);
