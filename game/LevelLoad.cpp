// SPDX-License-Identifier: GPL-3.0-or-later
// The level load, the actor build and the creation of one actor from one entity.
#include "game/LevelLoad.h"

#include "base/StopRequest.h"
#include "game/Actor.h"
#include "game/EntityKinds.h"
#include "game/FlowLines.h"
#include "game/GameHooks.h"
#include "game/GameSound.h"
#include "game/GameState.h"
#include "game/ParticleSystem.h"
#include "game/PlaySteps.h"
#include "resources/PackageSystem.h"
#include "world/CollisionSet.h"
#include "world/Location.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr float kBoundsShrink = 0.7f;     // collision boxes are 70% as wide and deep
constexpr float kCameraLead = 10.0f;      // the first camera stands this far in front
constexpr size_t kFileNameBytes = 64;

// Copies text into a field of `bytes` bytes, cut to fit and NUL-terminated.
void CopyCut(char* field, size_t bytes, const char* text) {
    const size_t length = strnlen(text, bytes - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
}

// The model's frame-0 box narrowed on x and z; the height stays.
void ShrinkBounds(Model* model) {
    Mesh* frame0 = model->frames[0].get();
    if (frame0 == nullptr) {
        return;
    }
    frame0->boundsMin.x *= kBoundsShrink;
    frame0->boundsMin.z *= kBoundsShrink;
    frame0->boundsMax.x *= kBoundsShrink;
    frame0->boundsMax.z *= kBoundsShrink;
}

// The level tracks, one for each world of five levels; levels past the last world keep its track.
constexpr const char* kWorldMusic[] = {
    "sound\\music_level.ogg",
    "sound\\music_level2.ogg",
    "sound\\music_level3.ogg",
    "sound\\music_level4.ogg",
};
constexpr uint32_t kWorldMusicCount = sizeof kWorldMusic / sizeof kWorldMusic[0];

void PlaceCameraBefore(GameState& g, const Actor& actor) {
    const float yaw = actor.rotation.y * kDegToRad;
    ++g.cameraMoves;
    g.camera.position = {actor.position.x + kCameraLead * Sin(yaw), actor.position.y,
                       actor.position.z + kCameraLead * Cos(yaw)};
}

void GiveCollisionBody(GameState& g, int slot, const Actor& actor) {
    const Mesh* frame0 = actor.model->Frame(0);
    if (frame0 == nullptr || !g.collision.CreateBody(slot)) {
        return;
    }
    g.collision.Body(slot)->SetBox(0, &frame0->boundsMin, &frame0->boundsMax, &actor.position);
}

// An enemy starts at its route's point 0 when the route exists; its box stays where it was
// made until the enemy first moves.
void StartOnRoute(const Location& scene, Actor* actor) {
    int index = 0;
    if (!RouteLookup(scene, actor->name, 0, &index) || index < 0 || index >= scene.entityCount ||
        !scene.entities[index]) {
        return;
    }
    actor->hasRoute = 1;
    actor->target = index;
    actor->position = scene.entities[index]->position;
}

// Everything after a successful model load: frame 0, the names, bounds, place, camera, body.
void FinishActor(GameState& g, const Location& scene, int slot, Actor* actor, const LocationEntity& entity,
                 const EntityKind& row, const char* skin) {
    CopyCut(actor->name, sizeof actor->name, entity.name);
    CopyCut(actor->kind, sizeof actor->kind, row.kind);
    CopyCut(actor->textureName, sizeof actor->textureName, skin);
    if ((row.flags & KIND_SHRINK_BOUNDS) != 0) {
        ShrinkBounds(actor->model.get());
    }
    actor->position = entity.position;
    actor->position.y += row.raise;
    actor->rotation = entity.rotation;
    actor->animState = 0;
    actor->step = row.step;
    if ((row.flags & KIND_PLACES_CAMERA) != 0) {
        PlaceCameraBefore(g, *actor);
    }
    if ((row.flags & KIND_IS_PLAYER) != 0) {
        g.playerSlot = static_cast<uint32_t>(slot);
    }
    if (slot < kCollisionSlots) {
        GiveCollisionBody(g, slot, *actor);
    }
    if ((row.flags & KIND_FOLLOWS_ROUTE) != 0) {
        StartOnRoute(scene, actor);
    }
}

}  // namespace

void LevelPath(uint32_t level, char* out, size_t outBytes) {
    std::snprintf(out, outBytes, "levels\\%02u.hlc", level);
}

void DiscardDueTicks(const GameState& g) {
    if (g.hooks != nullptr && g.hooks->discardDueTicks != nullptr) {
        g.hooks->discardDueTicks();
    }
}

void PreloadTextureSet(const GameHooks* hooks, const Location& location) {
    if (hooks == nullptr) {
        return;
    }
    const int count = location.objectCount;
    // A stop request (the program is ending) ends it early; the rest loads at its first draw.
    for (int i = 0; i < count && !stopRequest.Raised(); ++i) {
        if (hooks->showLoading != nullptr) {
            hooks->showLoading(static_cast<float>(i) / static_cast<float>(count));
        }
        if (hooks->cacheTexture != nullptr) {
            hooks->cacheTexture(location.TextureName(i));
        }
    }
}

