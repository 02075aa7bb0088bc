// SPDX-License-Identifier: GPL-3.0-or-later
// Keys, hazards, platforms, the exit door, the finish, the foot and the ambient emitters: what
// happens when the player touches the level's actors, and how those actors move on their own.
//
// Sections: shared helpers; actor contacts; level completion and the door; the actor pass
// (with the foot); the ambient emitters.
#include "game/PlaySteps.h"

#include "game/Actor.h"
#include "game/Effects.h"
#include "game/GameFlow.h"
#include "game/GameSound.h"
#include "game/GameState.h"
#include "game/PlayRules.h"
#include "game/Random.h"
#include "world/CollisionSet.h"
#include "world/Location.h"

#include <cstring>
#include <strings.h>

// ---- shared helpers ------------------------------------------------------------------------

void MoveActorBox(GameState& g, int slot, const Vec3& position) {
    CollisionBody* body = g.collision.Body(slot);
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
void StandOnActor(GameState& g, Actor* player, float pushY) {
    g.onGround = 1;
    player->velocity.y = kRestOnActor;
    if (player->animState == 2) {
        player->animState = 0;
    }
    player->position.y += pushY;
}

bool Falling(const Actor* player) {
    return player->velocity.y > 0.0f;
}

// ---- actor contacts ------------------------------------------------------------------------

// A platform is solid from the sides, sinks while stood on and is lifted by a jump from below.
void TouchPlatform(GameState& g, Actor* player, int slot, Actor* platform, const CollisionHit& hit) {
    player->position.x += hit.push.x;
    player->position.z += hit.push.z;
    if (hit.face == FACE_TOP && player->velocity.y < 0.0f) {
        platform->position.y -= hit.push.y;
        MoveActorBox(g, slot, platform->position);
    } else if (hit.face == FACE_BOTTOM && Falling(player)) {
        StandOnActor(g, player, hit.push.y);
        if (platform->position.y > kLowestSink) {
            platform->position.y -= kPlatformSink;
            MoveActorBox(g, slot, platform->position);
        }
    }
}

// A collapsing platform only carries: it sinks and crumbles while stood on and is gone once
// the crumble reaches 8.
void TouchCollapse(GameState& g, Actor* player, int slot, Actor* platform, const CollisionHit& hit) {
    if (hit.face != FACE_BOTTOM || !Falling(player)) {
        return;
    }
    StandOnActor(g, player, hit.push.y);
    if (platform->position.y <= kLowestSink) {
        return;
    }
    platform->position.y -= kCollapseSink;
    platform->animTime += kCrumbleRate;
    if (platform->animTime < kCrumbleEnd) {
        MoveActorBox(g, slot, platform->position);
        return;
    }
    g.collision.RemoveBody(slot);
    g.actors.Remove(slot);
}

// The closed door is a solid block; walking into a side stops the motion across it.
void TouchDoor(Actor* player, const CollisionHit& hit) {
    player->position.x += hit.push.x;
    player->position.y += hit.push.y;
    player->position.z += hit.push.z;
    if (hit.face == FACE_MIN_X || hit.face == FACE_MAX_X) {
        player->velocity.x = 0.0f;
    } else if (hit.face == FACE_MIN_Z || hit.face == FACE_MAX_Z) {
        player->velocity.z = 0.0f;
    }
}

int KeysLeft(const GameState& g) {
    int count = 0;
    for (const auto& slot : g.actors.slots) {
        if (slot && IsKind(slot.get(), "key")) {
            ++count;
        }
    }
    return count;
}

void CollectKey(GameState& g, const Actor* player, int slot) {
    PlaySampleAt(g, SAMPLE_COLLECT, player->position);
    g.collision.RemoveBody(slot);
    g.actors.Remove(slot);
    AwardScore(g, kKeyPoints);
    if (KeysLeft(g) == 0) {
        StartExitOpening(g);
    }
}

// One contact by the actor's kind; true when it cost a life (the tick ends).
bool TouchActor(GameState& g, Actor* player, int slot, Actor* actor, const CollisionHit& hit) {
    if (IsKind(actor, "platform")) {
        TouchPlatform(g, player, slot, actor, hit);
    } else if (IsKind(actor, "collapse")) {
        TouchCollapse(g, player, slot, actor, hit);
    } else if (IsKind(actor, "exit")) {
        TouchDoor(player, hit);
    } else if (IsKind(actor, "spikes")) {
        LoseLife(g, LIFE_LOST_SPIKES);
        return true;
    } else if (IsKind(actor, "enemy")) {
        LoseLife(g, LIFE_LOST_ENEMY);
        return true;
    } else if (IsKind(actor, "key")) {
        CollectKey(g, player, slot);
    }
    return false;
}

}  // namespace

