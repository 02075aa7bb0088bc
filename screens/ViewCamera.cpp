// SPDX-License-Identifier: GPL-3.0-or-later
// The view's camera kept on the hero's side of every solid.
//
// Sections: the solids; the clear part of a line; placing the eye.
#include "screens/ViewCamera.h"

#include "game/Actor.h"
#include "game/GameState.h"
#include "world/CollisionSet.h"
#include "world/Location.h"
#include "world/Model.h"

#include <cmath>
#include <cstring>

ViewCamera viewCamera;

namespace {

constexpr float kTargetRise = 25.0f;     // a hero without a body: this far above its feet
constexpr float kNearestEye = 30.0f;     // the eye comes no nearer the hero than this
constexpr float kEaseOutStep = 6.0f;     // units per placement the eye moves back out
constexpr int kRaiseSteps = 8;           // a line blocked near the hero is turned up ...
constexpr float kRaiseStepDegrees = 10.0f;  // ... 10 degrees at a time
constexpr float kRaiseEaseDegrees = 5.0f;   // the line turns at most this much a placement

// ---- the solids ----------------------------------------------------------------------------

struct Box {
    Vec3 min;
    Vec3 max;
};

bool Holds(const Box& b, const Vec3& p) {
    return p.x > b.min.x && p.x < b.max.x && p.y > b.min.y && p.y < b.max.y && p.z > b.min.z &&
           p.z < b.max.z;
}

Box Grown(const Box& b, float margin) {
    return {{b.min.x - margin, b.min.y - margin, b.min.z - margin},
            {b.max.x + margin, b.max.y + margin, b.max.z + margin}};
}

// The actors whose bodies are part of the level's shape (they carry the hero and hide it as
// walls do); every other body (enemies, keys, spikes, the hero) never moves the eye.
bool ShapesTheLevel(const Actor* actor) {
    return actor != nullptr &&
           (std::strcmp(actor->kind, "platform") == 0 || std::strcmp(actor->kind, "collapse") == 0);
}

// Calls visit(box) for every solid of the state: the level's solid objects (their frame-0
// bounds, as the rules collide with them) and the active boxes of the bodies that shape it.
template <typename Visit>
void ForEachSolid(const GameState& g, Visit visit) {
    if (g.gameState == GAME_PLAY && g.level != nullptr) {
        const Location& level = *g.level;
        for (int i = 0; i < level.objectCount && i < kMaxLocationObjects; ++i) {
            const LocationObject* object = level.objects[i].get();
            if (object == nullptr || (object->model.flags & MF_SOLID) == 0) {
                continue;
            }
            const Mesh* frame = object->model.Frame(0);
            if (frame != nullptr) {
                visit(Box{frame->boundsMin, frame->boundsMax});
            }
        }
    }
    for (int slot = 0; slot < kCollisionSlots && slot < kMaxActors; ++slot) {
        const CollisionBody* body = g.collision.slots[slot].get();
        if (body == nullptr || !ShapesTheLevel(g.actors.slots[slot].get())) {
            continue;
        }
        for (const CollisionBox& b : body->boxes) {
            if (b.active != 0) {
                const Vec3& p = b.position;
                visit(Box{{p.x + b.minimumOffset.x, p.y + b.minimumOffset.y, p.z + b.minimumOffset.z},
                          {p.x + b.maximumOffset.x, p.y + b.maximumOffset.y, p.z + b.maximumOffset.z}});
            }
        }
    }
}

// ---- the clear part of a line ----------------------------------------------------------------

// Where the line from + t (to - from), t in [0, 1], first enters the box; 1 when it does not.
float Entry(const Box& b, const Vec3& from, const Vec3& to) {
    const float start[3] = {from.x, from.y, from.z};
    const float delta[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float low[3] = {b.min.x, b.min.y, b.min.z};
    const float high[3] = {b.max.x, b.max.y, b.max.z};
    float enter = 0.0f;
    float leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(delta[axis]) < 1e-6f) {
            if (start[axis] <= low[axis] || start[axis] >= high[axis]) {
                return 1.0f;
            }
            continue;
        }
        float t0 = (low[axis] - start[axis]) / delta[axis];
        float t1 = (high[axis] - start[axis]) / delta[axis];
        if (t0 > t1) {
            const float swap = t0;
            t0 = t1;
            t1 = swap;
        }
        enter = t0 > enter ? t0 : enter;
        leave = t1 < leave ? t1 : leave;
        if (enter >= leave) {
            return 1.0f;
        }
    }
    return enter;
}

}  // namespace

Vec3 ViewCameraTarget(const GameState& g) {
    const Actor* hero = g.Player();
    if (hero == nullptr) {
        return g.camera.position;
    }
    const CollisionBody* body =
        g.playerSlot < static_cast<uint32_t>(kCollisionSlots) ? g.collision.slots[g.playerSlot].get() : nullptr;
    if (body != nullptr && body->boxes[0].active != 0) {
        const CollisionBox& b = body->boxes[0];
        return {hero->position.x + (b.minimumOffset.x + b.maximumOffset.x) * 0.5f,
                hero->position.y + (b.minimumOffset.y + b.maximumOffset.y) * 0.5f,
                hero->position.z + (b.minimumOffset.z + b.maximumOffset.z) * 0.5f};
    }
    return {hero->position.x, hero->position.y + kTargetRise, hero->position.z};
}

float ClearFraction(const GameState& g, const Vec3& from, const Vec3& to, float margin) {
    float clear = 1.0f;
    ForEachSolid(g, [&](const Box& solid) {
        if (Holds(solid, from)) {
            return;
        }
        const Box grown = Grown(solid, margin);
        const float t = Entry(Holds(grown, from) ? solid : grown, from, to);
        clear = t < clear ? t : clear;
    });
    return clear;
}

