// SPDX-License-Identifier: GPL-3.0-or-later
// The game state hash: each value hashed by its bytes, in a fixed order.
#include "game/StateHash.h"

#include "game/Actor.h"
#include "game/Demo.h"
#include "game/GameState.h"

#include <cstring>

namespace {

template <typename T>
void Add(uint64_t* hash, const T& value) {
    *hash = Fnv1a64Add(*hash, &value, sizeof value);
}

void AddVec3(uint64_t* hash, const Vec3& v) {
    Add(hash, v.x);
    Add(hash, v.y);
    Add(hash, v.z);
}

void AddActor(uint64_t* hash, int slot, const Actor& actor) {
    Add(hash, slot);
    *hash = Fnv1a64Add(*hash, actor.kind, strnlen(actor.kind, sizeof actor.kind));
    AddVec3(hash, actor.position);
    AddVec3(hash, actor.rotation);
    AddVec3(hash, actor.velocity);
    Add(hash, actor.animTime);
    Add(hash, actor.animState);
    Add(hash, actor.step);
    Add(hash, actor.target);
}

}  // namespace

uint64_t GameStateHash(const GameState& g) {
    uint64_t hash = kFnvOffsetBasis;
    Add(&hash, g.gameState);
    Add(&hash, g.levelNumber);
    Add(&hash, g.lives);
    Add(&hash, g.score);
    Add(&hash, g.air);
    Add(&hash, g.levelComplete);
    Add(&hash, g.onGround);
    Add(&hash, g.onConveyor);
    Add(&hash, g.orbitMode);
    AddVec3(&hash, g.lastGround);
    Add(&hash, g.random);
    // Hashed only while a world's scene shows, so the hashes of every other tick (and every
    // recorded demo's hash lines) are what they were before the worlds had scenes.
    if (g.worldEnd != 0) {
        Add(&hash, g.worldEnd);
    }
    // Hashed only with the air assist, so every hash of a game without it is as it was.
    if (g.airDrain != 100) {
        Add(&hash, g.airDrain);
    }
    for (int slot = 0; slot < kMaxActors; ++slot) {
        if (g.actors.slots[slot]) {
            AddActor(&hash, slot, *g.actors.slots[slot]);
        }
    }
    return hash;
}
