// SPDX-License-Identifier: GPL-3.0-or-later
// The player's share of the play tick: input, motion, the solid-object collisions, the follow
// camera, the player-kind animation and the landing prediction of the jump assist.
//
// Conventions: the yaw is rotation.y in degrees, its direction (sin, 0, cos). velocity.x and
// .z are added to the position each tick; velocity.y is a downward speed (the position's y
// falls by it, then gravity adds 0.2). There is no acceleration or friction: on the ground the
// horizontal speed lasts only while a key is held, and the player cannot steer in the air.
//
// Sections: constants; input and motion; solid-object collisions; landing prediction; camera;
// player-kind animation.
#include "game/PlaySteps.h"

#include "base/Stick.h"
#include "game/Actor.h"
#include "game/Effects.h"
#include "game/GameFlow.h"
#include "game/GameSound.h"
#include "game/GameState.h"
#include "game/PlayRules.h"
#include "game/Random.h"
#include "world/CollisionSet.h"
#include "world/Location.h"

#include <cmath>
#include <cstring>
#include <strings.h>

const char* const kOneWayPlatformTexture = "textures\\01\\platform.tga";
const char* const kConveyorTexture = "textures\\01\\conveyer.tga";

// ---- constants -----------------------------------------------------------------------------

namespace {

constexpr float kRunSpeed = 2.25f;
constexpr float kBackSpeed = 1.0f;
constexpr float kTurnRate = 4.5f;
constexpr float kGravity = 0.2f;
constexpr float kJumpSpeed = -4.75f;       // downward speed at take-off (rising)
constexpr float kJumpLift = 0.1f;
constexpr float kRestOnObject = 0.1f;      // downward speed after landing on a solid object
constexpr float kLandingLimit = 80.0f;     // lands only on a drop below this
constexpr float kDeadlyFall = 90.0f;       // a floor touched after a longer drop kills
constexpr float kConveyorYaw = 180.0f;
constexpr float kConveyorSpeed = -2.0f;    // along z
constexpr float kFlameSpeed = -3.0f;       // flames while rising faster than this
constexpr float kFlameBehind = -10.0f;
constexpr float kFlameSide = 3.0f;
constexpr float kAssistSpread = 30.0f;     // the jump assist tries yaw - 30 ... yaw + 25
constexpr float kAssistStep = 5.0f;
constexpr int kAssistTries = 12;
constexpr int kPredictionSteps = 1000;

// Where the camera stands while a level has no player.
constexpr Vec3 kNoPlayerCamera{5.6f, 206.2f, 1080.9f};
constexpr float kCameraAxisRadius = 30.0f;  // within it the camera looks from the front
constexpr float kCameraCircle = 505.0f;
constexpr float kCameraRise = 75.0f;
constexpr float kCameraLookDrop = 35.0f;
constexpr float kCameraFieldOfView = 30.0f;
constexpr Vec3 kFrontCameraOffset{0.0f, 50.0f, 500.0f};

// Footsteps fall on these animation times of the run loop (the feet touching down).
constexpr float kStepWindows[2][2] = {{16.0f, 16.5f}, {22.0f, 22.5f}};

// The keys of the tick as the rules read them: the input's flags, less those a rule took in
// this tick (a jump takes Space) and with the run key the stick holds (see ReadStick).
struct Keys {
    const TickInput& input;
    const GameState& g;
    bool runHeld;

