// SPDX-License-Identifier: GPL-3.0-or-later
// Small levels, actors and the play tick for the play-rule tests.
#include "PlayFixture.h"

#include "base/Console.h"
#include "base/DebugSwitches.h"
#include "formats/ModelWriter.h"
#include "game/Actor.h"
#include "game/GameFlow.h"
#include "game/GameGlobals.h"
#include "game/GameSound.h"
#include "game/ParticleSystem.h"
#include "game/PlaySteps.h"
#include "game/Random.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "world/CollisionSet.h"
#include "world/Location.h"

#include <cstdio>
#include <cstring>
#include <memory>

LocationObjectData SolidBox(const std::string& name, Vec3 lo, Vec3 hi,
                            const std::string& texture) {
    return LocationObjectData{name, texture, BoxModel(lo, hi, MF_SOLID)};
}

LocationEntityData Entity(const std::string& name, Vec3 position) {
    return LocationEntityData{name, position, Vec3{}, ""};
}

bool LoadLevel(const LocationData& level) {
    const std::vector<uint8_t> bytes = EncodeLocation(level);
    return levelLocation.Parse(bytes.data(), static_cast<uint32_t>(bytes.size())) != 0;
}

namespace {

std::unique_ptr<Model> BoxActorModel(Vec3 lo, Vec3 hi, int frames) {
    ModelData data = BoxModel(lo, hi);
    for (int i = 1; i < frames; ++i) {
        MeshData frame;
        frame.name = "frame";
        frame.positions = data.frames[0].positions;
        data.frames.push_back(frame);
    }
    const std::vector<uint8_t> bytes = EncodeModel(data);
    auto model = std::make_unique<Model>();
    if (model->Parse(bytes.data(), static_cast<uint32_t>(bytes.size())) == 0) {
        ADD_FAILURE() << "the box model does not parse";
    }
    model->Interpolate(0, 0, 1.0f);
    return model;
}

}  // namespace

int AddActor(const char* kind, const char* name, Vec3 position, Vec3 boxMin, Vec3 boxMax,
             int frames) {
    const int slot = actorTable.Add();
    if (slot < 0) {
        ADD_FAILURE() << "the actor table is full";
        return -1;
    }
    Actor& a = *actorTable.slots[slot];
    std::snprintf(a.kind, sizeof a.kind, "%s", kind);
    std::snprintf(a.name, sizeof a.name, "%s", name);
    a.position = position;
    a.model = BoxActorModel(boxMin, boxMax, frames);
    if (slot < kCollisionSlots) {
        collisionSet.CreateBody(slot);
        collisionSet.Body(slot)->SetBox(0, &boxMin, &boxMax, &position);
    }
    return slot;
}

Actor* AddPlayer(Vec3 position, float yaw) {
    const int slot = AddActor("player", "player", position, kPlayerMin, kPlayerMax, 32);
    player = actorTable.slots[slot].get();
    player->rotation.y = yaw;
    playerSlot = static_cast<uint32_t>(slot);
    lastGround = position;
    onGround = 1;
    return player;
}

Actor* ActorAt(int slot) {
    return actorTable.slots[slot].get();
}

void ResetPlay() {
    actorTable.Clear();
    collisionSet.RemoveAll();
    levelLocation.Clear();
    particleSystem.Clear();
    player = nullptr;
    playerSlot = 0;
    onGround = 0;
    onConveyor = 0;
    lastGround = Vec3{};
    levelComplete = 0;
    blipCountdown = 0;
    air = 100.0f;
    score = 0;
    highScore = 0;
    lives = 3;
    gameState = GAME_PLAY;
    orbitMode = 0;
    sceneClock = 0.0f;
    randomState = 1;
    renderer.input = InputState();
    renderer.fadeAlpha = 0.0f;
    renderer.fadeColour[0] = renderer.fadeColour[1] = renderer.fadeColour[2] = 1.0f;
    renderer.view.fieldOfView = 60.0f;
    camera = Camera();
    debugSwitches = DebugSwitches();
    std::memset(gameSampleRequests, 0, sizeof gameSampleRequests);
    console.Clear();
}

int LivesLost() {
    return 3 - lives;
}

const char* LastLine() {
    return console.log[0];
}

void Tick() {
    PlayTick();
}

void Hold(uint8_t key, bool down) {
    renderer.input.keys[key] = down ? 1 : 0;
}

void Release(uint8_t key) {
    Hold(key, false);
}