void PreloadTextureSet(const GameState& g, const Location& location) {
    PreloadTextureSet(g.hooks, location);
}

uint32_t LevelWorld(uint32_t level) {
    return level == 0 ? 1 : (level - 1) / kLevelsPerWorld + 1;
}

const char* LevelMusic(uint32_t level) {
    const uint32_t world = LevelWorld(level);
    return kWorldMusic[(world < kWorldMusicCount ? world : kWorldMusicCount) - 1];
}

LevelLoadResult LoadLevel(GameState& g) {
    g.gameState = GAME_PLAY;
    g.worldEnd = 0;  // a level load (a demo's start among them) ends a world's scene
    char path[kLevelPathBytes];
    LevelPath(g.levelNumber, path, sizeof path);
    if (g.hooks != nullptr && g.hooks->purgeTextures != nullptr) {
        g.hooks->purgeTextures();
    }
    g.loadedLevel = g.levelNumber;
    Location* level = g.WritableLevel();
    // A level that cannot be played is named by the flow's own line below, every time.
    g.files->LeaveReportsToCaller(path);
    if (!level->Load(g.files, path)) {
        const FileReadResult& read = g.files->lastRead;
        if (read.status == FILE_READ_MISSING) {
            return LEVEL_MISSING;
        }
        // Read but not parsed, or not readable at all: said every time, not only the first.
        char why[128];
        PrintLevelUnplayable(g, g.levelNumber, path,
                             read.Ok() ? "is not a location the game can read" : read.Text(why, sizeof why));
        return LEVEL_BROKEN;
    }
    level->lightmaps.Build(*level, true);
    PreloadTextureSet(g, *g.level);
    g.particles.Clear();
    DiscardDueTicks(g);
    PlayMusic(g, LevelMusic(g.levelNumber));
    return LEVEL_LOADED;
}

namespace {

// "<name>_routeNN": the name of a point of an enemy's route (two digits, or more from 100 on).
bool IsRoutePointName(const char* name) {
    const char* mark = nullptr;
    for (const char* at = std::strstr(name, "_route"); at != nullptr; at = std::strstr(at + 1, "_route")) {
        mark = at;  // the last one: "enemy_router_route00" is a point of "enemy_router"
    }
    if (mark == nullptr || mark == name) {
        return false;
    }
    const char* digits = mark + 6;
    size_t count = 0;
    while (digits[count] >= '0' && digits[count] <= '9') {
        ++count;
    }
    return count >= 2 && digits[count] == '\0';
}

}  // namespace

void DeleteAllActors(GameState& g) {
    g.collision.RemoveAll();
    g.actors.Clear();
    g.hasPlayer = 0;
}

int CreateActor(GameState& g, const Location& scene, const LocationEntity& entity, const EntityKind& row) {
    const bool isPlayer = (row.flags & KIND_IS_PLAYER) != 0;
    const int slot = g.actors.Add();
    if (slot < 0) {
        return -1;
    }
    char modelName[kFileNameBytes];
    char skin[kFileNameBytes];
    EntityKindFiles(row, entity.name, modelName, sizeof modelName, skin, sizeof skin);
    Actor* actor = g.actors.slots[slot].get();
    if (isPlayer) {
        g.hasPlayer = 1;
        g.playerSlot = static_cast<uint32_t>(slot);
    }
    // A route point ("enemy_bat_route00") is matched as an enemy like any name beginning
    // "enemy", and becomes one only when a model of its own name exists; without one it is
    // simply a point of its enemy's route, which is no missing file worth a console line.
    if ((row.flags & KIND_FOLLOWS_ROUTE) != 0 && IsRoutePointName(entity.name) && g.files != nullptr) {
        g.files->LeaveReportsToCaller(modelName);
    }
    auto model = std::make_shared<Model>();
    if (!model->Load(g.files, modelName)) {
        // An enemy without its model is simply absent; anything else stays inert.
        if ((row.flags & KIND_FOLLOWS_ROUTE) != 0) {
            g.actors.Remove(slot);
            if (isPlayer) {
                g.hasPlayer = 0;
            }
            return -1;
        }
        return slot;
    }
    actor->model = std::move(model);
    FinishActor(g, scene, slot, actor, entity, row, skin);
    return slot;
}

void BuildLevelActors(GameState& g) {
    g.fadeColour[0] = 1.0f;
    g.fadeColour[1] = 1.0f;
    g.fadeColour[2] = 1.0f;
    g.fadeAlpha = 1.0f;
    DeleteAllActors(g);
    const Location& level = *g.level;
    for (int e = 0; e < level.entityCount; ++e) {
        const LocationEntity* entity = level.entities[e].get();
        if (entity == nullptr) {
            continue;
        }
        for (const EntityKind& row : kEntityKinds) {
            if ((row.scenes & SCENE_LEVEL) != 0 && EntityKindMatches(row, entity->name)) {
                CreateActor(g, level, *entity, row);
            }
        }
    }
    g.air = 100.0f;
    g.onGround = 1;
    g.levelComplete = 0;
    g.blipCountdown = 0;
    ++g.levelStarts;
    if (const Actor* player = g.Player()) {
        g.lastGround = player->position;
    }
}