    bool Held(uint8_t key) const {
        if (key == TICK_KEY_UP) {
            return runHeld;
        }
        return (input.held & key) != 0 && (g.taken & key) == 0;
    }
};

// The keys move the player only in play, before the finish is touched.
bool ControlsActive(const GameState& g) {
    return g.levelComplete == 0 && g.Player() != nullptr;
}

bool IsOneWay(const LocationObject& object) {
    return std::strcmp(object.textureName, kOneWayPlatformTexture) == 0;
}

bool IsConveyor(const LocationObject& object) {
    return std::strcmp(object.textureName, kConveyorTexture) == 0;
}

// The frame-0 bounds of a solid location object, or null for objects that do not collide.
const Mesh* SolidBounds(const LocationObject& object) {
    if ((object.model.flags & MF_SOLID) == 0) {
        return nullptr;
    }
    return object.model.Frame(0);
}

// ---- input and motion ----------------------------------------------------------------------

// The stick's direction as an angle (forward 0, right 90, back 180, left 270); false in the
// dead zone.
bool StickAngle(uint32_t rawX, uint32_t rawY, float* angle) {
    const StickDirection d = ReadStickDirection(rawX, rawY);
    if (d.x == 0.0f && d.y == 0.0f) {
        return false;
    }
    *angle = d.angle;
    return true;
}

// The stick steers relative to the camera and holds the run key while it is pushed; the run
// key it held is released on the next tick (even when the key itself is down then). A pad that
// has gone releases it too, or the player would run on.
void ReadStick(GameState& g, const TickInput& input, Keys* keys) {
    if (g.stickSteering != 0) {
        g.stickSteering = 0;
        keys->runHeld = false;
    }
    Actor* player = g.Player();
    float angle = 0.0f;
    if (input.hasStick == 0 || player == nullptr || !StickAngle(input.stickX, input.stickY, &angle)) {
        return;
    }
    if (g.onGround != 0 && g.onConveyor == 0) {
        player->rotation.y = g.camera.rotation.y - angle;
    }
    g.stickSteering = 1;
    keys->runHeld = true;
}

void SetGroundSpeed(Actor* player, float speed) {
    player->velocity.x = 0.0f;
    player->velocity.z = 0.0f;
    PointAtAngles(&player->velocity, &player->velocity, player->rotation.y, 0.0f, speed);
}

void RunOrStepBack(GameState& g, const Keys& keys) {
    if (!ControlsActive(g) || g.onGround == 0) {
        return;
    }
    Actor* player = g.Player();
    if (keys.Held(TICK_KEY_UP) && g.onConveyor == 0) {
        player->animState = 1;
        SetGroundSpeed(player, kRunSpeed);
    } else if (keys.Held(TICK_KEY_DOWN)) {
        player->animState = 1;
        SetGroundSpeed(player, -kBackSpeed);
    }
}

// The landing prediction over the solids gathered last (defined with the prediction below).
void GatherSolids(const Location& level);
Vec3 PredictAmongSolids(GameState& g, const Vec3& p, float yaw);

// A running jump whose straight landing is a deadly drop turns to the first yaw of
// yaw - 30, yaw - 25, ..., yaw + 25 that lands less than 80 below; else it goes straight.
void JumpAssist(GameState& g, const Keys& keys) {
    Actor* player = g.Player();
    const bool running = g.onConveyor == 0 && keys.Held(TICK_KEY_UP) &&
                         (player->velocity.x != 0.0f || player->velocity.z != 0.0f);
    if (!running) {
        return;
    }
    GatherSolids(*g.level);
    const auto drop = [player](const Vec3& landing) { return player->position.y - landing.y; };
    if (drop(PredictAmongSolids(g, player->position, player->rotation.y)) <= kLandingLimit) {
        return;
    }
    for (int k = 0; k < kAssistTries; ++k) {
        const float a = player->rotation.y - kAssistSpread + kAssistStep * static_cast<float>(k);
        if (drop(PredictAmongSolids(g, player->position, a)) < kLandingLimit) {
            player->rotation.y = a;
            player->velocity.x = 0.0f;
            player->velocity.z = 0.0f;
            PointAtAngles(&player->velocity, &player->velocity, a, 0.0f, kRunSpeed);
            return;
        }
    }
}

void Jump(GameState& g, const Keys& keys) {
    if (!ControlsActive(g) || !keys.Held(TICK_KEY_JUMP) || g.onGround == 0) {
        return;
    }
    JumpAssist(g, keys);
    Actor* player = g.Player();
    PlaySampleAt(g, SAMPLE_JUMP, player->position);
    g.taken |= TICK_KEY_JUMP;
    player->animTime = 23.0f;
    player->velocity.y = kJumpSpeed;
    player->position.y += kJumpLift;
    player->animState = 2;
    g.onGround = 0;
}

// Two flames 10 behind the player, 3 to either side, while it rises fast.
void JumpFlames(GameState& g) {
    const Actor* player = g.Player();
    if (player == nullptr || player->velocity.y >= kFlameSpeed) {
        return;
    }
    const float yaw = player->rotation.y;
    Vec3 at;
    PointAtAngles(&player->position, &at, yaw, 0.0f, kFlameBehind);
    PointAtAngles(&at, &at, yaw + 90.0f, 0.0f, -kFlameSide);
    SpawnEffect(g, EFFECT_JUMP_FLAME, at);
    PointAtAngles(&at, &at, yaw + 90.0f, 0.0f, 2.0f * kFlameSide);
    SpawnEffect(g, EFFECT_JUMP_FLAME, at);
}

void Footsteps(GameState& g) {
    const Actor* player = g.Player();
    if (player == nullptr) {
        return;
    }
    const float t = player->animTime;
    for (const auto& window : kStepWindows) {
        if (t >= window[0] && t <= window[1]) {
            const int sample = SAMPLE_RUN_FIRST + NextRandom(&g.random) % 4;
            PlaySampleAt(g, sample, player->position);
            return;
        }
    }
}

void Turn(GameState& g, const Keys& keys) {
    if (!ControlsActive(g) || g.onGround == 0 || g.onConveyor != 0) {
        return;
    }
    Actor* player = g.Player();
    if (keys.Held(TICK_KEY_LEFT)) {
        player->rotation.y += kTurnRate;
    }
    if (keys.Held(TICK_KEY_RIGHT)) {
        player->rotation.y -= kTurnRate;
    }
}

void Integrate(GameState& g) {
    Actor* player = g.Player();
    if (player == nullptr) {
        return;
    }
    Vec3& p = player->position;
    Vec3& v = player->velocity;
    p.y -= v.y;
    v.y += kGravity;
    p.x += v.x;
    p.z += v.z;
    // On the ground the step lasts one tick; in the air the take-off speed is kept.
    if (g.onGround != 0) {
        v.x = 0.0f;
        v.z = 0.0f;
    }
    MoveActorBox(g, static_cast<int>(g.playerSlot), p);
}

}  // namespace

