// SPDX-License-Identifier: GPL-3.0-or-later
// The package system: every data file is read by its relative name ("sound\run01.wav"), first
// as a loose file under the data folder, then as an entry of a "*.hpk" package there. The whole
// file lands in one buffer owned by the package system, valid until the next read or Release.
#pragma once

#include <cstdint>
#include <set>
#include <string>

struct PackageSystem {
    char folder[260] = "data";  // the data folder, relative to the working directory
    uint8_t* data = nullptr;    // buffer of the last file read; null when none
    uint32_t size = 0;          // byte count of that buffer

    ~PackageSystem();

    // The file's bytes, or null when it is found nowhere; on success size holds the count.
    const uint8_t* ReadFile(const char* name);
    void Release();
    // The data folder exists (the game cannot run without it).
    bool FolderExists() const;

    // A package found damaged (cut short, directory past its end) is reported once.
    void ReportDamaged(const std::string& package);
    std::set<std::string> reportedDamage;
};

extern PackageSystem packageSystem;
