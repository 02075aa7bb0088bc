// SPDX-License-Identifier: GPL-3.0-or-later
// Actors: the game's runtime objects (player, keys, exit, platforms, spikes, enemies, props),
// one heap record each, owned by the 256-slot ActorTable. Slot i below 128 shares its number
// with collision slot i. An actor's model is loaded for it and then only read by the rules, so
// copies of a game state share it (its vertex array is the drawing's scratch: the actor pass
// draws every occupied slot in index order with the actor's skin, position, rotation and the
// model's frames blended as the actor's animation says).
#pragma once

#include "world/Model.h"
#include "base/VectorMath.h"

#include <cstdint>
#include <memory>

constexpr int kMaxActors = 256;
constexpr int kActorNameBytes = 20;
constexpr int kActorKindBytes = 20;
constexpr int kActorTextureBytes = 50;

struct Actor {
    char name[kActorNameBytes] = {};            // the location entity's name
    char kind[kActorKindBytes] = {};            // "player", "key", ...; empty without a model
    char textureName[kActorTextureBytes] = {};  // skin texture file name
    Vec3 position;                              // world position (y up)
    Vec3 rotation;                              // degrees about x, y (yaw), z
    Vec3 velocity;                              // per tick; y is a downward speed
    std::shared_ptr<Model> model;               // loaded for this actor, then only read
    int32_t previousFrame = 0;                  // key frame blended from
    int32_t currentFrame = 0;                   // key frame blended to
    float animTime = 0.0f;                      // animation time in key frames
    uint8_t animState = 0;                      // 0 idle, 1 running, 2 jumping
    uint8_t hasRoute = 0;                       // an enemy with a route
    int32_t step = 0;                           // enemy route point number; foot descent ticks
    int32_t target = 0;                         // enemy route entity; exit door opening ticks
};

struct ActorTable {
    std::unique_ptr<Actor> slots[kMaxActors];   // null or an owned actor

    ActorTable() = default;
    // A copy holds its own actors (sharing their models).
    ActorTable(const ActorTable& other);
    ActorTable& operator=(const ActorTable& other);

    // A new zeroed actor in the lowest free slot: its slot number, or -1 when all are taken.
    int Add();
    // Deletes the actor in the slot (and its model); an empty or invalid slot is left alone.
    void Remove(int slot);
    // Deletes every actor.
    void Clear();
};