void PlayerInputAndMotion(GameState& g, const TickInput& input) {
    Actor* player = g.Player();
    if (player != nullptr && player->animState == 1) {
        player->animState = 0;
    }
    Keys keys{input, g, (input.held & TICK_KEY_UP) != 0};
    ReadStick(g, input, &keys);
    RunOrStepBack(g, keys);
    Jump(g, keys);
    JumpFlames(g);
    Footsteps(g);
    Turn(g, keys);
    Integrate(g);
    g.onGround = 0;
    g.onConveyor = 0;
}

// ---- solid-object collisions ---------------------------------------------------------------

namespace {

void LandOnObject(GameState& g, Actor* player, const LocationObject& object, float pushY) {
    g.onGround = 1;
    player->position.y += pushY;
    player->velocity.y = kRestOnObject;
    if (player->animState == 2) {
        player->animState = 0;
    }
    if (IsConveyor(object)) {
        g.onConveyor = 1;
        player->rotation.y = kConveyorYaw;
        player->velocity.z = kConveyorSpeed;
        player->velocity.x = 0.0f;
    }
}

// One hit of the player against a solid object; true when it ended the tick.
bool RespondToObject(GameState& g, Actor* player, const LocationObject& object, const CollisionHit& hit) {
    const bool oneWay = IsOneWay(object);
    const uint8_t f = hit.face;
    if ((f == FACE_MIN_X || f == FACE_MAX_X) && !oneWay) {
        player->position.x += hit.push.x;
    } else if ((f == FACE_MIN_Z || f == FACE_MAX_Z) && !oneWay) {
        player->position.z += hit.push.z;
    } else if (f == FACE_TOP) {
        if (player->velocity.y < 0.0f && !oneWay) {
            player->velocity.y = 0.0f;
            player->position.y += hit.push.y;
        }
    } else if (f == FACE_BOTTOM) {
        const float drop = g.lastGround.y - player->position.y;
        if (player->velocity.y > 0.0f && drop < kLandingLimit) {
            LandOnObject(g, player, object, hit.push.y);
        } else if (drop > kDeadlyFall) {
            LoseLife(g, LIFE_LOST_FALL);
            return true;
        }
    }
    return false;
}

}  // namespace

