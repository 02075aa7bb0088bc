// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on the level location in a real window: LOCATION_LOAD loads a location and
// caches its texture set, LMAP_QUALITY and LMAP_BUILD bake its lightmaps, and VID_RESTART
// brings textures and lightmap sheets back into the new context.
#include "core/Commands.h"
#include "base/Console.h"
#include "core/VideoRestart.h"
#include "formats/LocationWriter.h"
#include "formats/ModelWriter.h"
#include "formats/TgaWriter.h"
#include "platform/Renderer.h"
#include "render/LightmapTextures.h"
#include "platform/System.h"
#include "resources/PackageSystem.h"
#include "render/TextureCache.h"
#include "world/Location.h"
#include "tests/DisplayGuard.h"

#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Index of the cache slot holding the name (the cache keeps names in lower case), or -1.
int CacheSlot(const char* name) {
    for (int i = 0; i < kMaxTextures; ++i) {
        if (strcasecmp(textureCache.names[i], name) == 0) {
            return i;
        }
    }
    return -1;
}

class LocationCommands : public ::testing::Test {
protected:
    fs::path folder = "location_commands_" + std::to_string(getpid());
    char savedFolder[sizeof(packageSystem.folder)] = {};

    void SetUp() override {
        REQUIRE_DISPLAY();
        messageBoxesShown = false;
        ASSERT_EQ(renderer.Create("Halvek2", 640, 480, 0), 1);
        InstallSheetTextureUpload();
        RememberVideoMode();
        fs::remove_all(folder);
        fs::create_directories(folder / "levels");
        fs::create_directories(folder / "textures");
        TgaImage image;
        image.width = 4;
        image.height = 4;
        image.bitsPerPixel = 24;
        image.pixels.assign(4 * 4 * 3, 200);
        ASSERT_TRUE(WriteTga((folder / "textures" / "floor.tga").string(), image, false));
        ASSERT_TRUE(WriteTga((folder / "textures" / "stone.tga").string(), image, false));
        LocationData level;
        level.name = "Command level";
        level.objects = {
            {"floor", "textures\\floor.tga", BoxModel({-10, -1, -10}, {10, 0, 10})},
            {"pillar", ".\\textures\\stone.tga", BoxModel({0, 0, 0}, {1, 5, 1})},
        };
        level.entities = {{"light01", {0, 8, 0}, {}, "dist=30"}};
        ASSERT_TRUE(WriteLocation((folder / "levels" / "cmd.hlc").string(), level));
        std::memcpy(savedFolder, packageSystem.folder, sizeof(savedFolder));
        std::snprintf(packageSystem.folder, sizeof(packageSystem.folder), "%s",
                      folder.string().c_str());
        textureCache.packages = &packageSystem;
        textureCache.Purge();
        levelLocation.Clear();
        levelLocation.lightmaps.Release();
        levelLocation.lightmaps.quality = 0.1f;
        console.Clear();
    }

    void TearDown() override {
        textureCache.Purge();
        levelLocation.lightmaps.Release();
        levelLocation.Clear();
        std::memcpy(packageSystem.folder, savedFolder, sizeof(savedFolder));
        renderer.Destroy();
        fs::remove_all(folder);
    }
};

TEST_F(LocationCommands, LoadCachesTheTextureSet) {
    RunCommand("LOCATION_LOAD levels\\cmd.hlc");
    EXPECT_STREQ(levelLocation.name, "Command level");
    EXPECT_EQ(levelLocation.objectCount, 2);
    EXPECT_TRUE(std::regex_match(console.log[0], std::regex("Texture set cached \\(\\d+ms\\)")))
        << console.log[0];
    for (const char* name : {"textures\\floor.tga", "textures\\stone.tga"}) {
        const int slot = CacheSlot(name);
        ASSERT_GE(slot, 0) << name;
        EXPECT_NE(textureCache.textures[slot], 0u) << name;
    }
}

TEST_F(LocationCommands, LoadPassesTheRestOfTheLine) {
    RunCommand("LOCATION_LOAD levels\\cmd.hlc");
    const uint16_t loaded = levelLocation.objectCount;
    ASSERT_GT(loaded, 0);
    // Two spaces: the name keeps one leading space, so no such file is found; the location
    // already loaded stays and the console says why nothing changed.
    RunCommand("LOCATION_LOAD  levels\\cmd.hlc");
    EXPECT_EQ(levelLocation.objectCount, loaded);
    EXPECT_STREQ(console.log[0], "Could not load location  levels\\cmd.hlc");
}

