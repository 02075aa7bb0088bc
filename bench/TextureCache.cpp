// SPDX-License-Identifier: GPL-3.0-or-later
// Texture cache speed: TextureCache::Bind of a cached name with all 256 slots filled (drawing
// code binds by name many times per frame), and Targa decoding of a 512 x 512 run-length
// encoded image in MB/s of decoded pixels. Needs a display (scripts/with-display).
#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/TgaWriter.h"
#include "resources/PackageSystem.h"
#include "render/TextureCache.h"
#include "resources/Tga.h"

namespace {

namespace fs = std::filesystem;

// A picture with runs and noisy stretches, like a painted texture.
TgaImage Picture(int side, int bits) {
    TgaImage image;
    image.width = side;
    image.height = side;
    image.bitsPerPixel = bits;
    uint32_t noise = 1;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            noise = noise * 214013u + 2531011u;
            const bool flat = ((x / 16 + y / 16) & 1) == 0;
            const uint8_t value = flat ? static_cast<uint8_t>(y) : static_cast<uint8_t>(noise >> 16);
            image.pixels.push_back(value);
            image.pixels.push_back(static_cast<uint8_t>(value / 2));
            image.pixels.push_back(static_cast<uint8_t>(x));
            if (bits == 32) {
                image.pixels.push_back(255);
            }
        }
    }
    return image;
}

void DecodeRle512(benchmark::State& state) {
    const std::vector<uint8_t> file = EncodeTga(Picture(512, 32), true);
    TgaPixels image;
    for (auto _ : state) {
        const bool ok = DecodeTga(file.data(), file.size(), &image);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 512 * 512 * 4);
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(DecodeRle512);

// Slot 255 holds the real texture, so each bind scans all 256 names; slot 0 is the best case.
void BindCachedName(benchmark::State& state) {
    const bool lastSlot = state.range(0) == 255;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display");
        return;
    }
    SDL_Window* window =
        SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    const fs::path folder = "bench_texture_cache";
    fs::create_directories(folder);
    WriteTga((folder / "picture.tga").string(), Picture(64, 24), false);
    PackageSystem packages;
    std::snprintf(packages.folder, sizeof packages.folder, "%s", folder.c_str());
    TextureCache cache;
    cache.packages = &packages;
    char name[32];
    if (!lastSlot) {
        cache.Bind("picture.tga");
    }
    for (int i = lastSlot ? 0 : 1; i < (lastSlot ? kMaxTextures - 1 : kMaxTextures); ++i) {
        std::snprintf(name, sizeof name, "missing\\%03d.tga", i);
        cache.Bind(name);
    }
    if (lastSlot) {
        cache.Bind("picture.tga");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.Bind("Picture.TGA"));
    }
    cache.Purge();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    fs::remove_all(folder);
}
BENCHMARK(BindCachedName)->Arg(0)->Arg(255);

}  // namespace