bool PlayerSolidCollisions(GameState& g) {
    const int slot = static_cast<int>(g.playerSlot);
    const Location& level = *g.level;
    for (int i = 0; i < level.objectCount && g.Player() != nullptr; ++i) {
        const LocationObject& object = *level.objects[i];
        const Mesh* bounds = SolidBounds(object);
        if (bounds == nullptr || !g.collision.TestBox(slot, &bounds->boundsMin, &bounds->boundsMax, nullptr)) {
            continue;
        }
        if (strcasecmp(object.name, "finish") == 0) {
            CompleteLevel(g);
            return true;
        }
        if (RespondToObject(g, g.Player(), object, g.collision.lastHit)) {
            return true;
        }
    }
    return false;
}

// ---- landing prediction --------------------------------------------------------------------
//
// The simulated jump tests the player's box against the solid objects at every step, as the
// play tick would. Two things keep it cheap without changing its answer:
// - Once the falling box is below every solid object it can meet nothing more: the search
//   ends there with the answer of the full 1000 steps (no landing).
// - While ceilings cannot stop the simulated rise (the real player is not rising, as at every
//   take-off), the height at each step does not depend on the objects, and the horizontal
//   speed only ever drops to 0 on an axis. The flight's whole path then lies in one box, worked
//   out beforehand with the same arithmetic, and an object outside it is never met: only the
//   objects that box overlaps are tested at each step.
// On a hit the collision set's own test decides, so faces, pushes and its last hit are as
// without the shortcuts.

