// SPDX-License-Identifier: GPL-3.0-or-later
// The package system: every data file is read by its relative name ("sound\run01.wav"), first
// as a loose file under the data folder, then as an entry of a "*.hpk" package there. The whole
// file lands in one buffer owned by the package system, valid until the next read or Release.
//
// It is the one place every reader of data goes through, so the rules for data files hold
// here: a name that could leave the data folder (base/DataName.h) is refused before any file
// is opened; only regular files are read, each within the limit of its kind
// (resources/DataFiles.h), checked on the opened file before a byte is read. A file that is
// there but cannot be used gets one console line naming it and why, once per name, however
// often it is asked for; so do the readers' own findings (a picture that does not decode, a
// model that is damaged) through ReportUnusable.
#pragma once

#include "base/BoundedRead.h"
#include "resources/DataFiles.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Names reported at most: past it, one line says further problems go unreported.
constexpr size_t kMaxReportedDataNames = 1024;

struct PackageSystem {
    char folder[260] = "data";  // the data folder, relative to the working directory
    // An installed level pack's folder, searched before the data folder ("" for none). While
    // one is set the numbered levels' files ("levels\\NN.hlc", ...) come from it alone, so a
    // pack plays its own levels and ends after its last, never running on into the game's.
    char overlay[4096] = "";
    uint8_t* data = nullptr;    // buffer of the last file read; null when none
    uint32_t size = 0;          // byte count of that buffer
    // How the last read went: FILE_READ_MISSING when the name is nowhere (for the caller to
    // report or not); any other failure has been reported already.
    FileReadResult lastRead;

    ~PackageSystem();

    // The file's bytes, or null when it is found nowhere, is refused or cannot be read; on
    // success size holds the count. A file larger than limit is refused. A read that gives
    // nothing leaves the last buffer as it was.
    const uint8_t* ReadFile(const char* name, uint32_t limit = kMaxDataFileBytes);
    void Release();
    // Hands the last file's bytes (size of them) to the caller, who may keep them past the
    // next read; the package system then holds none, as after Release.
    std::vector<uint8_t> TakeBytes();
    // The data folder exists (the game cannot run without it).
    bool FolderExists() const;

    // One console line "Data file <name> <what>" the first time a name is reported.
    void ReportUnusable(const char* name, const char* what);
    // The caller names this file's failures itself, in lines of its own: none is printed here.
    void LeaveReportsToCaller(const char* name) { reportedNames.insert(name); }
    // A package found damaged (cut short, directory past its end) is reported once.
    void ReportDamaged(const std::string& package);
    std::set<std::string> reportedDamage;
    std::set<std::string> reportedNames;

private:
    // True the first time a name is reported (and while there is room to remember it).
    bool FirstReport(const char* name);
    std::vector<uint8_t> storage;  // the buffer data points into, one byte longer than size
    // Makes bytes the buffer, holding count bytes (and one after them), and points data at it.
    const uint8_t* Keep(std::vector<uint8_t>* bytes, size_t count);
};

extern PackageSystem packageSystem;
