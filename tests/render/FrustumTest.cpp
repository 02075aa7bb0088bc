// SPDX-License-Identifier: GPL-3.0-or-later
// Sphere culling against the frustum planes: touching the outside of a plane culls, a hair
// inside draws, and every plane in the list can reject.
#include "platform/Renderer.h"
#include "render/View.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A box frustum: inside where -100 < x < 100, -50 < y < 50, -1000 < z < -10.
void SetBoxFrustum() {
    const float planes[6][4] = {
        {-1, 0, 0, 100},   // right
        {1, 0, 0, 100},    // left
        {0, 1, 0, 50},     // bottom
        {0, -1, 0, 50},    // top
        {0, 0, 1, 1000},   // far
        {0, 0, -1, -10},   // near
    };
    for (int p = 0; p < 6; ++p) {
        for (int e = 0; e < 4; ++e) {
            viewState.frustum[p][e] = planes[p][e];
        }
    }
}

struct SphereCase {
    const char* label;
    float x, y, z, radius;
    int expected;
};

class SphereCulling : public ::testing::TestWithParam<SphereCase> {};

TEST_P(SphereCulling, Decides) {
    SetBoxFrustum();
    const SphereCase& c = GetParam();
    EXPECT_EQ(SphereInFrustum(c.x, c.y, c.z, c.radius), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Planes, SphereCulling,
    ::testing::Values(SphereCase{"centre", 0, 0, -500, 0, 1},
                      SphereCase{"point_on_right_plane", 100, 0, -500, 0, 0},
                      SphereCase{"point_hair_inside_right", 99.99f, 0, -500, 0, 1},
                      SphereCase{"point_on_left_plane", -100, 0, -500, 0, 0},
                      SphereCase{"point_on_bottom_plane", 0, -50, -500, 0, 0},
                      SphereCase{"point_on_top_plane", 0, 50, -500, 0, 0},
                      SphereCase{"point_on_far_plane", 0, 0, -1000, 0, 0},
                      SphereCase{"point_hair_inside_far", 0, 0, -999.9f, 0, 1},
                      SphereCase{"point_on_near_plane", 0, 0, -10, 0, 0},
                      SphereCase{"point_hair_inside_near", 0, 0, -10.01f, 0, 1},
                      SphereCase{"outside_touching", 110, 0, -500, 10, 0},
                      SphereCase{"outside_overlapping", 109, 0, -500, 10, 1},
                      SphereCase{"behind_eye", 0, 0, 20, 5, 0},
                      SphereCase{"big_sphere_around_all", 0, 0, 0, 5000, 1},
                      // Outside two planes near a corner but inside each by its radius:
                      // the test is conservative and draws it.
                      SphereCase{"corner_region", 107, 57, -500, 10, 1}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace

#include "GlTestWindow.h"
#include "render/View.h"
#include "tests/ViewHelpers.h"

namespace {

struct ViewCase {
    const char* label;
    float yaw, pitch;
    float x, y, z, radius;
    int expected;
};

class ExtractedFrustum : public ::testing::TestWithParam<ViewCase> {};

// The planes come from the real view set-up: eye at the origin, 60 degrees vertical, aspect
// 4/3, near 10, far 2500.
TEST_P(ExtractedFrustum, CullsAroundTheEye) {
    REQUIRE_WINDOW(800, 600);
    const ViewCase& c = GetParam();
    viewState.position[0] = viewState.position[1] = viewState.position[2] = 0.0f;
    viewState.yaw = c.yaw;
    viewState.pitch = c.pitch;
    viewState.roll = 0.0f;
    viewState.fieldOfView = 60.0f;
    viewState.updateFrustum = 1;
    SetupView3D();
    EXPECT_EQ(SphereInFrustum(c.x, c.y, c.z, c.radius), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Views, ExtractedFrustum,
    ::testing::Values(
        // Yaw 180 looks down -z, yaw 0 down +z, yaw 90 down +x.
        ViewCase{"ahead_yaw180", 180, 0, 0, 0, -100, 0, 1},
        ViewCase{"behind_yaw180", 180, 0, 0, 0, 100, 1, 0},
        ViewCase{"ahead_yaw0", 0, 0, 0, 0, 100, 0, 1},
        ViewCase{"behind_yaw0", 0, 0, 0, 0, -100, 1, 0},
        ViewCase{"ahead_yaw90", 90, 0, 100, 0, 0, 0, 1},
        ViewCase{"closer_than_near", 180, 0, 0, 0, -5, 0, 0},
        ViewCase{"near_reached_by_radius", 180, 0, 0, 0, -5, 6, 1},
        ViewCase{"beyond_far", 180, 0, 0, 0, -2600, 50, 0},
        ViewCase{"inside_far", 180, 0, 0, 0, -2400, 0, 1},
        // Half the vertical angle is 30 degrees: at distance 100 the edge is 57.7 up.
        ViewCase{"above_top_edge", 180, 0, 0, 60, -100, 1, 0},
        ViewCase{"below_top_edge", 180, 0, 0, 55, -100, 0, 1},
        // Pitch 90 looks straight down.
        ViewCase{"pitched_down_below", 180, 90, 0, -100, 0, 0, 1},
        ViewCase{"pitched_down_ahead", 180, 90, 0, 0, -100, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ExtractedFrustum, FrozenWhenUpdatesAreOff) {
    REQUIRE_WINDOW(800, 600);
    LookDownMinusZ();
    SetupView3D();
    viewState.updateFrustum = 0;
    viewState.yaw = 0.0f;  // turn round: the planes stay those of the old view
    SetupView3D();
    EXPECT_EQ(SphereInFrustum(0, 0, -100, 0), 1);
    EXPECT_EQ(SphereInFrustum(0, 0, 100, 0), 0);
    viewState.updateFrustum = 1;
    SetupView3D();
    EXPECT_EQ(SphereInFrustum(0, 0, 100, 0), 1);
}

}  // namespace