namespace {

// The solid objects as the prediction meets them, in the location's order.
struct SolidBox {
    Vec3 lo;
    Vec3 hi;
    bool oneWay;
};

// The level's solid boxes, gathered once for all the predictions of one jump. Scratch space of
// the thread that ticks, so simulations on several threads never share it.
thread_local SolidBox solidBoxes[kMaxLocationObjects];
thread_local int solidCount = 0;
thread_local float lowestSolid = 0.0f;                 // the lowest bottom among them
thread_local int candidates[kMaxLocationObjects];     // indices into solidBoxes, in order

void GatherSolids(const Location& level) {
    solidCount = 0;
    lowestSolid = INFINITY;
    for (int i = 0; i < level.objectCount; ++i) {
        const LocationObject& object = *level.objects[i];
        const Mesh* bounds = SolidBounds(object);
        if (bounds == nullptr) {
            continue;
        }
        solidBoxes[solidCount++] = {bounds->boundsMin, bounds->boundsMax, IsOneWay(object)};
        lowestSolid = std::fmin(lowestSolid, bounds->boundsMin.y);
    }
}

// Only box 0 of the body can touch anything: the overlap test of box 0 then tells exactly
// which objects the collision set would report.
bool OnlyFirstBox(const CollisionBody& body) {
    for (int b = 1; b < kBodyBoxes; ++b) {
        if (body.boxes[b].active != 0) {
            return false;
        }
    }
    return true;
}

bool Overlaps(const Vec3& tLo, const Vec3& tHi, const Vec3& oLo, const Vec3& oHi) {
    return tLo.x <= oHi.x && tHi.x >= oLo.x && tLo.y <= oHi.y && tHi.y >= oLo.y &&
           tLo.z <= oHi.z && tHi.z >= oLo.z;
}

// The simulated jump's state.
struct Flight {
    Vec3 s;   // position
    Vec3 h;   // horizontal speed
    float w;  // downward speed
};

void Advance(Flight* f) {
    f->s.y -= f->w;
    f->w += kGravity;
    f->s.x += f->h.x;
    f->s.z += f->h.z;
}

// The box at the flight's position, added up as the collision set adds it.
void BoxAt(const Vec3& s, const CollisionBox& box, Vec3* lo, Vec3* hi) {
    *lo = {s.x + box.minimumOffset.x, s.y + box.minimumOffset.y, s.z + box.minimumOffset.z};
    *hi = {s.x + box.maximumOffset.x, s.y + box.maximumOffset.y, s.z + box.maximumOffset.z};
}

// Falling, and below every object: nothing can be met from here on.
bool BelowEverything(const Flight& f, const Vec3& hi, float lowest) {
    return f.w > 0.0f && hi.y < lowest;
}

// The box round every position the box can take before it is below everything, flying
// undisturbed (a side hit only stops an axis, so it stays inside).
void FlightBounds(Flight f, const CollisionBox& box, float lowest, Vec3* lo, Vec3* hi) {
    Vec3 sMin{INFINITY, INFINITY, INFINITY};
    Vec3 sMax{-INFINITY, -INFINITY, -INFINITY};
    for (int step = 0; step < kPredictionSteps; ++step) {
        Advance(&f);
        sMin = {std::fmin(sMin.x, f.s.x), std::fmin(sMin.y, f.s.y), std::fmin(sMin.z, f.s.z)};
        sMax = {std::fmax(sMax.x, f.s.x), std::fmax(sMax.y, f.s.y), std::fmax(sMax.z, f.s.z)};
        Vec3 unusedLo;
        Vec3 boxHi;
        BoxAt(f.s, box, &unusedLo, &boxHi);
        if (BelowEverything(f, boxHi, lowest)) {
            break;
        }
    }
    Vec3 unused;
    BoxAt(sMin, box, lo, &unused);
    BoxAt(sMax, box, &unused, hi);
}

// The objects the flight can meet, in order; all of them when the path is not known ahead.
int PickCandidates(const Flight& start, const CollisionBox& box, bool knownPath) {
    Vec3 lo{-INFINITY, -INFINITY, -INFINITY};
    Vec3 hi{INFINITY, INFINITY, INFINITY};
    if (knownPath) {
        FlightBounds(start, box, lowestSolid, &lo, &hi);
    }
    int count = 0;
    for (int k = 0; k < solidCount; ++k) {
        if (Overlaps(lo, hi, solidBoxes[k].lo, solidBoxes[k].hi)) {
            candidates[count++] = k;
        }
    }
    return count;
}

// One object met in flight; true when it is the landing.
bool MeetInFlight(const GameState& g, const Actor* player, Flight* f, const SolidBox& o,
                  const CollisionHit& hit) {
    const uint8_t face = hit.face;
    if ((face == FACE_MIN_X || face == FACE_MAX_X) && !o.oneWay) {
        f->h.x = 0.0f;
    } else if ((face == FACE_MIN_Z || face == FACE_MAX_Z) && !o.oneWay) {
        f->h.z = 0.0f;
    } else if (face == FACE_TOP) {
        if (player->velocity.y < 0.0f && !o.oneWay) {
            f->w = 0.0f;
        }
    } else if (face == FACE_BOTTOM) {
        return player->velocity.y > 0.0f && g.lastGround.y - player->position.y < kLandingLimit;
    }
    return false;
}

// The landing condition reads the real player's speed and height, not the simulated ones: at
// take-off the player rests at its last ground, so the first floor met from above is the
// landing, and ceilings do not stop the simulated rise.
Vec3 PredictAmongSolids(GameState& g, const Vec3& p, float yaw) {
    const int slot = static_cast<int>(g.playerSlot);
    CollisionBody* body = g.collision.Body(slot);
    g.onGround = 0;
    g.onConveyor = 0;
    const Actor* player = g.Player();
    if (body == nullptr || player == nullptr) {
        return p;
    }
    CollisionBox& box = body->boxes[0];
    const Vec3 saved = box.position;
    const bool oneBox = OnlyFirstBox(*body);
    Flight f{p, {}, kJumpSpeed};
    f.s.y += kJumpLift;
    PointAtAngles(&f.h, &f.h, yaw, 0.0f, kRunSpeed);
    const bool knownPath = oneBox && player->velocity.y >= 0.0f;
    const int count = PickCandidates(f, box, knownPath);
    for (int step = 0; step < kPredictionSteps; ++step) {
        Advance(&f);
        Vec3 lo;
        Vec3 hi;
        BoxAt(f.s, box, &lo, &hi);
        if (oneBox && BelowEverything(f, hi, lowestSolid)) {
            break;
        }
        for (int c = 0; c < count; ++c) {
            const SolidBox& o = solidBoxes[candidates[c]];
            if (oneBox && !Overlaps(lo, hi, o.lo, o.hi)) {
                continue;
            }
            box.position = f.s;
            if (g.collision.TestBox(slot, &o.lo, &o.hi, nullptr) &&
                MeetInFlight(g, player, &f, o, g.collision.lastHit)) {
                box.position = saved;
                return f.s;
            }
        }
    }
    box.position = saved;
    return p;
}

}  // namespace

