// SPDX-License-Identifier: GPL-3.0-or-later
// Keys, hazards, platforms, the exit door, the finish, the foot and the ambient emitters: what
// happens when the player touches the level's actors, and how those actors move on their own.
//
// Sections: shared helpers; actor contacts; level completion and the door; the actor pass
// (with the foot); the ambient emitters.
#include "game/PlaySteps.h"

#include "audio/MusicStream.h"
#include "game/Actor.h"
#include "game/Effects.h"
#include "game/GameFlow.h"
#include "game/GameGlobals.h"
#include "game/GameSound.h"
#include "game/PlayRules.h"
#include "game/Random.h"
#include "platform/Renderer.h"
#include "world/CollisionSet.h"
#include "world/Location.h"

#include <cstring>
#include <strings.h>

// ---- shared helpers ------------------------------------------------------------------------

void MoveActorBox(int slot, const Vec3& position) {
    CollisionBody* body = collisionSet.Body(slot);
    if (body != nullptr) {
        body->boxes[0].position = position;
    }
}

bool IsKind(const Actor* actor, const char* kind) {
    return std::strcmp(actor->kind, kind) == 0;
}

namespace {

constexpr uint32_t kKeyPoints = 100;
constexpr int kDoorOpeningTicks = 80;
constexpr float kDoorRise = 1.0f;
constexpr float kLowestSink = -10.0f;      // platforms sink no lower
constexpr float kPlatformSink = 1.0f;
constexpr float kCollapseSink = 0.5f;
constexpr float kCrumbleRate = 1.5f;
constexpr float kCrumbleEnd = 8.0f;        // the collapsing platform is gone
constexpr float kRestOnActor = 2.0f;       // downward speed while standing on an actor
constexpr float kFootDescent = 6.0f;
constexpr int kFootSquashStep = 5;         // descent ticks left when the prop vanishes
constexpr int kFootGoreSteps = 10;         // gore in the last ticks of the descent
constexpr int kFootGoreChance = 75;        // in 100 per tick
constexpr int kSplatSource = 1;
constexpr int kDirtChance = 5;             // in 50 per tick
constexpr int kSparklesChance = 5;         // in 100 per tick

// The player comes down on an actor: it stands there, with the resting speed of actors.
void StandOnActor(float pushY) {
    onGround = 1;
    player->velocity.y = kRestOnActor;
    if (player->animState == 2) {
        player->animState = 0;
    }
    player->position.y += pushY;
}

bool Falling() {
    return player->velocity.y > 0.0f;
}

// ---- actor contacts ------------------------------------------------------------------------

// A platform is solid from the sides, sinks while stood on and is lifted by a jump from below.
void TouchPlatform(int slot, Actor* platform, const CollisionHit& hit) {
    player->position.x += hit.push.x;
    player->position.z += hit.push.z;
    if (hit.face == FACE_TOP && player->velocity.y < 0.0f) {
        platform->position.y -= hit.push.y;
        MoveActorBox(slot, platform->position);
    } else if (hit.face == FACE_BOTTOM && Falling()) {
        StandOnActor(hit.push.y);
        if (platform->position.y > kLowestSink) {
            platform->position.y -= kPlatformSink;
            MoveActorBox(slot, platform->position);
        }
    }
}

// A collapsing platform only carries: it sinks and crumbles while stood on and is gone once
// the crumble reaches 8.
void TouchCollapse(int slot, Actor* platform, const CollisionHit& hit) {
    if (hit.face != FACE_BOTTOM || !Falling()) {
        return;
    }
    StandOnActor(hit.push.y);
    if (platform->position.y <= kLowestSink) {
        return;
    }
    platform->position.y -= kCollapseSink;
    platform->animTime += kCrumbleRate;
    if (platform->animTime < kCrumbleEnd) {
        MoveActorBox(slot, platform->position);
        return;
    }
    collisionSet.RemoveBody(slot);
    actorTable.Remove(slot);
}

// The closed door is a solid block; walking into a side stops the motion across it.
void TouchDoor(const CollisionHit& hit) {
    player->position.x += hit.push.x;
    player->position.y += hit.push.y;
    player->position.z += hit.push.z;
    if (hit.face == FACE_MIN_X || hit.face == FACE_MAX_X) {
        player->velocity.x = 0.0f;
    } else if (hit.face == FACE_MIN_Z || hit.face == FACE_MAX_Z) {
        player->velocity.z = 0.0f;
    }
}

int KeysLeft() {
    int count = 0;
    for (const auto& slot : actorTable.slots) {
        if (slot && IsKind(slot.get(), "key")) {
            ++count;
        }
    }
    return count;
}

void CollectKey(int slot) {
    PlaySampleAt(SAMPLE_COLLECT, player->position);
    collisionSet.RemoveBody(slot);
    actorTable.Remove(slot);
    AwardScore(kKeyPoints);
    if (KeysLeft() == 0) {
        StartExitOpening();
    }
}

// One contact by the actor's kind; true when it cost a life (the tick ends).
bool TouchActor(int slot, Actor* actor, const CollisionHit& hit) {
    if (IsKind(actor, "platform")) {
        TouchPlatform(slot, actor, hit);
    } else if (IsKind(actor, "collapse")) {
        TouchCollapse(slot, actor, hit);
    } else if (IsKind(actor, "exit")) {
        TouchDoor(hit);
    } else if (IsKind(actor, "spikes")) {
        LoseLife(LIFE_LOST_SPIKES);
        return true;
    } else if (IsKind(actor, "enemy")) {
        LoseLife(LIFE_LOST_ENEMY);
        return true;
    } else if (IsKind(actor, "key")) {
        CollectKey(slot);
    }
    return false;
}

}  // namespace

