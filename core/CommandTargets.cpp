// SPDX-License-Identifier: GPL-3.0-or-later
// The level location's commands and the loading steps they share with VID_RESTART.
#include "core/CommandTargets.h"

#include "base/CommandRegistry.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"
#include "base/StopRequest.h"
#include "core/MainLoop.h"
#include "editor/EditorScreen.h"
#include "base/Timer.h"
#include "platform/Renderer.h"
#include "render/Draw2D.h"
#include "resources/PackageSystem.h"
#include "render/TextureCache.h"
#include "world/Location.h"

#include <cmath>

void LoadLevelLocation(const char* name) {
    if (stopRequest.Raised()) {
        return;  // the program is ending: the old location stays
    }
    // A file that cannot be read or is malformed leaves the location that was loaded.
    if (!levelLocation.Load(&packageSystem, name)) {
        console.Printf("Could not load location %s", name);
        return;
    }
    const uint32_t start = timer.Now();
    CacheLevelTextureSet();
    console.Printf("Texture set cached (%dms)", static_cast<int>(timer.Now() - start));
    // The caching time must not turn into a burst of game ticks.
    timer.TicksDue(kGameTickSlot);
}

void CacheLevelTextureSet() {
    const int count = levelLocation.objectCount;
    // A stop request ends the preload early; the rest of the set loads at its first draw.
    for (int i = 0; i < count && !stopRequest.Raised(); ++i) {
        DrawLoadingScreen("gui_loading.tga", "LOADING",
                          static_cast<float>(i) / static_cast<float>(count));
        renderer.SwapBuffers();
        textureCache.Bind(levelLocation.TextureName(i));
    }
}

void BuildLevelLightmaps() {
    if (stopRequest.Raised()) {
        return;
    }
    const uint32_t start = timer.Now();
    DrawLoadingScreen("gui_lighting.tga", "LIGHTING", 0.0f);
    renderer.SwapBuffers();
    // The old lightmaps are replaced only by a finished bake; one stopped early (the program
    // is ending) leaves them as they were.
    if (!levelLocation.lightmaps.Build(levelLocation, false)) {
        return;
    }
    console.Printf("Lightmaps processed (%dms)", static_cast<int>(timer.Now() - start));
}

float LightmapQuality() {
    return levelLocation.lightmaps.quality;
}

void SetLightmapQuality(float quality) {
    levelLocation.lightmaps.quality = quality;
}

void ReloadLightmaps() {
    // Every scene that can be on screen after a restart: the level, the title and the end
    // scene (Alt+Enter in GAME OVER or WELL DONE).
    for (Location* location : {&levelLocation, &titleLocation, &endLocation}) {
        location->lightmaps.ForgetTextures();
        location->lightmaps.Upload();
    }
    // And the level editor's (its level and its play-test's).
    ReloadEditorLightmaps();
}

namespace {

void UsageLocationLoad() {
    console.Print("LOCATION_LOAD <NAME>");
}

void RunLocationLoad(const CommandArguments& args) {
    LoadLevelLocation(args.value[0]);
}

void RunLightmapBuild(const CommandArguments&) {
    BuildLevelLightmaps();
}

void UsageLightmapQuality() {
    console.Printf("LMAP_QUALITY <VALUE> (%.2f)", static_cast<double>(LightmapQuality()));
}

void RunLightmapQuality(const CommandArguments& args) {
    float quality = 0.0f;
    if (!CommandFiniteFloat(args.value[0], &quality) || !std::isfinite(quality * 0.1f)) {
        UsageLightmapQuality();
        return;
    }
    SetLightmapQuality(quality * 0.1f);
    console.Printf("Lightmap quality set to %.2f", static_cast<double>(LightmapQuality()));
}

constexpr CommandRow kRows[] = {
    {"LOCATION_LOAD", {kRestOfLine}, RunLocationLoad, UsageLocationLoad, nullptr, 0},
    {"LMAP_BUILD", {}, RunLightmapBuild, nullptr, nullptr, 0},
    {"LMAP_QUALITY", {kRestOfLine}, RunLightmapQuality, UsageLightmapQuality, nullptr, 0},
};

}  // namespace

const CommandTable locationCommands = TableOf(kRows);
