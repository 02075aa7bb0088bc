// SPDX-License-Identifier: GPL-3.0-or-later
// The player's motion through real ticks on small levels: the standing and the running jump,
// walking off a ledge, the jump assist, one-way platforms and head bumps, conveyors, the
// landing limit and the deadly fall, the run cycle with its footsteps, the stick, and the
// follow camera.
#include "PlayFixture.h"

#include "base/Console.h"
#include "game/Actor.h"
#include "game/GameSound.h"
#include "game/ParticleSystem.h"
#include "game/PlaySteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kTolerance = 1e-3f;

LocationData FloorLevel() {
    LocationData level;
    level.name = "floor";
    level.objects = {SolidBox("floor", {-500, -40, -500}, {500, 0, 500})};
    return level;
}

class PlayerMotion : public PlayTest {
protected:
    // Ticks until the player stands again (at most limit); returns the ticks taken.
    int TicksUntilLanded(int limit) {
        for (int t = 1; t <= limit; ++t) {
            Tick();
            if (g.onGround != 0) {
                return t;
            }
        }
        return -1;
    }
};

TEST_F(PlayerMotion, StandingJumpRises24TicksTo58Point9AndLandsOnTheSameSpot) {
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    Actor* p = AddPlayer({10, 0, -20}, 30);
    Tick();  // settles at rest on the floor
    Hold(kSpace);
    float top = 0.0f;
    int topTick = 0;
    int airborne = 0;
    for (int t = 1; t <= 100 && (t == 1 || g.onGround == 0); ++t) {
        Tick();
        ++airborne;
        if (p->position.y > top) {
            top = p->position.y;
            topTick = t;
        }
    }
    EXPECT_EQ(keys.held & kSpace, 0) << "the jump takes the Space flag";
    EXPECT_EQ(topTick, 24);
    EXPECT_NEAR(top, 58.9f, kTolerance);
    EXPECT_EQ(airborne, 49) << "ticks from take-off to the landing tick";
    EXPECT_FLOAT_EQ(p->position.x, 10.0f);
    EXPECT_FLOAT_EQ(p->position.z, -20.0f);
    EXPECT_NEAR(p->position.y, 0.0f, kTolerance);
    EXPECT_EQ(p->animState, 0) << "landing ends the jump state";
}

// In the air the take-off speed stays: releasing Up or turning changes nothing.
TEST_F(PlayerMotion, RunningJumpMoves2Point25PerTickWhateverTheKeysInTheAir) {
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    Actor* p = AddPlayer({0, 0, -200}, 0);
    Hold(kUp);
    Tick();
    Hold(kSpace);
    Tick();
    ASSERT_EQ(p->animState, 2);
    Release(kUp);
    Hold(kLeft);
    float z = p->position.z;
    int flight = 1;
    while (g.onGround == 0 && flight < 100) {
        Tick();
        ++flight;
        EXPECT_NEAR(p->position.z - z, 2.25f, kTolerance) << "tick " << flight;
        EXPECT_FLOAT_EQ(p->position.x, 0.0f);
        EXPECT_FLOAT_EQ(p->rotation.y, 0.0f);
        z = p->position.z;
    }
    EXPECT_EQ(flight, 49);
    // The landing keeps the take-off speed for one more move; the ground then stops it.
    Release(kLeft);
    Tick();
    EXPECT_NEAR(p->position.z - z, 2.25f, kTolerance);
    z = p->position.z;
    Tick();
    EXPECT_FLOAT_EQ(p->position.z, z) << "on the ground the motion stops with the key";
}

TEST_F(PlayerMotion, WalkingOffALedgeDropsStraightDown) {
    LocationData level;
    level.objects = {SolidBox("lower", {-500, -80, -500}, {500, -40, 500}),
                     SolidBox("ledge", {-50, -40, -50}, {50, 0, 0})};
    ASSERT_TRUE(LoadLevel(level));
    Actor* p = AddPlayer({0, 0, -10}, 0);
    Hold(kUp);
    float edgeZ = 0.0f;
    int ticks = 0;
    while (g.onGround != 0 && ticks < 20) {
        edgeZ = p->position.z;
        Tick();
        ++ticks;
    }
    ASSERT_EQ(g.onGround, 0);
    const float leftAt = p->position.z;
    EXPECT_GT(leftAt, edgeZ);
    EXPECT_EQ(TicksUntilLanded(60) > 0, true);
    EXPECT_FLOAT_EQ(p->position.z, leftAt) << "no forward carry while falling";
    EXPECT_NEAR(p->position.y, -40.0f, kTolerance);
    EXPECT_EQ(LivesLost(), 0);
}

