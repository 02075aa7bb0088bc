// SPDX-License-Identifier: GPL-3.0-or-later
// The game state hash: each value hashed by its bytes, in a fixed order.
#include "game/StateHash.h"

#include "game/Actor.h"
#include "game/Demo.h"
#include "game/GameGlobals.h"
#include "game/Random.h"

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

uint64_t GameStateHash() {
    uint64_t hash = kFnvOffsetBasis;
    Add(&hash, gameState);
    Add(&hash, levelNumber);
    Add(&hash, lives);
    Add(&hash, score);
    Add(&hash, air);
    Add(&hash, levelComplete);
    Add(&hash, onGround);
    Add(&hash, onConveyor);
    Add(&hash, orbitMode);
    AddVec3(&hash, lastGround);
    Add(&hash, randomState);
    for (int slot = 0; slot < kMaxActors; ++slot) {
        if (actorTable.slots[slot]) {
            AddActor(&hash, slot, *actorTable.slots[slot]);
        }
    }
    return hash;
}
