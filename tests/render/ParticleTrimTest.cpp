// SPDX-License-Identifier: GPL-3.0-or-later
// The particle pass cuts atlas records to the texels that show at their alpha: the picture of a
// mixed pool (whole cells, strip frames, rolled, faint and nearly invisible records, a cell
// that is clear) over a grey background equals the picture of the whole quads, pixel for pixel
// within one step; and a record too faint to change a pixel leaves the picture alone.
#include "render/ParticleAtlas.h"
#include "render/ParticleDraw.h"
#include "render/TextureCache.h"

#include "formats/TgaWriter.h"
#include "resources/PackageSystem.h"

#include "GlTestWindow.h"
#include "render/View.h"
#include "tests/ViewHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An atlas of the engine's layout: round blobs of falling alpha in the fire strip's frames
// (each frame's blob smaller and off centre), a faint haze with a dot in the smoke picture,
// and a clear star picture. The Targa writer stores the bottom row first, so a picture's row y
// from the top is the image's row height - 1 - y.
TgaImage TestAtlas() {
    TgaImage image;
    image.width = kParticleAtlasWidth;
    image.height = kParticleAtlasHeight;
    image.bitsPerPixel = 32;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
    auto put = [&](int x, int y, int r, int g, int b, int a) {
        uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
        p[0] = static_cast<uint8_t>(r);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(b);
        p[3] = static_cast<uint8_t>(a);
    };
    for (const ParticleAtlasEntry& e : kParticleAtlas) {
        const bool fire = std::string(e.texture) == "particle_fire.tga";
        const bool smoke = std::string(e.texture) == "particle_smoke.tga";
        if (!fire && !smoke) {
            continue;
        }
        const int frames = fire ? 16 : 1;
        const int cellWidth = e.width / frames;
        for (int f = 0; f < frames; ++f) {
            const float cx = static_cast<float>(f * cellWidth) + 20.0f + static_cast<float>(f);
            const float cy = 28.0f + static_cast<float>(f % 5);
            const float radius = fire ? 24.0f - static_cast<float>(f) : 6.0f;
            for (int y = 0; y < e.height; ++y) {
                for (int x = f * cellWidth; x < (f + 1) * cellWidth; ++x) {
                    const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
                    int a = d < radius ? static_cast<int>(255.0f * (1.0f - d / radius)) : 0;
                    if (smoke && a == 0) {
                        a = 2;  // a haze only records of high alpha show
                    }
                    put(e.x + x, kParticleAtlasHeight - 1 - (e.y + y), 200 + f * 3, 120 + y, 40 + x % 64, a);
                }
            }
        }
    }
    return image;
}

ParticleDraw Record(const char* texture, float x, float y, float size, float alpha, float roll,
                    int frame, int frames) {
    ParticleDraw d;
    d.texture = texture;
    d.position = {x, y, -200.0f};
    d.width = size;
    d.height = size * 0.8f;
    d.rotation = roll;
    d.colour[0] = 1.0f;
    d.colour[1] = 0.9f;
    d.colour[2] = 0.8f;
    d.colour[3] = alpha;
    d.u0 = static_cast<float>(frame) / static_cast<float>(frames);
    d.u1 = static_cast<float>(frame + 1) / static_cast<float>(frames);
    return d;
}

std::vector<uint8_t> DrawPool(const std::vector<ParticleDraw>& pool, bool trim) {
    particleQuadTrim = trim;
    renderer.video.clearColour[0] = 0.4f;
    renderer.video.clearColour[1] = 0.5f;
    renderer.video.clearColour[2] = 0.6f;
    renderer.Clear();
    LookDownMinusZ();
    SetupView3D();
    DrawParticlePass(pool.data(), static_cast<int>(pool.size()));
    std::vector<uint8_t> pixels(800 * 600 * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The package folder of the test's own with the atlas in it, the texture cache reading from it
// while the test runs, and everything the test changed put back however it ends.
class ParticleTrim : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_WINDOW(800, 600);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::absolute(std::string("particle_trim_") + info->name()).string();
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_TRUE(WriteTga(folder + "/" + kParticleAtlasTexture, TestAtlas(), false));
        std::snprintf(packages.folder, sizeof packages.folder, "%s", folder.c_str());
        previousPackages = textureCache.packages;
        textureCache.Purge();
        textureCache.packages = &packages;
        active = true;
    }
    void TearDown() override {
        if (active) {
            textureCache.Purge();
            textureCache.packages = previousPackages;
            particleQuadTrim = true;
            renderer.video.clearColour[0] = 0.0f;
            renderer.video.clearColour[1] = 0.0f;
            renderer.video.clearColour[2] = 0.0f;
        }
        std::error_code error;
        fs::remove_all(folder, error);
    }

    std::string folder;
    PackageSystem packages;
    PackageSystem* previousPackages = nullptr;
    bool active = false;
};

TEST_F(ParticleTrim, CutQuadsKeepThePictureOfWholeQuads) {
    std::vector<ParticleDraw> pool;
    const float alphas[] = {1.0f, 0.6f, 0.2f, 0.04f, 0.01f, 0.003f};
    for (int i = 0; i < 48; ++i) {
        const float x = static_cast<float>(i % 8) * 26.0f - 95.0f;
        const float y = static_cast<float>(i / 8) * 24.0f - 62.0f;
        const float alpha = alphas[i % 6];
        const float roll = static_cast<float>(i * 37 % 360);
        if (i % 4 == 3) {
            pool.push_back(Record("particle_smoke.tga", x, y, 30.0f, alpha, roll, 0, 1));
        } else if (i % 11 == 5) {
            pool.push_back(Record("particle_star.tga", x, y, 30.0f, alpha, roll, 0, 1));
        } else {
            pool.push_back(Record("PARTICLE_Fire.tga", x, y, 34.0f, alpha, roll, i % 16, 16));
        }
    }
    const std::vector<uint8_t> whole = DrawPool(pool, false);
    const std::vector<uint8_t> cut = DrawPool(pool, true);
    ASSERT_EQ(whole.size(), cut.size());
    int differing = 0;
    int changedFromBackground = 0;
    for (size_t i = 0; i < whole.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(static_cast<int>(whole[i + c]) - static_cast<int>(cut[i + c])) > 1) {
                ++differing;
            }
        }
        if (std::abs(static_cast<int>(whole[i]) - 102) > 8) {
            ++changedFromBackground;
        }
    }
    EXPECT_EQ(differing, 0);
    // The pool did draw: the comparison is of real pictures.
    EXPECT_GT(changedFromBackground, 2000);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(ParticleTrim, ARecordTooFaintToShowLeavesThePicture) {
    const std::vector<uint8_t> empty = DrawPool({}, true);
    for (const bool trim : {false, true}) {
        const std::vector<uint8_t> faint =
            DrawPool({Record("particle_fire.tga", 0, 0, 120.0f, 0.0015f, 0, 0, 16)}, trim);
        EXPECT_EQ(faint, empty) << (trim ? "cut" : "whole");
    }
}

}  // namespace
