// SPDX-License-Identifier: GPL-3.0-or-later
// PNG writing with libpng, for pictures meant for people: the game's screenshots, and the
// tools' previews, icons and pictures of rendered scenes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Writes 8-bit RGB (channels 3) or RGBA (channels 4) pixels, rows top to bottom, as a file
// written aside (base/AsideWriter.h); false when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, int channels,
              const std::vector<uint8_t>& pixels);

// The same as PNG bytes in memory (replacing what png held), for a file written aside.
// bottomUp: the first row in memory is the bottom of the picture. False when it cannot be
// encoded.
bool EncodePng(int width, int height, int channels, const uint8_t* pixels, bool bottomUp,
               std::vector<uint8_t>* png);

// The same into a file the caller opened for writing and closes. bottomUp: the first row in
// memory is the bottom of the picture (as OpenGL reads the frame buffer). Rows are packed.
bool WritePngToFile(std::FILE* file, int width, int height, int channels,
                    const uint8_t* pixels, bool bottomUp);
