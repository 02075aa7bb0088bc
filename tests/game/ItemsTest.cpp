// SPDX-License-Identifier: GPL-3.0-or-later
// Keys, hazards, platforms, the door, the finish, the foot and the emitters through real
// ticks: three keys opening the door, collapsing and sinking platforms, a platform lifted from
// below, spikes and a key in one tick by slot order, the closed door's sides, the finish, the
// foot squashing the prop with its gore and splats, and the ambient emitters.
#include "PlayFixture.h"

#include "base/Console.h"
#include "game/Actor.h"
#include "game/GameSound.h"
#include "game/ParticleSystem.h"
#include "game/PlaySteps.h"
#include "world/CollisionSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr Vec3 kKeyMin{-4, 0, -4};
constexpr Vec3 kKeyMax{4, 20, 4};
constexpr Vec3 kDoorMin{-32, 0, -8};
constexpr Vec3 kDoorMax{32, 80, 8};
constexpr Vec3 kPlankMin{-20, -4, -20};  // a platform's top is its position
constexpr Vec3 kPlankMax{20, 0, 20};

LocationData FloorLevel() {
    LocationData level;
    level.objects = {SolidBox("floor", {-500, -40, -500}, {500, 0, 500})};
    return level;
}

int FreshParticles(const GameState& g) {
    int n = 0;
    for (const Particle& q : g.particles.pool) {
        n += (q.active != 0 && q.age == 0.0f) ? 1 : 0;
    }
    return n;
}

class Items : public PlayTest {};

TEST_F(Items, ThreeKeysOpenTheDoorWhichRises80In80Ticks) {
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    const Vec3 keys[3] = {{100, 0, 0}, {200, 0, 0}, {300, 0, 0}};
    for (const Vec3& k : keys) {
        AddActor("key", "key", k, kKeyMin, kKeyMax);
    }
    const int door = AddActor("exit", "exit", {0, 0, -200}, kDoorMin, kDoorMax);
    Actor* p = AddPlayer({-100, 0, 0}, 0);
    for (int i = 0; i < 3; ++i) {
        p->position = keys[i];
        Tick();
        EXPECT_EQ(g.score, 100u * static_cast<uint32_t>(i + 1)) << "key " << i;
        const int rising = i < 2 ? 0 : 79;  // the last key starts it and it rises at once
        EXPECT_EQ(ActorAt(door)->target, rising) << "key " << i;
    }
    for (int t = 1; t < 80; ++t) {
        Tick();
    }
    EXPECT_FLOAT_EQ(ActorAt(door)->position.y, 80.0f);
    EXPECT_FLOAT_EQ(g.collision.Body(door)->boxes[0].position.y, 80.0f);
    for (int t = 0; t < 20; ++t) {
        Tick();
    }
    EXPECT_FLOAT_EQ(ActorAt(door)->position.y, 80.0f) << "the door stays open";
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(ActorAt(slot), nullptr);
        EXPECT_EQ(g.collision.Body(slot), nullptr);
    }
}

TEST_F(Items, ACollapsingPlatformCrumblesForSixTicksAndIsGone) {
    LocationData level;
    level.objects = {SolidBox("floor", {-500, -40, -500}, {500, 0, 500})};
    ASSERT_TRUE(LoadLevel(level));
    const int slot = AddActor("collapse", "collapse1", {0, 50, 0}, kPlankMin, kPlankMax, 8);
    Actor* p = AddPlayer({0, 50, 0}, 0);
    const float counters[] = {1.5f, 3.0f, 4.5f, 6.0f, 7.5f};
    const int frames[] = {1, 3, 4, 6, 7};
    for (int t = 0; t < 5; ++t) {
        Tick();
        ASSERT_NE(ActorAt(slot), nullptr) << "tick " << t;
        EXPECT_FLOAT_EQ(ActorAt(slot)->animTime, counters[t]);
        EXPECT_FLOAT_EQ(ActorAt(slot)->position.y, 50.0f - 0.5f * static_cast<float>(t + 1));
        EXPECT_EQ(ActorAt(slot)->currentFrame, frames[t]);
        EXPECT_EQ(g.onGround, 1);
    }
    Tick();
    EXPECT_EQ(ActorAt(slot), nullptr) << "gone on the sixth tick (counter 9.0)";
    EXPECT_EQ(g.collision.Body(slot), nullptr);
    const float y = p->position.y;
    Tick();
    EXPECT_EQ(g.onGround, 0);
    EXPECT_LT(p->position.y, y) << "the player falls";
}

