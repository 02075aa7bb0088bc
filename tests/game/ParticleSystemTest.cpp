// SPDX-License-Identifier: GPL-3.0-or-later
// The particle pool: lowest free slot, a full pool dropping the spawn, a particle drawn once
// more in the update it dies in, the drifting star dying when it leaves the level's box, the
// frame window, and clearing.
#include <gtest/gtest.h>

#include "game/ParticleSystem.h"

#include <memory>

namespace {

// The pool is large: each test makes its own on the heap.
std::unique_ptr<ParticleSystem> FreshPool() {
    auto pool = std::make_unique<ParticleSystem>();
    pool->Clear();
    return pool;
}

ParticleSpawn Plain(float ageRate) {
    ParticleSpawn s;
    s.texture = "particle_fire.tga";
    s.ageRate = ageRate;
    s.startWidth = 4;
    s.startHeight = 4;
    return s;
}

TEST(ParticlePool, SpawnsIntoTheLowestFreeSlot) {
    auto pool = FreshPool();
    EXPECT_EQ(pool->Spawn(Plain(0.1f)), 0);
    EXPECT_EQ(pool->Spawn(Plain(0.1f)), 1);
    EXPECT_EQ(pool->Spawn(Plain(0.1f)), 2);
    pool->pool[1].active = 0;
    ParticleSpawn s = Plain(0.25f);
    s.position = {1, 2, 3};
    EXPECT_EQ(pool->Spawn(s), 1);
    EXPECT_STREQ(pool->pool[1].texture, "particle_fire.tga");
    EXPECT_FLOAT_EQ(pool->pool[1].ageRate, 0.25f);
    EXPECT_FLOAT_EQ(pool->pool[1].position.z, 3.0f);
}

TEST(ParticlePool, AFullPoolDropsTheSpawnAndChangesNothing) {
    auto pool = FreshPool();
    uint32_t random = 1;  // the generator the updates draw from
    for (int i = 0; i < kMaxParticles; ++i) {
        ASSERT_EQ(pool->Spawn(Plain(0.001f)), i);
    }
    ParticleSpawn extra = Plain(0.5f);
    extra.texture = "other.tga";
    EXPECT_EQ(pool->Spawn(extra), -1);
    for (int i = 0; i < kMaxParticles; ++i) {
        ASSERT_STREQ(pool->pool[i].texture, "particle_fire.tga") << i;
    }
    pool->Update(&random);
    EXPECT_EQ(pool->drawCount, kMaxParticles);
}

TEST(ParticlePool, DiesAfterItsLifeButIsDrawnInTheUpdateItDiesIn) {
    auto pool = FreshPool();
    uint32_t random = 1;  // the generator the updates draw from
    ParticleSpawn s = Plain(0.5f);
    s.velocity = {1, 0, 0};
    s.acceleration = {0.5f, 0, 0};
    pool->Spawn(s);
    pool->Update(&random);
    ASSERT_EQ(pool->drawCount, 1);
    EXPECT_EQ(pool->pool[0].active, 1);
    EXPECT_FLOAT_EQ(pool->pool[0].age, 0.5f);
    EXPECT_FLOAT_EQ(pool->pool[0].position.x, 1.5f);  // velocity gains the acceleration first
    pool->Update(&random);
    EXPECT_EQ(pool->drawCount, 1);
    EXPECT_EQ(pool->drawList[0], 0);
    EXPECT_EQ(pool->pool[0].active, 0);
    EXPECT_FLOAT_EQ(pool->pool[0].age, 1.0f);
    pool->Update(&random);
    EXPECT_EQ(pool->drawCount, 0);
}

struct StarCase {
    const char* name;
    Vec3 position;  // before the update, moved by velocity (drift is at most 0.125)
    Vec3 velocity;
    bool dies;
};

const StarCase kStarCases[] = {
    {"inside", {0, 50, 0}, {0, -1, 0}, false},
    {"past_x_180", {179.5f, 50, 0}, {1, 0, 0}, true},
    {"past_x_minus_180", {-179.5f, 50, 0}, {-1, 0, 0}, true},
    {"past_z_200", {0, 50, 199.5f}, {0, 0, 1}, true},
    {"past_z_minus_220", {0, 50, -219.5f}, {0, 0, -1}, true},
    {"below_ground", {0, 0.5f, 0}, {0, -1, 0}, true},
};

class DriftingStar : public ::testing::TestWithParam<StarCase> {};

TEST_P(DriftingStar, DiesInTheUpdateThatTakesItOutOfTheBox) {
    const StarCase& c = GetParam();
    auto pool = FreshPool();
    uint32_t random = 1;  // the generator the updates draw from
    ParticleSpawn s = Plain(0.003f);
    s.position = c.position;
    s.velocity = c.velocity;
    s.behaviour = PARTICLE_DRIFTING_STAR;
    pool->Spawn(s);
    const uint32_t before = random;
    pool->Update(&random);
    EXPECT_NE(random, before);  // the drift draws from the generator
    EXPECT_EQ(pool->pool[0].active, c.dies ? 0 : 1);
    EXPECT_EQ(pool->drawCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DriftingStar, ::testing::ValuesIn(kStarCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParticlePool, PlainParticlesDrawNoRandomNumbers) {
    auto pool = FreshPool();
    uint32_t random = 1;  // the generator the updates draw from
    pool->Spawn(Plain(0.01f));
    const uint32_t before = random;
    pool->Update(&random);
    EXPECT_EQ(random, before);
}

TEST(ParticlePool, TheFrameRestartsWhenItLeavesItsWindow) {
    auto pool = FreshPool();
    uint32_t random = 1;  // the generator the updates draw from
    // The jump flame: cells 0 to 13 play, then cell 14 holds.
    ParticleSpawn s = Plain(0.001f);
    s.frameCount = 16;
    s.firstFrame = 0;
    s.endFrame = 15;
    s.restartFrame = 14;
    s.frameSpeed = 2.2f;
    pool->Spawn(s);
    for (int i = 0; i < 6; ++i) {
        pool->Update(&random);
    }
    EXPECT_NEAR(pool->pool[0].frame, 13.2f, 1e-4f);
    pool->Update(&random);  // 15.4 reaches the end: back to 14
    EXPECT_FLOAT_EQ(pool->pool[0].frame, 14.0f);
    pool->Update(&random);  // 16.2
    EXPECT_FLOAT_EQ(pool->pool[0].frame, 14.0f);

    // A still frame below the window is never moved.
    ParticleSpawn still = Plain(0.001f);
    still.firstFrame = 14;
    still.endFrame = 15;
    still.restartFrame = 14;
    still.frame = 3.0f;
    const int slot = pool->Spawn(still);
    pool->Update(&random);
    EXPECT_FLOAT_EQ(pool->pool[slot].frame, 3.0f);
}

TEST(ParticlePool, ClearRemovesEveryParticleAtOnce) {
    auto pool = FreshPool();
    uint32_t random = 1;  // the generator the updates draw from
    for (int i = 0; i < 100; ++i) {
        pool->Spawn(Plain(0.001f));
    }
    pool->Update(&random);
    pool->Clear();
    EXPECT_EQ(pool->drawCount, 0);
    for (const Particle& p : pool->pool) {
        ASSERT_EQ(p.active, 0);
    }
    EXPECT_EQ(pool->Spawn(Plain(0.1f)), 0);
}

}  // namespace