// Every test uses the player's box where the motion put it, whatever the contacts before it
// pushed; slot order decides which of two contacts in one tick comes first.
bool ActorContacts(GameState& g) {
    Actor* player = g.Player();
    if (player == nullptr) {
        return false;
    }
    const int self = static_cast<int>(g.playerSlot);
    for (int i = 0; i < kCollisionSlots; ++i) {
        Actor* actor = g.actors.slots[i].get();
        if (i == self || actor == nullptr || g.collision.Body(i) == nullptr || !g.collision.TestBodies(self, i)) {
            continue;
        }
        if (TouchActor(g, player, i, actor, g.collision.lastHit)) {
            return true;
        }
    }
    return false;
}

// ---- level completion and the door ---------------------------------------------------------

void StartExitOpening(GameState& g) {
    for (const auto& slot : g.actors.slots) {
        if (slot && IsKind(slot.get(), "exit")) {
            slot->target = kDoorOpeningTicks;
        }
    }
}

void CompleteLevel(GameState& g) {
    StopMusic(g);
    g.fadeColour[0] = 0.0f;
    g.fadeColour[1] = 0.0f;
    g.fadeColour[2] = 1.0f;
    g.fadeAlpha = 0.4f;
    g.levelComplete = 1;
}

// ---- the actor pass ------------------------------------------------------------------------

namespace {

void RaiseDoor(GameState& g, int slot, Actor* door) {
    door->position.y += kDoorRise;
    --door->target;
    MoveActorBox(g, slot, door->position);
}

// The figure under the foot disappears.
void SquashProps(GameState& g) {
    for (int i = 0; i < kMaxActors; ++i) {
        std::unique_ptr<Actor>& slot = g.actors.slots[i];
        if (slot && strcasecmp(slot->name, "player_prop") == 0) {
            if (g.hasPlayer != 0 && g.playerSlot == static_cast<uint32_t>(i)) {
                g.hasPlayer = 0;
            }
            slot.reset();
        }
    }
}

// The foot comes down 6 per tick; near the ground it squashes the prop and throws gore, with
// a splat in the end sequence.
void StampFoot(GameState& g, Actor* foot, bool withSound) {
    --foot->step;
    foot->position.y -= kFootDescent;
    if (foot->step == kFootSquashStep) {
        SquashProps(g);
    }
    if (foot->step < kFootGoreSteps && NextRandom(&g.random) % 100 < kFootGoreChance) {
        if (withSound) {
            PlaySamplePlain(g, SAMPLE_SPLAT, kSplatSource);
        }
        SpawnGoreBurst(g, foot->position);
    }
}

bool StampingFoot(const Actor* actor) {
    return IsKind(actor, "foot") && actor->model && actor->step != 0;
}

// One actor of the play tick's pass, by kind.
void UpdateActor(GameState& g, int slot, Actor* actor) {
    if (IsKind(actor, "player") && actor->model) {
        AnimatePlayerKind(g, actor);
    } else if (StampingFoot(actor)) {
        StampFoot(g, actor, false);
    } else if (IsKind(actor, "enemy") && actor->model) {
        UpdateEnemy(g, slot, actor);
    } else if (IsKind(actor, "collapse") && actor->model && actor->animTime > 0.0f) {
        ShowAnimationFrame(actor);
    } else if (IsKind(actor, "exit") && actor->target != 0) {
        RaiseDoor(g, slot, actor);
    }
}

}  // namespace

void UpdateActors(GameState& g) {
    for (int slot = 0; slot < kMaxActors; ++slot) {
        Actor* actor = g.actors.slots[slot].get();
        if (actor != nullptr) {
            UpdateActor(g, slot, actor);
        }
    }
}

void UpdateEndSequenceActors(GameState& g) {
    for (const auto& slot : g.actors.slots) {
        Actor* actor = slot.get();
        if (actor == nullptr) {
            continue;
        }
        if (IsKind(actor, "player") && actor->model) {
            AnimatePlayerKindEndSequence(actor);
        } else if (StampingFoot(actor)) {
            StampFoot(g, actor, true);
        }
    }
}

// ---- the ambient emitters ------------------------------------------------------------------

namespace {

// x and z are drawn in the box of +-half round the axis; only the emitter's height counts.
void EmitAround(GameState& g, EffectKind kind, float y, int half) {
    Vec3 at;
    at.x = static_cast<float>(half - NextRandom(&g.random) % (2 * half));
    at.y = y;
    at.z = static_cast<float>(half - NextRandom(&g.random) % (2 * half));
    SpawnEffect(g, kind, at);
}

}  // namespace

void RunAmbientEmitters(GameState& g) {
    const Location& level = *g.level;
    for (int i = 0; i < level.entityCount; ++i) {
        const LocationEntity& e = *level.entities[i];
        if (strcasecmp(e.name, "particle_dirt") == 0) {
            if (NextRandom(&g.random) % 50 < kDirtChance) {
                EmitAround(g, EFFECT_DUST, e.position.y, 200);
            }
        } else if (strcasecmp(e.name, "particle_sparkles") == 0) {
            if (NextRandom(&g.random) % 100 < kSparklesChance) {
                EmitAround(g, EFFECT_FALLING_STAR, e.position.y, 150);
            }
        }
    }
}