// Jumping up into a collapsing platform passes through it and leaves it whole (its top,
// 80, is above the top of the jump).
TEST_F(Items, ACollapsingPlatformIgnoresContactsFromBelow) {
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    const int slot = AddActor("collapse", "collapse1", {0, 80, 0}, kPlankMin, kPlankMax);
    Actor* p = AddPlayer({0, 0, 0}, 0);
    Hold(kSpace);
    float highest = 0.0f;
    for (int t = 0; t < 60; ++t) {
        Tick();
        highest = std::fmax(highest, p->position.y);
    }
    ASSERT_NE(ActorAt(slot), nullptr);
    EXPECT_FLOAT_EQ(ActorAt(slot)->position.y, 80.0f);
    EXPECT_FLOAT_EQ(ActorAt(slot)->animTime, 0.0f);
    EXPECT_NEAR(highest, 58.9f, 1e-3f) << "the head went up into it unhindered";
}

// A platform is lifted by a jump from below: its bottom stays on the player's head for as
// long as the player still rises after its move, up to 58.75 (at the top, 58.9, the speed
// has turned and the head goes 0.15 into it).
TEST_F(Items, APlatformHitFromBelowIsLiftedByTheOverlap) {
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    const int slot = AddActor("platform", "platform1", {0, 50, 0}, kPlankMin, kPlankMax);
    Actor* p = AddPlayer({0, 0, 0}, 0);
    Hold(kSpace);
    float lastY = 50.0f;
    for (int t = 0; t < 30; ++t) {
        Tick();
        const float y = ActorAt(slot)->position.y;
        if (p->position.y + 36.0f > 46.0f && p->velocity.y < 0.0f) {
            EXPECT_NEAR(y - 4.0f, p->position.y + 36.0f, 1e-3f) << "tick " << t;
        }
        EXPECT_GE(y, lastY);
        lastY = y;
    }
    EXPECT_NEAR(ActorAt(slot)->position.y, 58.75f + 36.0f + 4.0f, 1e-3f);
    EXPECT_FLOAT_EQ(g.collision.Body(slot)->boxes[0].position.y, ActorAt(slot)->position.y);
}

// Stood on, a platform sinks 1.0 a tick while above -10; landing on it after any fall is safe.
TEST_F(Items, APlatformSinksWhileStoodOnDownToMinus10) {
    LocationData level;
    ASSERT_TRUE(LoadLevel(level));
    const int slot = AddActor("platform", "platform1", {0, -7.5f, 0}, kPlankMin, kPlankMax);
    Actor* p = AddPlayer({0, 20, 0}, 0);
    g.lastGround.y = 500.0f;
    g.onGround = 0;
    std::vector<float> heights;
    for (int t = 0; t < 30; ++t) {
        Tick();
        if (g.onGround != 0) {
            heights.push_back(ActorAt(slot)->position.y);
        }
    }
    EXPECT_EQ(LivesLost(), 0) << "no deadly fall onto an actor";
    ASSERT_GE(heights.size(), 4u);
    EXPECT_EQ(std::vector<float>(heights.begin(), heights.begin() + 4),
              (std::vector<float>{-8.5f, -9.5f, -10.5f, -10.5f}));
    EXPECT_NEAR(p->position.y, -10.5f, 2.0f);
}

// Spikes and a key touched in the same tick: the lower slot comes first.
struct SlotOrderCase {
    const char* name;
    bool keyFirst;
    uint32_t score;
};

void PrintTo(const SlotOrderCase& c, std::ostream* os) {
    *os << c.name;
}

class SlotOrder : public PlayTest, public ::testing::WithParamInterface<SlotOrderCase> {};

