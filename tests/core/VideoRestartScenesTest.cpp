// SPDX-License-Identifier: GPL-3.0-or-later
// A video restart (VID_RESTART, as Alt+Enter sends) makes the lightmap sheets of every scene
// that can be on screen again in the new context: the level's, the title's and the end
// scene's (GAME OVER or WELL DONE), each from the data build.
#include "core/Commands.h"
#include "core/VideoRestart.h"
#include "platform/Renderer.h"
#include "render/LightmapTextures.h"
#include "render/TextureCache.h"
#include "resources/PackageSystem.h"
#include "world/Location.h"
#include "tests/DisplayGuard.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

struct SceneCase {
    Location* location;
    const char* file;
};

TEST(VideoRestartScenes, EveryScenesLightmapsAreMadeAgain) {
    REQUIRE_DISPLAY();
    ASSERT_EQ(renderer.Create("Halvek2", 320, 240, 0), 1);
    InstallSheetTextureUpload();
    textureCache.packages = &packageSystem;
    RememberVideoMode();
    const SceneCase scenes[] = {
        {&levelLocation, "levels\\01.hlc"},
        {&titleLocation, "logo\\logo.hlc"},
        {&endLocation, "levels\\end.hlc"},
        {&endLocation, "levels\\done.hlc"},
    };
    for (const SceneCase& c : scenes) {
        ASSERT_TRUE(c.location->Load(&packageSystem, c.file)) << c.file;
        c.location->lightmaps.Upload();
        ASSERT_GT(c.location->lightmaps.sheetCount, 0u) << c.file;
        RunCommand("VID_RESTART");
        ASSERT_NE(renderer.context, nullptr);
        for (uint32_t l = 0; l < c.location->lightmaps.sheetCount && l < kMaxSheets; ++l) {
            const uint32_t name = c.location->lightmaps.sheetTextures[l];
            EXPECT_NE(name, 0u) << c.file << " sheet " << l;
            EXPECT_EQ(glIsTexture(name), GL_TRUE) << c.file << " sheet " << l;
        }
    }
    for (Location* location : {&levelLocation, &titleLocation, &endLocation}) {
        location->Clear();
        location->lightmaps.Release();
    }
    textureCache.Purge();
    renderer.Destroy();
}

}  // namespace
