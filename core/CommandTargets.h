// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on the level location and its lightmaps (LOCATION_LOAD, LMAP_BUILD,
// LMAP_QUALITY) and the functions they share with the window re-creation. They draw the
// loading screen between steps, so they sit above both the world and the renderer.
#pragma once

// LOCATION_LOAD: loads the named location into levelLocation, caches its texture set, asks
// the game-tick timer slot once and prints "Texture set cached (%dms)". Does nothing once the
// program is ending (base/StopRequest.h).
void LoadLevelLocation(const char* name);
// Binds every texture of levelLocation's texture set behind the loading screen; a stop
// request ends it early.
void CacheLevelTextureSet();
// LMAP_BUILD: rebuilds levelLocation's lightmaps behind the "LIGHTING" loading screen and
// prints "Lightmaps processed (%dms)". A bake stopped by a stop request leaves the old
// lightmaps and prints nothing.
void BuildLevelLightmaps();
// The lightmap texel density of levelLocation's lightmap store (LMAP_QUALITY).
float LightmapQuality();
void SetLightmapQuality(float quality);
// Uploads the lightmap sheets of levelLocation and titleLocation into a new GL context,
// forgetting the texture names of the old one.
void ReloadLightmaps();

struct CommandTable;
extern const CommandTable locationCommands;
