// SPDX-License-Identifier: GPL-3.0-or-later
// Level loading: a numbered level file read into the state's level location behind the
// loading screen, and the actors built from a location's entities by the per-kind table
// (game/EntityKinds.h): their models, skins, shrunk bounds, collision bodies and the first
// camera placement. No GL: the loading screen and the texture cache are reached through the
// state's hooks, so a program without a window loads and plays the same levels.
#pragma once

#include <cstddef>
#include <cstdint>

struct EntityKind;
struct GameHooks;
struct GameState;
struct Location;
struct LocationEntity;

constexpr size_t kLevelPathBytes = 32;
constexpr uint32_t kLevelsPerWorld = 5;

// The world a level belongs to: levels 1-5 are world 1, 6-10 world 2, ... (0 counts as 1).
uint32_t LevelWorld(uint32_t level);
// The music track of a level's world ("sound\\music_level.ogg" for world 1,
// "sound\\music_level2.ogg" for world 2, ...); levels past the last world keep the last track.
const char* LevelMusic(uint32_t level);

// "levels\%02i.hlc" for a level number: levels\01.hlc, levels\02.hlc, levels\100.hlc.
void LevelPath(uint32_t level, char* out, size_t outBytes);

// What became of a level load. Only a level file that is not there means the set of levels is
// done; one that is there but cannot be read or is damaged is a fault of its own.
enum LevelLoadResult : uint8_t {
    LEVEL_LOADED = 0,
    LEVEL_MISSING = 1,  // no such file: the levels are all done
    LEVEL_BROKEN = 2,   // the file is there but cannot be used; a flow line said why
};

// The level load for levelNumber: state play, textures purged, the location read (when it
// cannot be, a file that is there but cannot be used gives a flow line naming it and why), its
// lights gathered, its texture set loaded behind the loading bar, particles cleared, due ticks
// dropped and the level music asked for.
LevelLoadResult LoadLevel(GameState& g);
// The level's actors from the level location's entities, and the per-level resets: a white
// flash, full air, on the ground, not completed. Everything of the last build is deleted first.
void BuildLevelActors(GameState& g);
// One actor for one entity of the scene and one matching row: its slot, or -1 when the table
// is full or (for an enemy) its model is missing. Other rows keep an inert actor without a model.
int CreateActor(GameState& g, const Location& scene, const LocationEntity& entity, const EntityKind& row);
// Every actor deleted, every collision body removed and no player.
void DeleteAllActors(GameState& g);

// Draws the loading bar before each object of a location and loads its texture, object i at
// progress i / n (so the bar never shows full). A stop request (base/StopRequest.h) ends it
// early. Without hooks nothing happens.
void PreloadTextureSet(const GameHooks* hooks, const Location& location);
void PreloadTextureSet(const GameState& g, const Location& location);
// Drops the game ticks that came due while loading.
void DiscardDueTicks(const GameState& g);
