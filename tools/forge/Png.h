// PNG writing with libpng, for pictures meant for people: previews of painted textures and
// screenshots of rendered scenes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes 8-bit RGB (channels 3) or RGBA (channels 4) pixels, rows top to bottom; false when the
// file cannot be written.
bool WritePng(const std::string& path, int width, int height, int channels,
              const std::vector<uint8_t>& pixels);
