// SPDX-License-Identifier: GPL-3.0-or-later
// A location loads, and its lightmap store fills, in a program with no window and no GL
// context: the sheet-texture hooks stay unset (as in the headless replay player), so the
// stored sheets are read and a bake runs, and nothing is uploaded.
#include "world/Location.h"

#include "base/ByteWriter.h"
#include "formats/LocationWriter.h"
#include "resources/PackageSystem.h"
#include "tests/world/LightmapScenes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Writes one generated scene to disk twice, with baked lightmaps and without, and loads each
// through a package system pointed at that folder. The sheet-texture hooks are a global, so the
// fixture clears them for the test and puts the earlier ones back afterwards. One test takes the
// sheets from the file, the other bakes them after loading, and both end in the same check of the
// lightmap store.
class HeadlessLocation : public ::testing::Test {
protected:
    // The process id keeps test processes running side by side out of each other's files.
    const fs::path folder = "headless_location_" + std::to_string(getpid());
    SheetTextureHooks savedHooks;
    PackageSystem packages;

    void SetUp() override {
        // Saved before anything can fail, because TearDown runs even after a failed assertion here
        // and restores whatever this holds.
        savedHooks = sheetTextureHooks;
        sheetTextureHooks = SheetTextureHooks();
        fs::remove_all(folder);
        fs::create_directories(folder / "levels");
        SceneRecipe recipe;
        recipe.boxes = 12;
        recipe.lights = 3;
        const LocationData level = GenerateScene(recipe);
        ASSERT_TRUE(WriteFileBytes((folder / "levels" / "baked.hlc").string(),
                                   EncodeBakedLocation(level, 0.2f)));
        ASSERT_TRUE(WriteLocation((folder / "levels" / "plain.hlc").string(), level));
        std::snprintf(packages.folder, sizeof(packages.folder), "%s", folder.string().c_str());
    }

    void TearDown() override {
        sheetTextureHooks = savedHooks;
        fs::remove_all(folder);
    }
};

void ExpectFilledStoreWithoutTextures(const Location& location) {
    const Lightmapper& store = location.lightmaps;
    EXPECT_GT(store.sheetCount, 0u);
    EXPECT_GT(store.regionCount, 0u);
    // Sheets in use must have their full pixel data in memory, even though no texture is made from
    // it.
    for (uint32_t s = 0; s < store.sheetCount; ++s) {
        EXPECT_EQ(store.sheetImages[s].size(), static_cast<size_t>(kSheetBytes)) << s;
    }
    for (int i = 0; i < location.objectCount; ++i) {
        EXPECT_FALSE(store.corners[i].empty()) << "object " << i;
    }
    // Zero is never a name that GL generates for a texture, so it shows that no sheet was
    // uploaded.
    for (uint32_t texture : store.sheetTextures) {
        EXPECT_EQ(texture, 0u);
    }
}

TEST_F(HeadlessLocation, StoredLightmapsLoadWithoutAContext) {
    // The test proves nothing if a context is current, so this is asserted before loading.
    ASSERT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    auto location = std::make_unique<Location>();
    ASSERT_TRUE(location->Load(&packages, "levels\\baked.hlc"));
    // The recipe's 12 boxes and one floor.
    EXPECT_EQ(location->objectCount, 13);  // the floor and the boxes
    ExpectFilledStoreWithoutTextures(*location);
}

TEST_F(HeadlessLocation, BakeFillsTheStoreWithoutAContext) {
    ASSERT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    auto location = std::make_unique<Location>();
    ASSERT_TRUE(location->Load(&packages, "levels\\plain.hlc"));
    // Loading the plain file leaves the store empty, so the sheets checked at the end can only
    // come from Build.
    EXPECT_EQ(location->lightmaps.sheetCount, 0u);
    location->lightmaps.quality = 0.2f;
    ASSERT_TRUE(location->lightmaps.Build(*location, false));
    ExpectFilledStoreWithoutTextures(*location);
}

}  // namespace