// Every test uses the player's box where the motion put it, whatever the contacts before it
// pushed; slot order decides which of two contacts in one tick comes first.
bool ActorContacts() {
    if (player == nullptr) {
        return false;
    }
    const int self = static_cast<int>(playerSlot);
    for (int i = 0; i < kCollisionSlots; ++i) {
        Actor* actor = actorTable.slots[i].get();
        if (i == self || actor == nullptr || collisionSet.Body(i) == nullptr ||
            !collisionSet.TestBodies(self, i)) {
            continue;
        }
        if (TouchActor(i, actor, collisionSet.lastHit)) {
            return true;
        }
    }
    return false;
}

// ---- level completion and the door ---------------------------------------------------------

void StartExitOpening() {
    for (const auto& slot : actorTable.slots) {
        if (slot && IsKind(slot.get(), "exit")) {
            slot->target = kDoorOpeningTicks;
        }
    }
}

void CompleteLevel() {
    musicStream.StopMusic();
    renderer.fadeColour[0] = 0.0f;
    renderer.fadeColour[1] = 0.0f;
    renderer.fadeColour[2] = 1.0f;
    renderer.fadeAlpha = 0.4f;
    levelComplete = 1;
}

// ---- the actor pass ------------------------------------------------------------------------

namespace {

void RaiseDoor(int slot, Actor* door) {
    door->position.y += kDoorRise;
    --door->target;
    MoveActorBox(slot, door->position);
}

// The figure under the foot disappears.
void SquashProps() {
    for (auto& slot : actorTable.slots) {
        if (slot && strcasecmp(slot->name, "player_prop") == 0) {
            if (slot.get() == player) {
                player = nullptr;
            }
            slot.reset();
        }
    }
}

// The foot comes down 6 per tick; near the ground it squashes the prop and throws gore, with
// a splat in the end sequence.
void StampFoot(Actor* foot, bool withSound) {
    --foot->step;
    foot->position.y -= kFootDescent;
    if (foot->step == kFootSquashStep) {
        SquashProps();
    }
    if (foot->step < kFootGoreSteps && NextRandom() % 100 < kFootGoreChance) {
        if (withSound) {
            PlaySamplePlain(SAMPLE_SPLAT, kSplatSource);
        }
        SpawnGoreBurst(foot->position);
    }
}

bool StampingFoot(const Actor* actor) {
    return IsKind(actor, "foot") && actor->model && actor->step != 0;
}

// One actor of the play tick's pass, by kind.
void UpdateActor(int slot, Actor* actor) {
    if (IsKind(actor, "player") && actor->model) {
        AnimatePlayerKind(actor);
    } else if (StampingFoot(actor)) {
        StampFoot(actor, false);
    } else if (IsKind(actor, "enemy") && actor->model) {
        UpdateEnemy(slot, actor);
    } else if (IsKind(actor, "collapse") && actor->model && actor->animTime > 0.0f) {
        ShowAnimationFrame(actor);
    } else if (IsKind(actor, "exit") && actor->target != 0) {
        RaiseDoor(slot, actor);
    }
}

}  // namespace

void UpdateActors() {
    for (int slot = 0; slot < kMaxActors; ++slot) {
        Actor* actor = actorTable.slots[slot].get();
        if (actor != nullptr) {
            UpdateActor(slot, actor);
        }
    }
}

void UpdateEndSequenceActors() {
    for (const auto& slot : actorTable.slots) {
        Actor* actor = slot.get();
        if (actor == nullptr) {
            continue;
        }
        if (IsKind(actor, "player") && actor->model) {
            AnimatePlayerKindEndSequence(actor);
        } else if (StampingFoot(actor)) {
            StampFoot(actor, true);
        }
    }
}

// ---- the ambient emitters ------------------------------------------------------------------

namespace {

// x and z are drawn in the box of +-half round the axis; only the emitter's height counts.
void EmitAround(EffectKind kind, float y, int half) {
    Vec3 at;
    at.x = static_cast<float>(half - NextRandom() % (2 * half));
    at.y = y;
    at.z = static_cast<float>(half - NextRandom() % (2 * half));
    SpawnEffect(kind, at);
}

}  // namespace

void RunAmbientEmitters() {
    for (int i = 0; i < levelLocation.entityCount; ++i) {
        const LocationEntity& e = *levelLocation.entities[i];
        if (strcasecmp(e.name, "particle_dirt") == 0) {
            if (NextRandom() % 50 < kDirtChance) {
                EmitAround(EFFECT_DUST, e.position.y, 200);
            }
        } else if (strcasecmp(e.name, "particle_sparkles") == 0) {
            if (NextRandom() % 100 < kSparklesChance) {
                EmitAround(EFFECT_FALLING_STAR, e.position.y, 150);
            }
        }
    }
}
