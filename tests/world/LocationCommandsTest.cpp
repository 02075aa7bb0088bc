// SPDX-License-Identifier: GPL-3.0-or-later
// The location commands in a real window: LOCATION_LOAD of a generated level caches its
// texture set, LMAP_QUALITY and LMAP_BUILD bake and upload lightmap sheets that read back as
// the store's images, VID_RESTART uploads them again into the new context, and a stored
// "HLLM" chunk is uploaded when the file is read.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/Commands.h"
#include "base/Console.h"
#include "base/Timer.h"
#include "core/VideoRestart.h"
#include "base/ByteWriter.h"
#include "formats/LocationWriter.h"
#include "formats/TgaWriter.h"
#include "platform/Renderer.h"
#include "render/LightmapTextures.h"
#include "platform/System.h"
#include "resources/PackageSystem.h"
#include "render/TextureCache.h"
#include "tests/world/LightmapScenes.h"
#include "world/Location.h"
#include "tests/DisplayGuard.h"

namespace {

namespace fs = std::filesystem;

// One folder per test process: CTest runs the tests of this suite side by side, and each
// process sets up and removes its own copy.
const fs::path kFolder = "locationcommands_data_" + std::to_string(getpid());

class LocationCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        messageBoxesShown = false;
        fs::remove_all(kFolder);
        fs::create_directories(kFolder / "levels");
        fs::create_directories(kFolder / "textures");
        SceneRecipe scene;
        scene.boxes = 40;
        scene.lights = 6;
        LocationData level = GenerateScene(scene);
        level.name = "Command test";
        ASSERT_TRUE(WriteLocation((kFolder / "levels" / "test.hlc").string(), level));
        ASSERT_TRUE(WriteFileBytes((kFolder / "levels" / "baked.hlc").string(),
                                   EncodeBakedLocation(level, 0.2f)));
        TgaImage image;
        image.width = 4;
        image.height = 4;
        image.bitsPerPixel = 24;
        image.pixels.assign(4 * 4 * 3, 200);
        ASSERT_TRUE(WriteTga((kFolder / "textures" / "floor.tga").string(), image, false));
        ASSERT_TRUE(WriteTga((kFolder / "textures" / "box.tga").string(), image, false));
    }

    static void TearDownTestSuite() { fs::remove_all(kFolder); }

    void SetUp() override {
        REQUIRE_DISPLAY();
        ASSERT_EQ(renderer.Create("Halvek2", 640, 480, 0), 1);
        InstallSheetTextureUpload();
        RememberVideoMode();
        timer.Init(TIMER_PERFORMANCE_COUNTER);
        std::snprintf(packageSystem.folder, sizeof(packageSystem.folder), "%s",
                      kFolder.string().c_str());
        textureCache.packages = &packageSystem;
        textureCache.Purge();
        console.Clear();
    }

    void TearDown() override {
        levelLocation.Clear();
        levelLocation.lightmaps.Release();
        textureCache.Purge();
        renderer.Destroy();
    }

    // The sheet as GL holds it, read back from its texture.
    static std::vector<uint8_t> ReadBack(uint32_t texture) {
        std::vector<uint8_t> pixels(static_cast<size_t>(kSheetBytes));
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static void ExpectSheetsUploaded(const Lightmapper& store) {
        ASSERT_GT(store.sheetCount, 0u);
        for (uint32_t s = 0; s < store.sheetCount; ++s) {
            ASSERT_NE(store.sheetTextures[s], 0u) << s;
            EXPECT_EQ(glIsTexture(store.sheetTextures[s]), GL_TRUE) << s;
            EXPECT_TRUE(ReadBack(store.sheetTextures[s]) == store.sheetImages[s]) << "sheet " << s;
        }
        EXPECT_EQ(store.sheetTextures[store.sheetCount], 0u);
    }

    static int Milliseconds(const char* line, const char* format) {
        int ms = -1;
        EXPECT_EQ(std::sscanf(line, format, &ms), 1) << line;
        return ms;
    }
};

TEST_F(LocationCommands, LoadCachesTheTextureSet) {
    RunCommand("LOCATION_LOAD levels\\test.hlc");
    EXPECT_STREQ(levelLocation.name, "Command test");
    EXPECT_EQ(levelLocation.objectCount, 41);
    const int ms = Milliseconds(console.log[0], "Texture set cached (%dms)");
    std::printf("LOCATION_LOAD: texture set cached in %d ms\n", ms);
    EXPECT_GE(ms, 0);
    // Both textures of the set are in the cache, loaded (not remembered as missing).
    for (const char* texture : {"textures\\floor.tga", "textures\\box.tga"}) {
        int found = -1;
        for (int i = 0; i < kMaxTextures; ++i) {
            found = std::strcmp(textureCache.names[i], texture) == 0 ? i : found;
        }
        ASSERT_GE(found, 0) << texture;
        EXPECT_NE(textureCache.textures[found], 0u) << texture;
    }
}

TEST_F(LocationCommands, BuildUploadsAndRestartUploadsAgain) {
    RunCommand("LOCATION_LOAD levels\\test.hlc");
    RunCommand("LMAP_QUALITY 2");
    EXPECT_STREQ(console.log[0], "Lightmap quality set to 0.20");
    EXPECT_FLOAT_EQ(levelLocation.lightmaps.quality, 0.2f);
    RunCommand("LMAP_BUILD");
    const int ms = Milliseconds(console.log[0], "Lightmaps processed (%dms)");
    std::printf("LMAP_BUILD: %d ms for %u regions on %u sheets\n", ms,
                levelLocation.lightmaps.regionCount, levelLocation.lightmaps.sheetCount);
    EXPECT_EQ(levelLocation.lightmaps.lightCount, 6u);
    ExpectSheetsUploaded(levelLocation.lightmaps);

    RunCommand("VID_RESTART");
    ExpectSheetsUploaded(levelLocation.lightmaps);
}

TEST_F(LocationCommands, StoredLightmapsAreUploadedOnLoad) {
    RunCommand("LOCATION_LOAD levels\\baked.hlc");
    ASSERT_NE(levelLocation.lightmaps.Corners(0), nullptr);
    ExpectSheetsUploaded(levelLocation.lightmaps);
    // A file without lightmaps leaves none behind.
    RunCommand("LOCATION_LOAD levels\\test.hlc");
    EXPECT_EQ(levelLocation.lightmaps.sheetCount, 0u);
    EXPECT_EQ(levelLocation.lightmaps.sheetTextures[0], 0u);
    EXPECT_EQ(levelLocation.lightmaps.Corners(0), nullptr);
}

}  // namespace
