// SPDX-License-Identifier: GPL-3.0-or-later
// Enemies: the route look-up and the route following. The route of an enemy named N is the
// run of location entities N_route00, N_route01, ... up to the first missing number; the
// enemy walks it point to point, each axis on its own, and heads back to point 00 after the
// last, so every route is a closed loop. Only the route points' positions count.
#include "game/PlaySteps.h"

#include "game/Actor.h"
#include "game/GameState.h"
#include "game/PlayRules.h"
#include "world/Location.h"

#include <cstdio>

namespace {

constexpr float kStep = 1.9f;          // per axis per tick
constexpr float kArrival = 5.0f;       // a point is reached within this distance
constexpr float kAnimationRate = 0.3f;

float StepTowards(float from, float to) {
    if (to < from) {
        return from - kStep;
    }
    if (to > from) {
        return from + kStep;
    }
    return from;
}

void AimAtNextPoint(const Location& level, Actor* enemy) {
    ++enemy->step;
    if (!RouteLookup(level, enemy->name, enemy->step, &enemy->target)) {
        enemy->step = 0;
        RouteLookup(level, enemy->name, 0, &enemy->target);
    }
}

// One tick along the route: a step towards the point aimed at, or, once within 5 of it, a
// snap onto it and the next point as the aim (the box then stays until the next step).
void FollowRoute(GameState& g, int slot, Actor* enemy) {
    const Location& level = *g.level;
    if (enemy->target < 0 || enemy->target >= level.entityCount) {
        return;
    }
    const Vec3 t = level.entities[enemy->target]->position;
    Vec3& p = enemy->position;
    if (Distance(&p, &t) < kArrival) {
        p = t;
        AimAtNextPoint(level, enemy);
        return;
    }
    p = {StepTowards(p.x, t.x), StepTowards(p.y, t.y), StepTowards(p.z, t.z)};
    // Facing: 0 heading +z, 180 heading -z, 90 for any heading along x.
    float angles[2] = {};
    AnglesTowards(&p, &t, angles);
    enemy->rotation.y = 90.0f + angles[0];
    MoveActorBox(g, slot, p);
}

// The animation loops over every key frame the model has.
void AnimateEnemy(Actor* enemy) {
    enemy->animTime += kAnimationRate;
    if (enemy->model->Frame(static_cast<uint32_t>(enemy->animTime)) == nullptr) {
        enemy->animTime = 0.0f;
    }
    ShowAnimationFrame(enemy);
}

}  // namespace

bool RouteLookup(const Location& location, const char* name, int n, int* index) {
    char pointName[kLocationNameBytes];
    const int length = std::snprintf(pointName, sizeof pointName, "%s_route%02i", name, n);
    if (length < 0 || length >= static_cast<int>(sizeof pointName)) {
        return false;  // longer than any entity name can be
    }
    const int found = location.FindEntity(pointName);
    if (found < 0) {
        return false;
    }
    *index = found;
    return true;
}

void UpdateEnemy(GameState& g, int slot, Actor* enemy) {
    if (enemy->hasRoute != 0) {
        FollowRoute(g, slot, enemy);
    }
    AnimateEnemy(enemy);
}