Vec3 PredictLanding(GameState& g, const Vec3& p, float yaw) {
    GatherSolids(*g.level);
    return PredictAmongSolids(g, p, yaw);
}

// ---- camera --------------------------------------------------------------------------------

// Outside 30 of the axis the camera stands on a circle of 505 round it, behind the player as
// seen from the axis, looking at the axis below the player; within 30 it looks from the front.
void PlaceFollowCamera(GameState& g) {
    const Actor* player = g.Player();
    Camera& camera = g.camera;
    ++g.cameraMoves;
    if (player == nullptr) {
        camera.position = kNoPlayerCamera;
        return;
    }
    const Vec3& p = player->position;
    if (std::sqrt(p.x * p.x + p.z * p.z) > kCameraAxisRadius) {
        Vec3 d{p.x, 0.0f, p.z};
        PointAtAngles(&d, &d, player->rotation.y, 0.0f, 1.0f);
        if (d.z == 0.0f) {
            d.z = 0.1f;
        }
        Normalize(&d);
        camera.position = {kCameraCircle * d.x, p.y + kCameraRise, kCameraCircle * d.z};
        camera.LookAt(0.0f, p.y - kCameraLookDrop, 0.0f);
        g.fieldOfView = kCameraFieldOfView;
    } else {
        camera.position = {kFrontCameraOffset.x, p.y + kFrontCameraOffset.y,
                           kFrontCameraOffset.z};
        camera.LookAt(p.x, p.y, p.z);
    }
}

// ---- player-kind animation -----------------------------------------------------------------

namespace {

constexpr float kAnimationRates[3] = {0.15f, 0.45f, 0.35f};  // idle, running, jumping
constexpr float kRunLoopFirst = 12.0f;
constexpr float kRunLoopEnd = 23.0f;
constexpr float kIdleLoopEnd = 12.0f;
constexpr float kJumpFirst = 23.0f;
constexpr float kJumpHeld = 30.0f;       // the airborne frame, held
constexpr float kJumpEnd = 32.0f;        // after the landing frames 30 and 31
constexpr float kEndSequenceRate = 0.48f;
constexpr float kEndSequenceLoopEnd = 9.0f;

void KeepInLoop(float* t, float first, float end) {
    if (*t < first || *t >= end) {
        *t = first;
    }
}

}  // namespace

float ShowAnimationFrame(Actor* actor) {
    const int32_t f = static_cast<int32_t>(actor->animTime);
    if (f != actor->currentFrame) {
        actor->previousFrame = actor->currentFrame;
        actor->currentFrame = f;
    }
    return actor->animTime - static_cast<float>(actor->currentFrame);
}

void AnimatePlayerKind(const GameState& g, Actor* actor) {
    float& t = actor->animTime;
    if (actor->animState < 3) {
        t += kAnimationRates[actor->animState];
    }
    if (actor->animState == 0) {
        KeepInLoop(&t, 0.0f, kIdleLoopEnd);
    } else if (actor->animState == 1) {
        KeepInLoop(&t, kRunLoopFirst, kRunLoopEnd);
    } else if (actor->animState == 2) {
        if (t < kJumpFirst) {
            t = kJumpFirst;
        }
        if (g.onGround == 0 && t >= kJumpHeld) {
            t = kJumpHeld;
        } else if (g.onGround != 0 && t >= kJumpEnd) {
            actor->animState = 0;
            t = 0.0f;
        }
    }
    ShowAnimationFrame(actor);
}

void AnimatePlayerKindEndSequence(Actor* actor) {
    actor->animTime += kEndSequenceRate;
    KeepInLoop(&actor->animTime, 0.0f, kEndSequenceLoopEnd);
    ShowAnimationFrame(actor);
}
