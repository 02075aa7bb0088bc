// SPDX-License-Identifier: GPL-3.0-or-later
// The play effects as spawned: for each, over many spawns, the picture, the frame strip, the
// colour and opacity, the sizes, the life and the motion stay within the values the effect
// is made of, and their random parts do vary.
#include "PlayFixture.h"

#include "game/Effects.h"
#include "game/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

// Checks the particle that SpawnEffect leaves in the pool against a table with one row per effect
// kind. The parameterised test spawns a kind 300 times into the fixture's game state, reads the
// pool slot whose index came back, compares it with the row and hands the velocity to
// ExpectMotion, then frees the slot. A range with equal ends stands for a fixed value, which also
// decides whether the collected sizes and rates must vary. A separate test fills the pool to see a
// spawn refused.
struct Range {
    float lo;
    float hi;
};

// Rows fill this struct by position, so a field added or moved here must be added or moved in
// every row of the table below.
struct EffectCase {
    const char* name;
    EffectKind kind;
    const char* texture;
    uint8_t frames[4];     // count, first, end, restart
    Range frame;
    float frameSpeed;
    float alpha[2];
    float red;             // start and end colour (green and blue follow white or 0)
    Range startSize;
    Range endSize;
    bool sharedSize;       // one random part for all four sizes
    Range ageRate;
    Vec3 acceleration;
    uint8_t behaviour;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EffectCase; failures then show the case's name instead of raw bytes.
void PrintTo(const EffectCase& c, std::ostream* os) {
    *os << c.name;
}

class Effects : public PlayTest, public ::testing::WithParamInterface<EffectCase> {};

bool Within(float v, Range r) {
    return v >= r.lo - 1e-5f && v <= r.hi + 1e-5f;
}

// The motion each effect is given at birth.
void ExpectMotion(EffectKind kind, const Vec3& v) {
    const float level = std::sqrt(v.x * v.x + v.z * v.z);
    switch (kind) {
    case EFFECT_JUMP_FLAME:
        // The sum of magnitudes is zero only when all three components are.
        EXPECT_FLOAT_EQ(level + std::fabs(v.y), 0.0f);
        break;
    case EFFECT_DUST:
        EXPECT_FLOAT_EQ(v.y, -1.5f);
        EXPECT_FLOAT_EQ(level, 0.0f);
        break;
    case EFFECT_FALLING_STAR:
        // 1.5 along pitch 81 to 100 (mostly down), yaw -14 to 15.
        EXPECT_NEAR(std::sqrt(level * level + v.y * v.y), 1.5f, 1e-4f);
        // The shallowest pitch, 100 degrees, gives -1.5 * sin(100) = about -1.477, just under this
        // bound.
        EXPECT_LT(v.y, -1.47f);
        break;
    case EFFECT_GIB:
    case EFFECT_BLOOD:
    case EFFECT_SMOKE: {
        const float base = kind == EFFECT_GIB ? 0.8f : (kind == EFFECT_BLOOD ? -0.8f : -0.2f);
        EXPECT_NEAR(v.y, base, 1e-5f);
        EXPECT_NEAR(level, 0.8f, 1e-4f);
        break;
    }
    default:
        // A kind added to the table without a motion here fails instead of passing unchecked.
        ADD_FAILURE();
    }
}

TEST_P(Effects, SpawnWithinTheirValues) {
    const EffectCase& c = GetParam();
    std::set<float> sizes;
    std::set<float> rates;
    for (int i = 0; i < 300; ++i) {
        const int slot = SpawnEffect(g, c.kind, {1, 2, 3});
        // Stops the test before a refused spawn's -1 can index the pool.
        ASSERT_GE(slot, 0);
        const Particle& p = g.particles.pool[slot];
        EXPECT_STREQ(p.texture, c.texture);
        EXPECT_FLOAT_EQ(p.position.y, 2.0f);
        EXPECT_EQ(p.frameCount, c.frames[0]);
        EXPECT_EQ(p.firstFrame, c.frames[1]);
        EXPECT_EQ(p.endFrame, c.frames[2]);
        EXPECT_EQ(p.restartFrame, c.frames[3]);
        EXPECT_TRUE(Within(p.frame, c.frame)) << p.frame;
        EXPECT_EQ(p.frame, std::floor(p.frame));
        EXPECT_FLOAT_EQ(p.frameSpeed, c.frameSpeed);
        EXPECT_FLOAT_EQ(p.startAlpha, c.alpha[0]);
        EXPECT_FLOAT_EQ(p.endAlpha, c.alpha[1]);
        // Only a red of exactly 1 means white; smoke's 0.8 expects green and blue at 0.
        const float gb = c.red == 1.0f ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(p.startColour[0], c.red);
        EXPECT_FLOAT_EQ(p.endColour[0], c.red);
        EXPECT_FLOAT_EQ(p.startColour[1], gb);
        EXPECT_FLOAT_EQ(p.endColour[2], gb);
        for (int k = 0; k < 2; ++k) {
            EXPECT_TRUE(Within(p.startSize[k], c.startSize)) << p.startSize[k];
            EXPECT_TRUE(Within(p.endSize[k], c.endSize)) << p.endSize[k];
        }
        if (c.sharedSize) {
            EXPECT_FLOAT_EQ(p.startSize[0], p.startSize[1]);
            // A shared random part cancels out: dust grows by 196 - 124 = 72 whatever was drawn.
            EXPECT_FLOAT_EQ(p.endSize[0] - p.startSize[0], c.endSize.lo - c.startSize.lo);
        }
        EXPECT_TRUE(Within(p.ageRate, c.ageRate)) << p.ageRate;
        EXPECT_TRUE(p.rotation >= 0.0f && p.rotation < 360.0f);
        EXPECT_FLOAT_EQ(p.acceleration.y, c.acceleration.y);
        EXPECT_EQ(p.behaviour, c.behaviour);
        ExpectMotion(c.kind, p.velocity);
        sizes.insert(p.startSize[0]);
        rates.insert(p.ageRate);
        // Frees the slot so the 300 spawns need not fit in the pool together.
        g.particles.pool[slot].active = 0;
    }
    // Tests both directions: jump flames (8 to 11) must show at least two sizes, while falling
    // stars (4 to 4) must show exactly one.
    EXPECT_EQ(sizes.size() > 1, c.startSize.hi > c.startSize.lo);
    EXPECT_EQ(rates.size() > 1, c.ageRate.hi > c.ageRate.lo);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Effects,
    ::testing::Values(
        EffectCase{"JumpFlame", EFFECT_JUMP_FLAME, "particle_fire.tga", {16, 0, 15, 14}, {0, 0},
                   2.2f, {1, 0}, 1, {8, 11}, {4, 7}, false, {0.005f, 0.203f}, {0, -0.02f, 0},
                   PARTICLE_PLAIN},
        EffectCase{"Dust", EFFECT_DUST, "particle_fire.tga", {16, 14, 15, 14}, {14, 14}, 0,
                   {0.5f, 0}, 1, {124, 133}, {196, 205}, true, {0.0015f, 0.00348f},
                   {0, 0.001f, 0}, PARTICLE_PLAIN},
        EffectCase{"FallingStar", EFFECT_FALLING_STAR, "particle_star.tga", {1, 0, 0, 0},
                   {0, 0}, 0, {1, 0}, 1, {4, 4}, {2, 2}, false, {0.003f, 0.003f}, {0, 0, 0},
                   PARTICLE_DRIFTING_STAR},
        EffectCase{"Gib", EFFECT_GIB, "particle_gibs.tga", {4, 0, 4, 0}, {0, 3}, 0, {1, 0}, 1,
                   {8, 31}, {8, 31}, false, {0.005f, 0.0248f}, {0, -0.02f, 0}, PARTICLE_PLAIN},
        EffectCase{"Blood", EFFECT_BLOOD, "particle_blood.tga", {1, 0, 1, 0}, {0, 0}, 0,
                   {1, 0}, 1, {8, 31}, {18, 41}, false, {0.005f, 0.0248f}, {0, -0.02f, 0},
                   PARTICLE_PLAIN},
        EffectCase{"Smoke", EFFECT_SMOKE, "particle_smoke.tga", {1, 0, 1, 0}, {0, 0}, 0,
                   {0.6f, 0}, 0.8f, {28, 51}, {18, 41}, false, {0.005f, 0.0248f},
                   {0, -0.04f, 0}, PARTICLE_PLAIN}),
    [](const auto& info) { return std::string(info.param.name); });

class EffectPool : public PlayTest {};

TEST_F(EffectPool, AFullPoolDropsTheEffect) {
    for (int i = 0; i < kMaxParticles; ++i) {
        // Expects an empty pool at the start and slots handed out in ascending order.
        ASSERT_EQ(SpawnEffect(g, EFFECT_DUST, {}), i);
    }
    EXPECT_EQ(SpawnEffect(g, EFFECT_GIB, {}), -1);
}

}  // namespace
