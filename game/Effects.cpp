// SPDX-License-Identifier: GPL-3.0-or-later
// The effect table and the spawn that turns one row into a particle.
//
// Random draws of one spawn, in this order: roll (mod 360); the sizes (start width, start
// height, end width, end height, each its own draw, or one draw shared by all four); the
// frame; the direction of the motion; the share of the age rate (mod 100, hundredths). A
// part with nothing random draws nothing.
#include "game/Effects.h"

#include "game/GameState.h"
#include "game/ParticleSystem.h"
#include "game/Random.h"

namespace {

// How an effect's velocity is made from the row's base velocity.
enum EffectMotion : uint8_t {
    MOTION_FIXED = 0,   // the base velocity alone
    MOTION_STAR,        // 1.5 along yaw 15 - (mod 30) and pitch 100 - (mod 20): mostly down
    MOTION_SPLASH,      // the base plus 0.8 along a random yaw, level
};

struct EffectRecipe {
    const char* texture;
    EffectMotion motion;
    Vec3 velocity;
    Vec3 acceleration;
    float startSize;         // width and height at birth, before the random part
    float endSize;           // ... at death
    int sizeRandom;          // each size + (random mod this); 0 = none
    bool sizeShared;         // one random part for all four sizes
    float startAlpha;
    float endAlpha;
    uint8_t frameCount;
    uint8_t firstFrame;
    uint8_t endFrame;
    uint8_t restartFrame;
    float frame;
    int frameRandom;         // frame + (random mod this); 0 = none
    float frameSpeed;
    float ageRate;
    float ageShare;          // ageRate + ageShare * (random mod 100) / 100
    float colour[3];         // start and end colour alike
    uint8_t behaviour;
};

constexpr float kStarSpeed = 1.5f;
constexpr float kSplashSpeed = 0.8f;

const EffectRecipe effectRecipes[kEffectKinds] = {
    // Jump flame: strip cells 0 to 13, then cell 14 held.
    {"particle_fire.tga", MOTION_FIXED, {0, 0, 0}, {0, -0.02f, 0}, 8, 4, 4, false,
     1.0f, 0.0f, 16, 0, 15, 14, 0, 0, 2.2f, 0.005f, 0.2f, {1, 1, 1}, PARTICLE_PLAIN},
    // Dust: the still cell 14 of the fire strip, large and faint.
    {"particle_fire.tga", MOTION_FIXED, {0, -1.5f, 0}, {0, 0.001f, 0}, 124, 196, 10, true,
     0.5f, 0.0f, 16, 14, 15, 14, 14, 0, 0.0f, 0.0015f, 0.002f, {1, 1, 1}, PARTICLE_PLAIN},
    // Falling star: drifts and dies outside the level's box.
    {"particle_star.tga", MOTION_STAR, {0, 0, 0}, {0, 0, 0}, 4, 2, 0, false,
     1.0f, 0.0f, 1, 0, 0, 0, 0, 0, 0.0f, 0.003f, 0.0f, {1, 1, 1}, PARTICLE_DRIFTING_STAR},
    // Gib: one of four pictures.
    {"particle_gibs.tga", MOTION_SPLASH, {0, 0.8f, 0}, {0, -0.02f, 0}, 8, 8, 24, false,
     1.0f, 0.0f, 4, 0, 4, 0, 0, 4, 0.0f, 0.005f, 0.02f, {1, 1, 1}, PARTICLE_PLAIN},
    // Blood.
    {"particle_blood.tga", MOTION_SPLASH, {0, -0.8f, 0}, {0, -0.02f, 0}, 8, 18, 24, false,
     1.0f, 0.0f, 1, 0, 1, 0, 0, 0, 0.0f, 0.005f, 0.02f, {1, 1, 1}, PARTICLE_PLAIN},
    // Smoke, dark red.
    {"particle_smoke.tga", MOTION_SPLASH, {0, -0.2f, 0}, {0, -0.04f, 0}, 28, 18, 24, false,
     0.6f, 0.0f, 1, 0, 1, 0, 0, 0, 0.0f, 0.005f, 0.02f, {0.8f, 0, 0}, PARTICLE_PLAIN},
};

float RandomBelow(uint32_t* random, int n) {
    return n > 0 ? static_cast<float>(NextRandom(random) % n) : 0.0f;
}

void DrawSizes(uint32_t* random, const EffectRecipe& r, ParticleSpawn* s) {
    if (r.sizeShared) {
        const float k = RandomBelow(random, r.sizeRandom);
        s->startWidth = r.startSize + k;
        s->startHeight = r.startSize + k;
        s->endWidth = r.endSize + k;
        s->endHeight = r.endSize + k;
        return;
    }
    s->startWidth = r.startSize + RandomBelow(random, r.sizeRandom);
    s->startHeight = r.startSize + RandomBelow(random, r.sizeRandom);
    s->endWidth = r.endSize + RandomBelow(random, r.sizeRandom);
    s->endHeight = r.endSize + RandomBelow(random, r.sizeRandom);
}

Vec3 DrawVelocity(uint32_t* random, const EffectRecipe& r) {
    Vec3 v = r.velocity;
    if (r.motion == MOTION_STAR) {
        const float yaw = 15.0f - RandomBelow(random, 30);
        const float pitch = 100.0f - RandomBelow(random, 20);
        PointAtAngles(&v, &v, yaw, pitch, kStarSpeed);
    } else if (r.motion == MOTION_SPLASH) {
        PointAtAngles(&v, &v, RandomBelow(random, 360), 0.0f, kSplashSpeed);
    }
    return v;
}

}  // namespace

int SpawnEffect(GameState& g, EffectKind kind, const Vec3& at) {
    uint32_t* random = &g.random;
    if (kind >= kEffectKinds) {
        return -1;
    }
    const EffectRecipe& r = effectRecipes[kind];
    ParticleSpawn s;
    s.position = at;
    s.acceleration = r.acceleration;
    s.texture = r.texture;
    s.rotation = RandomBelow(random, 360);
    DrawSizes(random, r, &s);
    s.frame = r.frame + RandomBelow(random, r.frameRandom);
    s.velocity = DrawVelocity(random, r);
    s.ageRate = r.ageRate;
    if (r.ageShare != 0.0f) {
        s.ageRate += r.ageShare * (RandomBelow(random, 100) / 100.0f);
    }
    for (int c = 0; c < 3; ++c) {
        s.startColour[c] = r.colour[c];
        s.endColour[c] = r.colour[c];
    }
    s.startAlpha = r.startAlpha;
    s.endAlpha = r.endAlpha;
    s.frameCount = r.frameCount;
    s.firstFrame = r.firstFrame;
    s.endFrame = r.endFrame;
    s.restartFrame = r.restartFrame;
    s.frameSpeed = r.frameSpeed;
    s.behaviour = r.behaviour;
    return g.particles.Spawn(s);
}

void SpawnGoreBurst(GameState& g, const Vec3& at) {
    SpawnEffect(g, EFFECT_GIB, at);
    SpawnEffect(g, EFFECT_BLOOD, at);
    SpawnEffect(g, EFFECT_SMOKE, at);
}
