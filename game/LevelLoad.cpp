// SPDX-License-Identifier: GPL-3.0-or-later
// The level load, the actor build and the creation of one actor from one entity.
#include "game/LevelLoad.h"

#include "audio/MusicStream.h"
#include "base/StopRequest.h"
#include "game/Actor.h"
#include "game/EntityKinds.h"
#include "game/FlowLines.h"
#include "game/GameGlobals.h"
#include "game/GameHooks.h"
#include "game/ParticleSystem.h"
#include "game/PlaySteps.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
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

void PlaceCameraBefore(const Actor& actor) {
    const float yaw = actor.rotation.y * kDegToRad;
    camera.position = {actor.position.x + kCameraLead * Sin(yaw), actor.position.y,
                       actor.position.z + kCameraLead * Cos(yaw)};
}

void GiveCollisionBody(int slot, const Actor& actor) {
    const Mesh* frame0 = actor.model->Frame(0);
    if (frame0 == nullptr || !collisionSet.CreateBody(slot)) {
        return;
    }
    collisionSet.Body(slot)->SetBox(0, &frame0->boundsMin, &frame0->boundsMax, &actor.position);
}

// An enemy starts at its route's point 0 when the route exists; its box stays where it was
// made until the enemy first moves.
void StartOnRoute(Actor* actor) {
    int index = 0;
    if (!RouteLookup(actor->name, 0, &index) || index < 0 ||
        index >= levelLocation.entityCount || !levelLocation.entities[index]) {
        return;
    }
    actor->hasRoute = 1;
    actor->target = index;
    actor->position = levelLocation.entities[index]->position;
}

// Everything after a successful model load: frame 0, the names, bounds, place, camera, body.
void FinishActor(int slot, Actor* actor, const LocationEntity& entity, const EntityKind& row,
                 const char* skin) {
    actor->model->Interpolate(0, 0, 1.0f);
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
        PlaceCameraBefore(*actor);
    }
    if ((row.flags & KIND_IS_PLAYER) != 0) {
        playerSlot = static_cast<uint32_t>(slot);
    }
    if (slot < kCollisionSlots) {
        GiveCollisionBody(slot, *actor);
    }
    if ((row.flags & KIND_FOLLOWS_ROUTE) != 0) {
        StartOnRoute(actor);
    }
}

}  // namespace

void LevelPath(uint32_t level, char* out, size_t outBytes) {
    std::snprintf(out, outBytes, "levels\\%02u.hlc", level);
}

void DiscardDueTicks() {
    if (gameHooks.discardDueTicks != nullptr) {
        gameHooks.discardDueTicks();
    }
}

void PreloadTextureSet(const Location& location) {
    const int count = location.objectCount;
    // A stop request (the program is ending) ends it early; the rest loads at its first draw.
    for (int i = 0; i < count && !stopRequest.Raised(); ++i) {
        if (gameHooks.showLoading != nullptr) {
            gameHooks.showLoading(static_cast<float>(i) / static_cast<float>(count));
        }
        if (gameHooks.cacheTexture != nullptr) {
            gameHooks.cacheTexture(location.TextureName(i));
        }
    }
}

LevelLoadResult LoadLevel() {
    gameState = GAME_PLAY;
    char path[kLevelPathBytes];
    LevelPath(levelNumber, path, sizeof path);
    if (gameHooks.purgeTextures != nullptr) {
        gameHooks.purgeTextures();
    }
    loadedLevel = levelNumber;
    // A level that cannot be played is named by the flow's own line below, every time.
    packageSystem.LeaveReportsToCaller(path);
    if (!levelLocation.Load(&packageSystem, path)) {
        const FileReadResult& read = packageSystem.lastRead;
        if (read.status == FILE_READ_MISSING) {
            return LEVEL_MISSING;
        }
        // Read but not parsed, or not readable at all: said every time, not only the first.
        char why[128];
        PrintLevelUnplayable(levelNumber, path,
                             read.Ok() ? "is not a location the game can read"
                                       : read.Text(why, sizeof why));
        return LEVEL_BROKEN;
    }
    levelLocation.lightmaps.Build(levelLocation, true);
    PreloadTextureSet(levelLocation);
    levelNamePanel.SetLabelf(0, "%s", levelLocation.name);
    scorePanel.SetLabelf(0, "High-score:%05i", static_cast<int>(highScore));
    scorePanel.SetLabelf(1, "Score:%05i", static_cast<int>(score));
    levelNamePanel.Build();
    scorePanel.Build();
    particleSystem.Clear();
    DiscardDueTicks();
    musicStream.PlayTrack("sound\\music_level.ogg");
    return LEVEL_LOADED;
}

void DeleteAllActors() {
    collisionSet.RemoveAll();
    actorTable.Clear();
    player = nullptr;
}

int CreateActor(const LocationEntity& entity, const EntityKind& row) {
    const bool isPlayer = (row.flags & KIND_IS_PLAYER) != 0;
    const int slot = actorTable.Add();
    if (slot < 0) {
        return -1;
    }
    if (isPlayer) {
        playerLight.Load(&packageSystem, "light.hmd");
    }
    char modelName[kFileNameBytes];
    char skin[kFileNameBytes];
    EntityKindFiles(row, entity.name, modelName, sizeof modelName, skin, sizeof skin);
    Actor* actor = actorTable.slots[slot].get();
    if (isPlayer) {
        player = actor;
    }
    actor->model = std::make_unique<Model>();
    if (!actor->model->Load(&packageSystem, modelName)) {
        // An enemy without its model is simply absent; anything else stays inert.
        if ((row.flags & KIND_FOLLOWS_ROUTE) != 0) {
            actorTable.Remove(slot);
            return -1;
        }
        return slot;
    }
    FinishActor(slot, actor, entity, row, skin);
    return slot;
}

void BuildLevelActors() {
    renderer.fadeColour[0] = 1.0f;
    renderer.fadeColour[1] = 1.0f;
    renderer.fadeColour[2] = 1.0f;
    renderer.fadeAlpha = 1.0f;
    DeleteAllActors();
    for (int e = 0; e < levelLocation.entityCount; ++e) {
        const LocationEntity* entity = levelLocation.entities[e].get();
        if (entity == nullptr) {
            continue;
        }
        for (const EntityKind& row : kEntityKinds) {
            if ((row.scenes & SCENE_LEVEL) != 0 && EntityKindMatches(row, entity->name)) {
                CreateActor(*entity, row);
            }
        }
    }
    air = 100.0f;
    onGround = 1;
    levelComplete = 0;
    blipCountdown = 0;
    if (player != nullptr) {
        lastGround = player->position;
    }
}
