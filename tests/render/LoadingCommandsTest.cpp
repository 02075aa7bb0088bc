// SPDX-License-Identifier: GPL-3.0-or-later
// The console commands that load behind the loading screen: LOCATION_LOAD caches the texture
// set of the loaded location, LMAP_BUILD rebuilds its lightmaps; both report their time.
#include "core/Commands.h"
#include "base/Console.h"
#include "formats/LocationWriter.h"
#include "resources/PackageSystem.h"
#include "render/TextureCache.h"
#include "world/Location.h"

#include "GlTestWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Runs the loading console commands against a small location written to disk, then checks what
// they leave in the global state. The fixture writes three textured boxes to a folder of its own
// and points the global package system and texture cache at it, so a command finds test.hlc by
// bare name. Results are read back from levelLocation, the cache's name slots and console.log[0].
class LoadingCommands : public ::testing::Test {
protected:
    void SetUp() override {
        folder = "loading-commands-" + std::to_string(getpid());
        // The process id keeps test processes running at the same time from sharing, and deleting,
        // one folder.
        std::filesystem::create_directories(folder);
        LocationData data;
        data.name = "Test";
        for (int i = 0; i < 3; ++i) {
            LocationObjectData object;
            object.name = "box" + std::to_string(i);
            object.textureName = "tex" + std::to_string(i) + ".tga";
            // Boxes 10 wide start at x 0, 20 and 40, leaving gaps of 10 between them.
            const float x = 20.0f * static_cast<float>(i);
            object.model = BoxModel({x, 0, 0}, {x + 10, 10, 10});
            data.objects.push_back(object);
        }
        ASSERT_TRUE(WriteLocation(folder + "/test.hlc", data));
        std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "%s", folder.c_str());
        textureCache.packages = &packageSystem;
        // Empties the cache so that a name left by an earlier test cannot satisfy Cached().
        textureCache.Purge();
    }
    void TearDown() override {
        std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "data");
        textureCache.Purge();
        textureCache.packages = nullptr;
        std::filesystem::remove_all(folder);
    }

    // Compares names exactly, case included; it says nothing about the image, and the fixture
    // writes no texture files.
    static bool Cached(const char* name) {
        for (const auto& slot : textureCache.names) {
            if (std::strcmp(slot, name) == 0) {
                return true;
            }
        }
        return false;
    }

    std::string folder;
};

TEST_F(LoadingCommands, LocationLoadCachesTheTextureSet) {
    REQUIRE_WINDOW(800, 600);
    RunCommand("LOCATION_LOAD test.hlc");
    EXPECT_EQ(levelLocation.objectCount, 3);
    EXPECT_TRUE(Cached("tex0.tga"));
    EXPECT_TRUE(Cached("tex2.tga"));
    // Only the 20 characters up to the bracket are compared, since the time after it varies.
    EXPECT_EQ(std::strncmp(console.log[0], "Texture set cached (", 20), 0) << console.log[0];
}

TEST_F(LoadingCommands, LightmapBuildReportsItsTime) {
    REQUIRE_WINDOW(800, 600);
    RunCommand("LOCATION_LOAD test.hlc");
    RunCommand("LMAP_QUALITY 2");
    // The argument 2 has to arrive as a quality of 0.2.
    EXPECT_FLOAT_EQ(levelLocation.lightmaps.quality, 0.2f);
    RunCommand("LMAP_BUILD");
    EXPECT_EQ(std::strncmp(console.log[0], "Lightmaps processed (", 21), 0) << console.log[0];
    EXPECT_GT(levelLocation.lightmaps.regionCount, 0u);
    EXPECT_FALSE(levelLocation.lightmaps.corners[0].empty());
}

}  // namespace