// A running jump from the end of a walkway over a pit whose floor lies 81 below; a ledge at
// take-off height lies to the right beyond x = safeX.
struct AssistCase {
    const char* name;
    float pitTop;      // the floor ahead
    float safeX;       // where the ledge on the right begins (none past 1000)
    float expectedYaw;
};

void PrintTo(const AssistCase& c, std::ostream* os) {
    *os << c.name;
}

class JumpAssist : public PlayTest, public ::testing::WithParamInterface<AssistCase> {};

TEST_P(JumpAssist, TurnsToTheFirstSafeYawOrJumpsStraight) {
    const AssistCase& c = GetParam();
    LocationData level;
    level.objects = {SolidBox("walkway", {-20, -10, -60}, {20, 0, 0}),
                     SolidBox("pit", {-500, c.pitTop - 40, -500}, {500, c.pitTop, 500}),
                     SolidBox("ledge", {c.safeX, -10, 40}, {c.safeX + 300, 0, 300})};
    ASSERT_TRUE(LoadLevel(level));
    Actor* p = AddPlayer({0, 0, -1}, 0);
    Hold(kUp);
    Tick();
    Hold(kSpace);
    Tick();
    ASSERT_EQ(p->animState, 2);
    EXPECT_NEAR(p->rotation.y, c.expectedYaw, kTolerance);
    EXPECT_NEAR(p->velocity.x, 2.25f * std::sin(c.expectedYaw * 0.017453292f), kTolerance);
    EXPECT_NEAR(p->velocity.z, 2.25f * std::cos(c.expectedYaw * 0.017453292f), kTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JumpAssist,
    ::testing::Values(AssistCase{"FirstSafeYawOnTheRight", -81, 14, 10},
                      AssistCase{"NoSafeYawGoesStraight", -81, 60, 0},
                      AssistCase{"SafeStraightLandingIsKept", 0, 2000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerMotion, JumpAssistOnlyHelpsARunningJump) {
    LocationData level;
    level.objects = {SolidBox("walkway", {-20, -10, -60}, {20, 0, 0}),
                     SolidBox("pit", {-500, -121, -500}, {500, -81, 500}),
                     SolidBox("ledge", {14, -10, 40}, {314, 0, 300})};
    ASSERT_TRUE(LoadLevel(level));
    Actor* p = AddPlayer({0, 0, -1}, 0);
    Hold(kSpace);
    Tick();
    EXPECT_EQ(p->animState, 2);
    EXPECT_FLOAT_EQ(p->rotation.y, 0.0f);
    EXPECT_FLOAT_EQ(p->velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(p->velocity.z, 0.0f);
}

// A platform 44 to 48 above the floor: a one-way platform is jumped through and landed on,
// a solid one stops the jump with the head and the player falls back.
struct CeilingCase {
    const char* name;
    const char* texture;
    float landsAt;
    float highest;  // the player's feet rise no higher (the jump's own top is 58.9)
};

void PrintTo(const CeilingCase& c, std::ostream* os) {
    *os << c.name;
}

class Ceiling : public PlayTest, public ::testing::WithParamInterface<CeilingCase> {};

TEST_P(Ceiling, OneWayPlatformsArePassedFromBelow) {
    const CeilingCase& c = GetParam();
    LocationData level = FloorLevel();
    level.objects.push_back(SolidBox("ledge", {-50, 44, -50}, {50, 48, 50}, c.texture));
    ASSERT_TRUE(LoadLevel(level));
    Actor* p = AddPlayer({0, 0, 0}, 0);
    Hold(kSpace);
    float highest = 0.0f;
    Tick();
    for (int t = 0; t < 100 && g.onGround == 0; ++t) {
        Tick();
        highest = std::fmax(highest, p->position.y);
    }
    ASSERT_EQ(g.onGround, 1);
    EXPECT_NEAR(p->position.y, c.landsAt, kTolerance);
    EXPECT_LE(highest, c.highest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ceiling,
    ::testing::Values(CeilingCase{"OneWay", "textures\\01\\platform.tga", 48, 58.9f + kTolerance},
                      CeilingCase{"Solid", "textures\\01\\stone.tga", 0, 8.0f + 4.75f}),
    [](const auto& info) { return std::string(info.param.name); });

// On a conveyor the player faces 180 and is carried at 2.0 towards -z; Up does nothing,
// Down steps back against the belt instead for that tick.
struct ConveyorCase {
    const char* name;
    int key;        // held, or 0
    float perTick;  // z change per tick once on the belt
};

void PrintTo(const ConveyorCase& c, std::ostream* os) {
    *os << c.name;
}

class Conveyor : public PlayTest, public ::testing::WithParamInterface<ConveyorCase> {};

TEST_P(Conveyor, CarriesThePlayerTowardsMinusZ) {
    const ConveyorCase& c = GetParam();
    LocationData level;
    level.objects = {
        SolidBox("belt", {-20, -10, -300}, {20, 0, 300}, "textures\\01\\conveyer.tga")};
    ASSERT_TRUE(LoadLevel(level));
    Actor* p = AddPlayer({0, 0, 100}, 0);
    Tick();  // lands on the belt
    ASSERT_EQ(g.onConveyor, 1);
    if (c.key != 0) {
        Hold(static_cast<uint8_t>(c.key));
    }
    Hold(kLeft);
    for (int t = 0; t < 10; ++t) {
        const float z = p->position.z;
        Tick();
        EXPECT_NEAR(p->position.z - z, c.perTick, kTolerance);
        EXPECT_NEAR(p->position.x, 0.0f, kTolerance);
        EXPECT_FLOAT_EQ(p->rotation.y, 180.0f);
        EXPECT_EQ(g.onConveyor, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Conveyor,
                         ::testing::Values(ConveyorCase{"NoKey", 0, -2.0f},
                                           ConveyorCase{"UpDoesNothing", kUp, -2.0f},
                                           ConveyorCase{"DownStepsBack", kDown, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The player meets the floor (top 0) from above at y -0.5 after its move; the drop is
// g.lastGround y + 0.5.
struct DropCase {
    const char* name;
    float lastGroundY;
    bool lands;
    bool dies;
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class Drop : public PlayTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(Drop, LandsBelow80AndDiesAbove90) {
    const DropCase& c = GetParam();
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    Actor* p = AddPlayer({0, 1.0f, 0}, 0);
    g.onGround = 0;
    p->velocity.y = 1.5f;
    g.lastGround.y = c.lastGroundY;
    Tick();
    EXPECT_EQ(LivesLost(), c.dies ? 1 : 0);
    if (c.dies) {
        EXPECT_STREQ(console.log[1], "Life lost (fall), 2 left");
        return;
    }
    EXPECT_EQ(g.onGround, c.lands ? 1 : 0);
    if (!c.lands) {
        EXPECT_FLOAT_EQ(p->position.y, -0.5f) << "neither pushed up nor stopped";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Drop,
                         ::testing::Values(DropCase{"Drop79Point5Lands", 79.0f, true, false},
                                           DropCase{"Drop80NeitherLandsNorKills", 79.5f, false,
                                                    false},
                                           DropCase{"Drop90NeitherLandsNorKills", 89.5f, false,
                                                    false},
                                           DropCase{"Drop91Kills", 90.5f, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerMotion, ADropOf80KillsOnAFollowingTick) {
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    Actor* p = AddPlayer({0, 1.0f, 0}, 0);
    g.onGround = 0;
    p->velocity.y = 1.5f;
    g.lastGround.y = 79.5f;
    int ticks = 0;
    while (LivesLost() == 0 && ticks < 10) {
        Tick();
        ++ticks;
    }
    EXPECT_EQ(LivesLost(), 1);
    EXPECT_GT(ticks, 1);
}

uint32_t StepsRequested(const GameState& g) {
    return g.sampleRequests[1] + g.sampleRequests[2] + g.sampleRequests[3] + g.sampleRequests[4];
}

TEST_F(PlayerMotion, RunCycleAndItsFootsteps) {
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    Actor* p = AddPlayer({0, 0, -400}, 0);
    Hold(kUp);
    std::vector<float> times;
    std::vector<float> stepTimes;  // animTime at the start of each tick that played a step
    for (int t = 0; t < 51; ++t) {
        const float before = p->animTime;
        const uint32_t steps = StepsRequested(g);
        Tick();
        times.push_back(p->animTime);
        if (StepsRequested(g) != steps) {
            EXPECT_EQ(StepsRequested(g), steps + 1);
            stepTimes.push_back(before);
        }
    }
    ASSERT_EQ(p->animState, 1);
    // 12.0, 12.45, ..., 22.8, then back to 12.0: 25 ticks a cycle.
    for (int k = 0; k < 25; ++k) {
        EXPECT_NEAR(times[k], 12.0f + 0.45f * static_cast<float>(k), kTolerance) << k;
        EXPECT_NEAR(times[k + 25], times[k], kTolerance) << k;
    }
    const std::vector<float> expected = {16.05f, 16.5f, 22.35f, 16.05f, 16.5f, 22.35f};
    ASSERT_EQ(stepTimes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(stepTimes[i], expected[i], kTolerance) << i;
    }
}

TEST_F(PlayerMotion, TheJumpIsHeardAndFlamesBurnWhileRisingFast) {
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    AddPlayer({0, 0, 0}, 90);
    Hold(kSpace);
    Tick();
    EXPECT_EQ(g.sampleRequests[5], 1u);
    // Rising faster than 3.0 for nine ticks: two new flames each, 10 behind (yaw 90: -x) and
    // 3 to either side.
    std::vector<int> newFlames;
    for (int t = 1; t <= 12; ++t) {
        int fresh = 0;
        for (const Particle& q : g.particles.pool) {
            if (q.active == 0 || q.age != 0.0f) {
                continue;
            }
            ++fresh;
            EXPECT_STREQ(q.texture, "particle_fire.tga");
            EXPECT_NEAR(q.position.x, -10.0f, 0.01f);
            EXPECT_NEAR(std::fabs(q.position.z), 3.0f, 0.01f);
        }
        newFlames.push_back(fresh);
        Tick();
    }
    EXPECT_EQ(newFlames, (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0}));
}

// The stick steers relative to the camera and runs while pushed; the run key it held is let
// go on the next tick.
struct StickCase {
    const char* name;
    uint16_t x;
    uint16_t y;
    float yaw;  // with the camera's yaw at 180
};

void PrintTo(const StickCase& c, std::ostream* os) {
    *os << c.name;
}

class Stick : public PlayTest, public ::testing::WithParamInterface<StickCase> {};

TEST_P(Stick, SteersRelativeToTheCamera) {
    const StickCase& c = GetParam();
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    Actor* p = AddPlayer({0, 0, 0}, 45);
    g.camera.rotation.y = 180.0f;
    keys.hasStick = 1;
    keys.stickX = c.x;
    keys.stickY = c.y;
    PlayerInputAndMotion(g, keys);
    EXPECT_NEAR(p->rotation.y, c.yaw, 0.01f);
    EXPECT_EQ(g.stickSteering, 1) << "the stick holds the run key";
    EXPECT_EQ(p->animState, 1);
    keys.stickX = kStickCentre;
    keys.stickY = kStickCentre;
    g.onGround = 1;
    PlayerInputAndMotion(g, keys);
    EXPECT_EQ(g.stickSteering, 0);
    EXPECT_EQ(p->animState, 0) << "the run key the stick held is let go";
}

INSTANTIATE_TEST_SUITE_P(Cases, Stick,
                         ::testing::Values(StickCase{"Forward", 32767, 0, 180},
                                           StickCase{"Right", 65535, 32767, 90},
                                           StickCase{"Back", 32767, 65535, 0},
                                           StickCase{"Left", 0, 32767, -90}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerMotion, APadPulledOutWhileSteeringLetsGoOfUp) {
    ASSERT_TRUE(LoadLevel(FloorLevel()));
    Actor* p = AddPlayer({0, 0, 0}, 0);
    keys.hasStick = 1;
    keys.stickX = 65535;
    PlayerInputAndMotion(g, keys);
    ASSERT_EQ(g.stickSteering, 1);
    ASSERT_EQ(p->animState, 1);
    keys.hasStick = 0;
    g.onGround = 1;
    PlayerInputAndMotion(g, keys);
    EXPECT_EQ(g.stickSteering, 0);
    EXPECT_EQ(p->animState, 0) << "the run key the stick held is let go";
}

// Within 30 of the axis the camera looks from the front; beyond it from the circle of 505
// with a field of view of 30, which stays after coming back inside.
struct CameraCase {
    const char* name;
    Vec3 position;
    float yaw;
    Vec3 eye;
    Vec3 lookAt;
    float fieldOfView;
};

void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << c.name;
}

class FollowCamera : public PlayTest, public ::testing::WithParamInterface<CameraCase> {};

// The point the camera's angles look at, at the given distance.
Vec3 Sight(const Camera& camera, float distance) {
    Vec3 out;
    PointAtAngles(&camera.position, &out, camera.rotation.y, camera.rotation.x, distance);
    return out;
}

TEST_P(FollowCamera, PlacesTheEyeByTheTwoRules) {
    const CameraCase& c = GetParam();
    AddPlayer(c.position, c.yaw);
    PlaceFollowCamera(g);
    EXPECT_NEAR(g.camera.position.x, c.eye.x, 0.01f);
    EXPECT_NEAR(g.camera.position.y, c.eye.y, 0.01f);
    EXPECT_NEAR(g.camera.position.z, c.eye.z, 0.01f);
    const float d = std::sqrt((c.lookAt.x - c.eye.x) * (c.lookAt.x - c.eye.x) +
                              (c.lookAt.y - c.eye.y) * (c.lookAt.y - c.eye.y) +
                              (c.lookAt.z - c.eye.z) * (c.lookAt.z - c.eye.z));
    const Vec3 seen = Sight(g.camera, d);
    EXPECT_NEAR(seen.x, c.lookAt.x, 0.05f);
    EXPECT_NEAR(seen.y, c.lookAt.y, 0.05f);
    EXPECT_NEAR(seen.z, c.lookAt.z, 0.05f);
    EXPECT_FLOAT_EQ(g.fieldOfView, c.fieldOfView);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FollowCamera,
    ::testing::Values(
        CameraCase{"OnTheAxis", {0, 20, 0}, 0, {0, 70, 500}, {0, 20, 0}, 60},
        CameraCase{"Inside30", {20, 10, -20}, 90, {0, 60, 500}, {20, 10, -20}, 60},
        // d = (100, 0, 0) + (0, 0, 1) normalised.
        CameraCase{"OutsideOnX", {100, 20, 0}, 0, {504.975f, 95, 5.0497f}, {0, -15, 0}, 30},
        // d = (0, 0, 200) + (1, 0, 0) normalised.
        CameraCase{"OutsideOnZ", {0, 0, 200}, 90, {2.525f, 75, 504.994f}, {0, -35, 0}, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerMotion, CameraFieldOfViewStays30AfterComingBackInside) {
    Actor* p = AddPlayer({100, 0, 0}, 0);
    PlaceFollowCamera(g);
    ASSERT_FLOAT_EQ(g.fieldOfView, 30.0f);
    p->position = {0, 0, 0};
    PlaceFollowCamera(g);
    EXPECT_FLOAT_EQ(g.fieldOfView, 30.0f);
    EXPECT_NEAR(g.camera.position.z, 500.0f, kTolerance);
}

TEST_F(PlayerMotion, WithoutAPlayerTheCameraStandsAtTheFixedPoint) {
    g.camera.rotation = {12, 34, 0};
    PlaceFollowCamera(g);
    EXPECT_FLOAT_EQ(g.camera.position.x, 5.6f);
    EXPECT_FLOAT_EQ(g.camera.position.y, 206.2f);
    EXPECT_FLOAT_EQ(g.camera.position.z, 1080.9f);
    EXPECT_FLOAT_EQ(g.camera.rotation.y, 34.0f) << "its rotation is not changed";
}

}  // namespace