bool LogHas(const std::string& text) {
    for (const auto& line : console.log) {
        if (text == line) {
            return true;
        }
    }
    return false;
}

// Names from a command and from a location's objects that would leave the data folder are
// refused before any file is opened, each with one line naming it: the files outside, a
// valid location and a valid picture, are never read.
TEST_F(LocationCommands, NamesLeavingTheDataFolderAreRefused) {
    const fs::path outside = folder.string() + "_outside";
    struct RemoveOutside {
        fs::path path;
        ~RemoveOutside() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } removeOutside{outside};
    fs::create_directories(outside);
    fs::copy_file(folder / "levels" / "cmd.hlc", outside / "x.hlc");
    fs::copy_file(folder / "textures" / "floor.tga", outside / "secret.tga");
    const std::string secret = "..\\" + outside.filename().string() + "\\secret.tga";
    LocationData level;
    level.name = "Escaping textures";
    level.objects = {{"floor", secret, BoxModel({-10, -1, -10}, {10, 0, 10})}};
    ASSERT_TRUE(WriteLocation((folder / "levels" / "escape.hlc").string(), level));

    const std::string escape = "..\\" + outside.filename().string() + "\\x.hlc";
    RunCommand(("LOCATION_LOAD " + escape).c_str());
    EXPECT_EQ(levelLocation.objectCount, 0);
    EXPECT_TRUE(LogHas("Data name " + escape + " refused: it has a '..' part"));
    EXPECT_STREQ(console.log[0], ("Could not load location " + escape).c_str());

    RunCommand("LOCATION_LOAD levels\\escape.hlc");
    ASSERT_EQ(levelLocation.objectCount, 1);
    const int slot = CacheSlot(secret.c_str());
    ASSERT_GE(slot, 0);
    EXPECT_EQ(textureCache.textures[slot], 0u) << "the picture outside was loaded";
    EXPECT_TRUE(LogHas("Data name " + secret + " refused: it has a '..' part"));
}

TEST_F(LocationCommands, QualityAndBuildBakeTheLightmaps) {
    RunCommand("LOCATION_LOAD levels\\cmd.hlc");
    RunCommand("LMAP_QUALITY 5");
    EXPECT_FLOAT_EQ(levelLocation.lightmaps.quality, 0.5f);
    EXPECT_STREQ(console.log[0], "Lightmap quality set to 0.50");
    RunCommand("LMAP_BUILD");
    EXPECT_TRUE(std::regex_match(console.log[0], std::regex("Lightmaps processed \\(\\d+ms\\)")))
        << console.log[0];
    EXPECT_EQ(levelLocation.lightmaps.lightCount, 1u);
    ASSERT_GT(levelLocation.lightmaps.sheetCount, 0u);
    EXPECT_NE(levelLocation.lightmaps.sheetTextures[0], 0u);
    EXPECT_NE(levelLocation.lightmaps.Corners(0), nullptr);
}

TEST_F(LocationCommands, RestartRebuildsTexturesAndLightmapSheets) {
    RunCommand("LOCATION_LOAD levels\\cmd.hlc");
    RunCommand("LMAP_BUILD");
    ASSERT_GT(levelLocation.lightmaps.sheetCount, 0u);
    const uint32_t oldWindow = renderer.windowId;
    RunCommand("VID_RESTART");
    ASSERT_NE(renderer.windowId, oldWindow);
    // The new context holds the level's textures and the lightmap sheets again.
    for (const char* name : {"textures\\floor.tga", "textures\\stone.tga"}) {
        const int slot = CacheSlot(name);
        ASSERT_GE(slot, 0) << name;
        EXPECT_EQ(glIsTexture(textureCache.textures[slot]), GL_TRUE) << name;
    }
    // Each sheet name is a 256 x 256 texture of the new context (a stale name would be
    // missing or some other texture).
    for (uint32_t i = 0; i < levelLocation.lightmaps.sheetCount; ++i) {
        ASSERT_EQ(glIsTexture(levelLocation.lightmaps.sheetTextures[i]), GL_TRUE) << i;
        glBindTexture(GL_TEXTURE_2D, levelLocation.lightmaps.sheetTextures[i]);
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, 256) << i;
        EXPECT_EQ(height, 256) << i;
    }
}

TEST_F(LocationCommands, PurgeEmptiesTheCache) {
    RunCommand("LOCATION_LOAD levels\\cmd.hlc");
    ASSERT_GE(CacheSlot("textures\\floor.tga"), 0);
    RunCommand("VID_PURGE");
    EXPECT_EQ(CacheSlot("textures\\floor.tga"), -1);
}

}  // namespace
