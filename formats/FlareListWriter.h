// SPDX-License-Identifier: GPL-3.0-or-later
// Writes flare-list files (".hfl", magic "HFLR") for tools and tests: the header with the
// source position and record count, then one 80-byte record per flare element.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FlareElement {
    std::string textureName;   // cut to 51 characters, NUL-padded to 52 bytes
    float axisPosition = 0.0f;
    float halfSize = 16.0f;
    float alpha = 1.0f;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    bool rotate = false;
    bool centreFade = false;
    bool distanceFade = false;
};

struct FlareListDescription {
    float source[3] = {0, 0, 0};
    std::vector<FlareElement> elements;
};

std::vector<uint8_t> EncodeFlareList(const FlareListDescription& list);