// ---- placing the eye ---------------------------------------------------------------------------

namespace {

constexpr float kOutOfSolidStep = 2.0f;  // the last check walks the eye in by this much

bool InsideASolid(const GameState& g, const Vec3& p) {
    bool inside = false;
    ForEachSolid(g, [&](const Box& solid) { inside = inside || Holds(solid, p); });
    return inside;
}

// The last word on the eye: where it would still stand inside a solid (a solid the line's
// search had to pass over, such as one holding the hero itself), it comes in along its line to
// the hero until it is out, at most all the way.
Vec3 OutOfSolids(const GameState& g, const Vec3& target, Vec3 eye) {
    const float length = Distance(&target, &eye);
    if (length <= 0.0f) {
        return eye;
    }
    const Vec3 step{(target.x - eye.x) / length * kOutOfSolidStep, (target.y - eye.y) / length * kOutOfSolidStep,
                    (target.z - eye.z) / length * kOutOfSolidStep};
    for (float walked = 0.0f; walked < length && InsideASolid(g, eye); walked += kOutOfSolidStep) {
        eye = {eye.x + step.x, eye.y + step.y, eye.z + step.z};
    }
    return eye;
}

// An angle in degrees from `from` towards `to` the short way round, by the fraction f.
float BlendAngle(float from, float to, float f) {
    float d = std::fmod(to - from, 360.0f);
    d = d > 180.0f ? d - 360.0f : (d < -180.0f ? d + 360.0f : d);
    return from + d * f;
}

// The eye's line from the hero turned up by `degrees` of elevation (at most 85 above level).
Vec3 Raised(const Vec3& line, float degrees) {
    const float level = std::sqrt(line.x * line.x + line.z * line.z);
    const float length = std::sqrt(level * level + line.y * line.y);
    float elevation = std::atan2(line.y, level) + degrees * 0.017453292f;
    elevation = elevation < 1.4835f ? elevation : 1.4835f;
    const float across = level > 1e-4f ? length * std::cos(elevation) / level : 0.0f;
    return {line.x * across, length * std::sin(elevation), line.z * across};
}

}  // namespace

Camera ViewCamera::Place(const GameState& g) {
    Camera eye = g.camera;
    if (g.gameState != GAME_PLAY || g.Player() == nullptr) {
        distance = -1.0f;
        raise = 0.0f;
        return eye;
    }
    const Vec3 target = ViewCameraTarget(g);
    const float full = Distance(&target, &g.camera.position);
    if (!(full > kNearestEye)) {
        distance = full;
        return eye;
    }
    // The eye stops in front of the first solid on the line from the hero, a margin short.
    // A solid closer to the hero than the nearest the eye may come (the hero against a wall)
    // is looked over instead: the line is turned up in steps until it clears one.
    const Vec3 rulesLine{g.camera.position.x - target.x, g.camera.position.y - target.y,
                         g.camera.position.z - target.z};
    // The turn wanted is eased towards (and back down from) a few degrees a placement, so the
    // eye swings up over the wall rather than jumping; on the way the eye stays in front of
    // whatever the line it is on meets, so the hero is never hidden.
    const float rulesClear = ClearFraction(g, target, g.camera.position, kViewCameraMargin) * full;
    float wanted = 0.0f;
    float best = rulesClear;
    for (int step = 1; step <= kRaiseSteps && rulesClear < kNearestEye; ++step) {
        const float degrees = kRaiseStepDegrees * static_cast<float>(step);
        const Vec3 turned = Raised(rulesLine, degrees);
        const Vec3 end{target.x + turned.x, target.y + turned.y, target.z + turned.z};
        const float turnedClear = ClearFraction(g, target, end, kViewCameraMargin) * full;
        if (turnedClear > best) {
            best = turnedClear;
            wanted = degrees;
        }
    }
    if (distance < 0.0f) {
        raise = wanted;  // a first placement: nothing to ease from
    } else if (wanted > raise) {
        raise = wanted - raise > kRaiseEaseDegrees ? raise + kRaiseEaseDegrees : wanted;
    } else {
        raise = raise - wanted > kRaiseEaseDegrees ? raise - kRaiseEaseDegrees : wanted;
    }
    raised = raise > 0.0f ? 1 : 0;
    const Vec3 line = raised != 0 ? Raised(rulesLine, raise) : rulesLine;
    float clear = rulesClear;
    if (raised != 0) {
        const Vec3 end{target.x + line.x, target.y + line.y, target.z + line.z};
        clear = ClearFraction(g, target, end, kViewCameraMargin) * full;
    }
    float reach = clear;
    if (distance >= 0.0f && reach > distance + kEaseOutStep) {
        reach = distance + kEaseOutStep;  // back out gently once the way is clear
    }
    distance = reach;
    if (reach < full || raised != 0) {
        const float f = reach / full;
        eye.position = {target.x + line.x * f, target.y + line.y * f, target.z + line.z * f};
    }
    eye.position = OutOfSolids(g, target, eye.position);
    if (raised != 0) {
        // Looking at the hero, turned from the rules' own look as far as the line has turned
        // (all the way from one step on).
        Camera looking = eye;
        looking.LookAt(target.x, target.y, target.z);
        const float f = raise < kRaiseStepDegrees ? raise / kRaiseStepDegrees : 1.0f;
        eye.rotation.x = BlendAngle(eye.rotation.x, looking.rotation.x, f);
        eye.rotation.y = BlendAngle(eye.rotation.y, looking.rotation.y, f);
        eye.rotation.z = BlendAngle(eye.rotation.z, looking.rotation.z, f);
    }
    return eye;
}

void ViewCamera::Reset() {
    distance = -1.0f;
    raise = 0.0f;
}
