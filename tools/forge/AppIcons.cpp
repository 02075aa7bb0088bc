// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop icons painted from the life icon at every hicolor size.
#include "tools/forge/AppIcons.h"

#include "platform/Png.h"
#include "tools/forge/HudPictures.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// Each size is painted afresh instead of being scaled from one picture, turned into 8-bit RGBA
// bytes and written as a PNG in its own folder. The first failed write ends the run, so icons of
// earlier sizes stay on disk.
std::vector<uint8_t> Rgba(const Canvas& canvas) {
    std::vector<uint8_t> bytes;
    bytes.reserve(canvas.pixels.size() * 4);
    for (const Colour& c : canvas.pixels) {
        for (float v : {c.r, c.g, c.b, c.a}) {
            bytes.push_back(static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)));
        }
    }
    return bytes;
}

}  // namespace

bool WriteAppIcons(const std::string& folder) {
    for (int size : kAppIconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = std::filesystem::path(folder) / name / "apps";
        std::error_code ec;
        // The error_code form keeps a failure from throwing; ec is not read, and a missing folder
        // shows up as the failed write below.
        std::filesystem::create_directories(dir, ec);
        const std::string path = (dir / "halvek2.png").string();
        if (!WritePng(path, size, size, 4, Rgba(PaintLifeIcon(size, kAppIconSpan)))) {
            std::fprintf(stderr, "forge: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
