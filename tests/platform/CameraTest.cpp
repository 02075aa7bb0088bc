// SPDX-License-Identifier: GPL-3.0-or-later
// Camera: the three moves along its angles and aiming at a point, including the points with no
// horizontal offset.
#include "platform/Camera.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Drives a Camera through its moves and its aiming, and compares position and angles with worked
// values. Two tables feed two parameterised tests: one makes a single move from a given pose and
// checks where it ends, the other aims at a target and checks the angles. The last test joins both
// halves by aiming and then moving forward. ExpectNear compares component by component, so a
// failure tells which axis is off, and a tolerance of 0 demands equal values.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

enum class Move { Forward, Sideways, Down };

struct MoveCase {
    const char* label;
    Vec3 start;
    float pitch;
    float yaw;
    Move move;
    float distance;
    Vec3 expected;
};

// GoogleTest finds this overload by the argument's namespace, so it has to stay beside MoveCase; a
// failing case then prints its label.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.label; }

class CameraMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CameraMoves, EndsWhereExpected) {
    const MoveCase& c = GetParam();
    Camera cam;
    cam.position = c.start;
    // Roll is 12 in every case while the expected positions leave it out, so a move that let roll
    // bend its direction would fail.
    cam.rotation = {c.pitch, c.yaw, 12.0f};
    switch (c.move) {
        case Move::Forward:
            cam.MoveForward(c.distance);
            break;
        case Move::Sideways:
            cam.MoveSideways(c.distance);
            break;
        case Move::Down:
            cam.MoveDown(c.distance);
            break;
    }
    ExpectNear(cam.position, c.expected);
    ExpectNear(cam.rotation, {c.pitch, c.yaw, 12.0f}, 0.0f);
}

// The forward rows fit the direction (sin yaw * cos pitch, -sin pitch, cos yaw * cos pitch). For
// "backward", yaw 180 faces -z and distance -2 turns that round, which ends at z = +2.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraMoves,
    ::testing::Values(
        MoveCase{"forward_yaw90", {}, 0, 90, Move::Forward, 10, {10, 0, 0}},
        MoveCase{"forward_yaw0", {1, 2, 3}, 0, 0, Move::Forward, 2, {1, 2, 5}},
        MoveCase{"forward_looking_down", {}, 90, 0, Move::Forward, 3, {0, -3, 0}},
        MoveCase{"backward", {}, 0, 180, Move::Forward, -2, {0, 0, 2}},
        MoveCase{"sideways_yaw0", {}, 0, 0, Move::Sideways, 3, {3, 0, 0}},
        MoveCase{"sideways_yaw90", {}, 0, 90, Move::Sideways, 3, {0, 0, -3}},
        MoveCase{"sideways_ignores_pitch", {}, 45, 0, Move::Sideways, 2, {2, 0, 0}},
        MoveCase{"down", {}, 0, 0, Move::Down, 4, {0, -4, 0}},
        MoveCase{"up", {0, 1, 0}, 0, 0, Move::Down, -4, {0, 5, 0}},
        // Looking down, the view's downward axis points backwards.
        MoveCase{"down_while_looking_down", {}, 90, 0, Move::Down, 2, {0, 0, -2}}),
    [](const auto& info) { return std::string(info.param.label); });

struct LookCase {
    const char* label;
    Vec3 position;
    Vec3 startRotation;
    Vec3 target;
    float pitch;
    float yaw;
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.label; }

class CameraLookAt : public ::testing::TestWithParam<LookCase> {};

TEST_P(CameraLookAt, AimsAtThePoint) {
    const LookCase& c = GetParam();
    Camera cam;
    cam.position = c.position;
    cam.rotation = c.startRotation;
    cam.LookAt(c.target.x, c.target.y, c.target.z);
    EXPECT_NEAR(cam.rotation.x, c.pitch, 1e-3f);
    EXPECT_NEAR(cam.rotation.y, c.yaw, 1e-3f);
    EXPECT_EQ(cam.rotation.z, c.startRotation.z) << "roll is kept";
    ExpectNear(cam.position, c.position, 0.0f);
}

// Yaw is compared as a plain number, not modulo 360: (-1, 0, 1) must give -45 and not 315, while
// (-5, 0, 0) must give 270. In "raised_diagonal" the horizontal offset is sqrt(2) and so is the
// rise, hence pitch -45.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraLookAt,
    ::testing::Values(
        LookCase{"ahead", {}, {}, {0, 0, 5}, 0, 0},
        LookCase{"behind", {}, {}, {0, 0, -5}, 0, 180},
        LookCase{"plus_x", {}, {}, {5, 0, 0}, 0, 90},
        LookCase{"minus_x", {}, {}, {-5, 0, 0}, 0, 270},
        LookCase{"back_left", {}, {}, {-1, 0, -1}, 0, 225},
        LookCase{"front_left_below_zero", {}, {}, {-1, 0, 1}, 0, -45},
        LookCase{"raised_diagonal", {}, {}, {1, 1.41421356f, 1}, -45, 45},
        LookCase{"below_from_offset", {2, 3, 4}, {0, 0, 7}, {2, 0, 7}, 45, 0},
        LookCase{"straight_above_keeps_yaw", {1, 1, 1}, {10, 33, 5}, {1, 9, 1}, -90, 33},
        LookCase{"straight_below_keeps_yaw", {}, {-10, 200, 5}, {0, -2, 0}, 90, 200},
        LookCase{"own_position_changes_nothing", {4, 5, 6}, {15, 60, 5}, {4, 5, 6}, 15, 60}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Camera, ForwardAfterLookAtApproachesTheTarget) {
    const Vec3 targets[] = {{3, -2, 7}, {-8, 4, -1}, {0.5f, 9, -3}, {-2, -6, 2}};
    for (const Vec3& target : targets) {
        Camera cam;
        cam.position = {1, 1, 1};
        cam.LookAt(target.x, target.y, target.z);
        const float before = Distance(&cam.position, &target);
        // Ties the angle signs of LookAt to those of MoveForward. The first target is offset by
        // (2, -3, 6), a distance of 7, so 7 units forward must land on it.
        cam.MoveForward(before);
        EXPECT_NEAR(Distance(&cam.position, &target), 0.0f, 1e-3f)
            << target.x << " " << target.y << " " << target.z;
    }
}

}  // namespace