TEST_P(SlotOrder, DecidesBetweenSpikesAndAKey) {
    const SlotOrderCase& c = GetParam();
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    const Vec3 at{50, 0, 50};
    if (c.keyFirst) {
        AddActor("key", "key1", at, kKeyMin, kKeyMax);
        AddActor("spikes", "spike1", at, kKeyMin, kKeyMax);
    } else {
        AddActor("spikes", "spike1", at, kKeyMin, kKeyMax);
        AddActor("key", "key1", at, kKeyMin, kKeyMax);
    }
    AddPlayer(at, 0);
    Tick();
    EXPECT_EQ(g.score, c.score);
    EXPECT_EQ(LivesLost(), 1);
    EXPECT_STREQ(LastLine(), "Level 0: ") << "the level started again";
    EXPECT_EQ(g.sampleRequests[7], c.score / 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, SlotOrder,
                         ::testing::Values(SlotOrderCase{"KeyFirst", true, 100},
                                           SlotOrderCase{"SpikesFirst", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Items, AnEnemyTouchedCostsALife) {
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    AddActor("enemy", "enemy_bat", {0, 0, 0}, kKeyMin, kKeyMax);
    AddPlayer({0, 0, 0}, 0);
    Tick();
    EXPECT_EQ(LivesLost(), 1);
    EXPECT_STREQ(console.log[1], "Life lost (enemy), 2 left");
}

// Walking into the closed door from an x side clears the x speed, from a z side the z speed.
struct DoorCase {
    const char* name;
    Vec3 from;
    Vec3 velocity;
    Vec3 after;  // the velocity after the contact (y is the falling speed)
};

void PrintTo(const DoorCase& c, std::ostream* os) {
    *os << c.name;
}

class DoorSides : public PlayTest, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(DoorSides, ClearTheSpeedAcrossThem) {
    const DoorCase& c = GetParam();
    ASSERT_TRUE(LoadLevel(LocationData{}));
    AddActor("exit", "exit", {0, 0, 0}, kDoorMin, kDoorMax);
    Actor* p = AddPlayer(c.from, 0);
    g.onGround = 0;
    p->velocity = c.velocity;
    Tick();
    EXPECT_FLOAT_EQ(p->velocity.x, c.after.x);
    EXPECT_FLOAT_EQ(p->velocity.z, c.after.z);
    // Pushed out by the overlap: the player's box just touches the door again.
    if (c.after.x == 0.0f) {
        EXPECT_NEAR(p->position.x, c.from.x < 0 ? -34.0f : 34.0f, 1e-4f);
    } else {
        EXPECT_NEAR(p->position.z, c.from.z < 0 ? -10.0f : 10.0f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorSides,
    ::testing::Values(DoorCase{"FromMinusX", {-35, 20, 0}, {2, 0, 0.5f}, {0, 0, 0.5f}},
                      DoorCase{"FromPlusX", {35, 20, 0}, {-2, 0, 0.5f}, {0, 0, 0.5f}},
                      DoorCase{"FromMinusZ", {0, 20, -11}, {0.5f, 0, 2}, {0.5f, 0, 0}},
                      DoorCase{"FromPlusZ", {0, 20, 11}, {0.5f, 0, -2}, {0.5f, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Items, TouchingTheFinishCompletesTheLevelEveryTickAndEndsIt) {
    LocationData level = FloorLevel();
    level.objects.push_back(SolidBox("FINISH", {-10, 0, -10}, {10, 50, 10}));
    ASSERT_TRUE(LoadLevel(level));
    AddPlayer({0, 0, 0}, 0);
    g.camera.position = {1, 2, 3};
    for (int t = 0; t < 3; ++t) {
        const float airBefore = g.air;
        g.fadeAlpha = 0.0f;
        Tick();
        EXPECT_EQ(g.levelComplete, 1u);
        EXPECT_FLOAT_EQ(g.fadeAlpha, 0.4f);
        EXPECT_FLOAT_EQ(g.fadeColour[2], 1.0f);
        EXPECT_FLOAT_EQ(g.fadeColour[0], 0.0f);
        EXPECT_FLOAT_EQ(g.camera.position.x, 1.0f) << "the rest of the tick is skipped";
        // The count-down comes earlier in the tick and runs on.
        EXPECT_EQ(g.score, 10u * static_cast<uint32_t>(t));
        EXPECT_NEAR(airBefore - g.air, t == 0 ? 0.0286f : 0.8f, 1e-4f);
    }
}

TEST_F(Items, ContactsDuringTheCountDownStillCostALife) {
    LocationData level = FloorLevel();
    ASSERT_TRUE(LoadLevel(level));
    AddActor("spikes", "spike1", {0, 0, 0}, kKeyMin, kKeyMax);
    AddPlayer({0, 0, 0}, 0);
    g.levelComplete = 1;
    g.air = 50.0f;
    Tick();
    EXPECT_EQ(LivesLost(), 1);
    EXPECT_STREQ(console.log[1], "Life lost (spikes), 2 left");
    EXPECT_EQ(g.levelComplete, 0u) << "the level starts again as not completed";
    EXPECT_FLOAT_EQ(g.air, 100.0f);
}

TEST_F(Items, WhileCompletedTheControlsAreIgnoredButGravityGoesOn) {
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    Actor* p = AddPlayer({0, 30, 0}, 0);
    g.onGround = 0;
    g.levelComplete = 1;
    Hold(kUp);
    Hold(kLeft);
    for (int t = 0; t < 30; ++t) {
        Tick();
    }
    EXPECT_NEAR(p->position.y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p->position.z, 0.0f);
    EXPECT_FLOAT_EQ(p->rotation.y, 0.0f);
}

// The foot comes down 6 a tick for 66 ticks, squashes the prop when 5 are left and throws a
// gore burst (with a splat in the end sequence) in some of the last ten.
TEST_F(Items, TheFootSquashesThePropAndThrowsGore) {
    const int foot = AddActor("foot", "foot", {0, 400, 0}, {-30, 0, -30}, {30, 300, 30});
    ActorAt(foot)->step = 66;
    const int prop = AddActor("player", "Player_Prop", {0, 0, 0}, kKeyMin, kKeyMax);
    int bursts = 0;
    for (int t = 1; t <= 70; ++t) {
        g.particles.Update(&g.random);
        UpdateEndSequenceActors(g);
        const int fresh = FreshParticles(g);
        EXPECT_EQ(fresh % 3, 0);
        if (t <= 56) {
            EXPECT_EQ(fresh, 0) << "no gore before the last ten ticks, tick " << t;
        }
        bursts += fresh / 3;
        EXPECT_EQ(ActorAt(prop) == nullptr, t >= 61) << "tick " << t;
    }
    EXPECT_FLOAT_EQ(ActorAt(foot)->position.y, 4.0f);
    EXPECT_EQ(ActorAt(foot)->step, 0);
    EXPECT_GT(bursts, 0);
    EXPECT_EQ(g.sampleRequests[9], static_cast<uint32_t>(bursts)) << "a splat each burst";
}

TEST_F(Items, InPlayTheFootIsSilent) {
    const int foot = AddActor("foot", "foot", {0, 60, 0}, {-30, 0, -30}, {30, 300, 30});
    ActorAt(foot)->step = 10;
    int fresh = 0;
    for (int t = 0; t < 10; ++t) {
        g.particles.Update(&g.random);
        UpdateActors(g);
        fresh += FreshParticles(g);
    }
    EXPECT_GT(fresh, 0);
    EXPECT_EQ(g.sampleRequests[9], 0u);
}

// The emitters fill the box round the axis at their own height, whatever their x and z.
TEST_F(Items, AmbientEmittersSpawnRoundTheAxisAtTheirHeight) {
    LocationData level;
    level.entities = {Entity("Particle_Dirt", {900, 77, 900}),
                      Entity("particle_sparkles", {-900, 333, 0})};
    ASSERT_TRUE(LoadLevel(level));
    int dust = 0;
    int stars = 0;
    for (int t = 0; t < 2000; ++t) {
        RunAmbientEmitters(g);
        for (const Particle& q : g.particles.pool) {
            if (q.active == 0 || q.age != 0.0f) {
                continue;
            }
            const bool isDust = std::strcmp(q.texture, "particle_fire.tga") == 0;
            const float half = isDust ? 200.0f : 150.0f;
            EXPECT_FLOAT_EQ(q.position.y, isDust ? 77.0f : 333.0f);
            EXPECT_GT(q.position.x, -half);
            EXPECT_LE(q.position.x, half);
            EXPECT_GT(q.position.z, -half);
            EXPECT_LE(q.position.z, half);
            (isDust ? dust : stars) += 1;
        }
        g.particles.Update(&g.random);
    }
    // 5 in 50 and 5 in 100 a tick.
    EXPECT_NEAR(dust, 200, 45);
    EXPECT_NEAR(stars, 100, 35);
}

}  // namespace
