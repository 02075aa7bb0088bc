// SPDX-License-Identifier: GPL-3.0-or-later
// Soak: the window and its GL context are rebuilt many times over (VID_RESTART, as Alt+Enter
// and the video settings do) with a location's lightmap sheets and textures in the cache.
// Each round must give a working window again; the sanitizer build runs it with leak
// detection, so anything a restart fails to free is reported there. HALVEK_SOAK_RESTARTS sets
// the number of rounds (the sanitizer run of CI asks for 200; the plain suite runs 40).
#include "base/Console.h"
#include "core/Commands.h"
#include "core/VideoRestart.h"
#include "platform/Renderer.h"
#include "platform/System.h"
#include "render/LightmapTextures.h"
#include "resources/PackageSystem.h"
#include "render/TextureCache.h"
#include "world/Location.h"
#include "tests/DisplayGuard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int Rounds() {
    const char* text = std::getenv("HALVEK_SOAK_RESTARTS");
    const int rounds = text != nullptr ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 40;
}

TEST(RestartSoak, ManyRestartsEachGiveAWorkingWindow) {
    REQUIRE_DISPLAY();
    messageBoxesShown = false;
    ASSERT_EQ(renderer.Create("Halvek2", 320, 240, 0), 1);
    InstallSheetTextureUpload();
    textureCache.packages = &packageSystem;
    RememberVideoMode();
    // The title scene of the data build: textures and lightmap sheets that every restart
    // must release and make again.
    ASSERT_TRUE(titleLocation.Load(&packageSystem, "logo\\logo.hlc"));
    for (int i = 0; i < titleLocation.objectCount; ++i) {
        textureCache.Bind(titleLocation.TextureName(i));
    }
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        RunCommand("VID_RESTART");
        ASSERT_NE(renderer.window, nullptr) << "round " << round;
        ASSERT_NE(renderer.context, nullptr) << "round " << round;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    }
    renderer.Clear();
    renderer.Present();
    EXPECT_NE(titleLocation.lightmaps.sheetTextures[0], 0u);
    titleLocation.Clear();
    titleLocation.lightmaps.Release();
    textureCache.Purge();
    renderer.Destroy();
}

}  // namespace
