// SPDX-License-Identifier: GPL-3.0-or-later
// Small levels, actors and the play tick for the play-rule tests.
#include "PlayFixture.h"

#include "base/Console.h"
#include "formats/ModelWriter.h"
#include "game/Actor.h"
#include "game/FlowLines.h"
#include "game/GameFlow.h"
#include "resources/PackageSystem.h"
#include "world/CollisionSet.h"
#include "world/Location.h"

#include <cstdio>
#include <memory>

LocationObjectData SolidBox(const std::string& name, Vec3 lo, Vec3 hi,
                            const std::string& texture) {
    return LocationObjectData{name, texture, BoxModel(lo, hi, MF_SOLID)};
}

LocationEntityData Entity(const std::string& name, Vec3 position) {
    return LocationEntityData{name, position, Vec3{}, ""};
}

namespace {

std::shared_ptr<Model> BoxActorModel(Vec3 lo, Vec3 hi, int frames) {
    ModelData data = BoxModel(lo, hi);
    for (int i = 1; i < frames; ++i) {
        MeshData frame;
        frame.name = "frame";
        frame.positions = data.frames[0].positions;
        data.frames.push_back(frame);
    }
    const std::vector<uint8_t> bytes = EncodeModel(data);
    auto model = std::make_shared<Model>();
    if (model->Parse(bytes.data(), static_cast<uint32_t>(bytes.size())) == 0) {
        ADD_FAILURE() << "the box model does not parse";
    }
    return model;
}

}  // namespace

PlayTest::PlayTest() : sim(&packageSystem), g(sim.state) {}

bool PlayTest::LoadLevel(const LocationData& level) {
    const std::vector<uint8_t> bytes = EncodeLocation(level);
    return g.WritableLevel()->Parse(bytes.data(), static_cast<uint32_t>(bytes.size())) != 0;
}

int PlayTest::AddActor(const char* kind, const char* name, Vec3 position, Vec3 boxMin,
                       Vec3 boxMax, int frames) {
    const int slot = g.actors.Add();
    if (slot < 0) {
        ADD_FAILURE() << "the actor table is full";
        return -1;
    }
    Actor& a = *g.actors.slots[slot];
    std::snprintf(a.kind, sizeof a.kind, "%s", kind);
    std::snprintf(a.name, sizeof a.name, "%s", name);
    a.position = position;
    a.model = BoxActorModel(boxMin, boxMax, frames);
    if (slot < kCollisionSlots) {
        g.collision.CreateBody(slot);
        g.collision.Body(slot)->SetBox(0, &boxMin, &boxMax, &position);
    }
    return slot;
}

Actor* PlayTest::AddPlayer(Vec3 position, float yaw) {
    const int slot = AddActor("player", "player", position, kPlayerMin, kPlayerMax, 32);
    g.hasPlayer = 1;
    g.playerSlot = static_cast<uint32_t>(slot);
    Actor* player = g.Player();
    player->rotation.y = yaw;
    g.lastGround = position;
    g.onGround = 1;
    return player;
}

Actor* PlayTest::ActorAt(int slot) {
    return g.actors.slots[slot].get();
}

void PlayTest::ResetPlay() {
    PackageSystem* files = g.files;
    // A fresh state in place (the tests hold on to g); the locations of the old one go with it.
    const auto fresh = std::make_unique<GameState>();
    g = *fresh;
    g.files = files;
    g.WritableLevel();
    g.WritableEndScene();
    g.gameState = GAME_PLAY;
    g.fieldOfView = 60.0f;
    keys = TickInput();
    console.Clear();
}

int PlayTest::LivesLost() const {
    return 3 - g.lives;
}

const char* PlayTest::LastLine() {
    return console.log[0];
}

void PlayTest::Tick() {
    PlayTick(g, keys);
    keys.held = static_cast<uint8_t>(keys.held & ~g.taken);
    PrintFlowLines(g);
    g.events.Clear();
}

void PlayTest::Hold(uint8_t key, bool down) {
    keys.held = static_cast<uint8_t>(down ? keys.held | key : keys.held & ~key);
}

void PlayTest::Release(uint8_t key) {
    Hold(key, false);
}
