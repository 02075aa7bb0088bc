// SPDX-License-Identifier: GPL-3.0-or-later
// A real 800 x 600 window over the game's built data folder for the frame tests, with the
// read-back helpers they share. Screen points are given as the 800 x 600 virtual screen has
// them, origin top left.
#pragma once

#include "render/GlTestWindow.h"
#include "resources/PackageSystem.h"
#include "render/TextureCache.h"

#include <gtest/gtest.h>

#include <cstdio>

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_DISPLAY();
        ASSERT_TRUE(OpenTestWindow(800, 600)) << "no GL window";
        std::snprintf(previousFolder, sizeof previousFolder, "%s", packageSystem.folder);
        std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "data");
        textureCache.packages = &packageSystem;
        glViewport(0, 0, 800, 600);
        ClearToBlack();
    }
    // The tests after these in the same program find the data folder they started with.
    void TearDown() override {
        textureCache.Purge();
        textureCache.packages = nullptr;
        if (previousFolder[0] != '\0') {
            std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "%s", previousFolder);
        }
    }
    // The pixel at a virtual-screen point.
    static Rgba At(float x, float y) {
        return ReadPixel(static_cast<int>(x), 599 - static_cast<int>(y));
    }
    static int Brightness(const Rgba& c) { return c.r + c.g + c.b; }
    // How many pixels of the rectangle are brighter than the threshold (sum of channels).
    static int BrightPixels(int x0, int y0, int x1, int y1, int threshold) {
        int count = 0;
        for (int y = y0; y < y1; y += 2) {
            for (int x = x0; x < x1; x += 2) {
                count += Brightness(At(x, y)) > threshold ? 1 : 0;
            }
        }
        return count;
    }

    char previousFolder[sizeof packageSystem.folder] = {};
};
