// SPDX-License-Identifier: GPL-3.0-or-later
// The lens flare: one light source in the world and up to 100 flare elements, each a textured,
// additively blended square sprite on the line from the screen centre through the source's
// screen position. Read from flare-list files (".hfl", magic "HFLR"); there is one global
// `flareList`, which the title scene loads and draws with DrawFlares (render/Flares.h).
//
// The file layout is drawn in world/FlareListFormat.h.
#pragma once

#include "world/FlareListFormat.h"

#include <cstddef>
#include <cstdint>

struct PackageSystem;


// One flare element; the same 80-byte layout in the file and in memory.
struct FlareRecord {
    char textureName[kFlareTextureNameBytes];  // NUL-terminated and NUL-padded
    float axisPosition;  // 0 at the screen centre, 1 on the source, beyond along the same line
    float halfSize;      // half the sprite's side in virtual-screen units
    float alpha;
    float red;
    float green;
    float blue;
    uint8_t rotate;        // turn the sprite about the view axis with its screen position
    uint8_t centreFade;    // alpha = 1 - distance of the source from the screen centre
    uint8_t distanceFade;  // alpha x the camera-distance factor
    uint8_t reserved;
};
static_assert(sizeof(FlareRecord) == kFlareRecordBytes, "flare records are 80 bytes");

struct FlareList {
    float source[3] = {0, 0, 0};                     // light source position
    FlareRecord* records[kMaxFlareRecords] = {};     // owned copies, the first recordCount used
    uint32_t recordCount = 0;

    FlareList() = default;
    FlareList(const FlareList&) = delete;
    FlareList& operator=(const FlareList&) = delete;
    ~FlareList();

    // Reads the file through the package system and parses it; false when there is no package
    // system or the file cannot be read (the list is then left as it was).
    bool Load(PackageSystem* packages, const char* fileName);
    // Clears, then takes the header and records. Returns 1 on success; a file of another kind
    // leaves the list empty and returns its second 32-bit word (so it counts as loaded). A
    // buffer too short for its header or for the records it announces returns 0 with the list
    // empty. More than 100 records: the first 100 are kept.
    uint32_t Parse(const uint8_t* bytes, size_t size);
    // Frees every record; the count becomes 0.
    void Clear();
};

extern FlareList flareList;
