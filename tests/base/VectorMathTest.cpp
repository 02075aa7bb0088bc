// SPDX-License-Identifier: GPL-3.0-or-later
// Vector maths: directions from angles, the game's angle helpers, the 2D triangle tests, the
// dominant axis and the two-sided segment/triangle test, each as a table of cases.
#include "base/VectorMath.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// An absolute tolerance, suited to the small coordinates in these tables. It absorbs the rounding
// in the float sines, cosines and square roots.
constexpr float kTolerance = 1e-4f;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Works for any case type with a label member, but the type has to be named where it is passed, as
// in CaseName<EdgeCase>. The labels become parts of test names: unique within a table, and made of
// letters, digits and underscores.
template <typename T>
std::string CaseName(const ::testing::TestParamInfo<T>& info) {
    return info.param.label;
}

// Angles are in degrees. Yaw turns from +z towards +x, and a positive pitch points down, towards
// -y.
struct AtAnglesCase {
    const char* label;
    Vec3 position;
    float yaw;
    float pitch;
    float distance;
    Vec3 expected;
};

// GoogleTest looks this up through the argument's type and prints the label on a failure, not the
// bytes of the struct. The other case types have the same helper.
void PrintTo(const AtAnglesCase& c, std::ostream* os) { *os << c.label; }

class PointAtAnglesTable : public ::testing::TestWithParam<AtAnglesCase> {};

TEST_P(PointAtAnglesTable, MovesAlongTheDirection) {
    const AtAnglesCase& c = GetParam();
    // The start value matches no expected result, so a function that failed to write its output
    // could not pass.
    Vec3 out{99, 99, 99};
    PointAtAngles(&c.position, &out, c.yaw, c.pitch, c.distance);
    ExpectNear(out, c.expected);
    // The same object may be both the position and the result.
    Vec3 inPlace = c.position;
    PointAtAngles(&inPlace, &inPlace, c.yaw, c.pitch, c.distance);
    ExpectNear(inPlace, c.expected);
}

// The offset is distance x (sin yaw cos pitch, -sin pitch, cos yaw cos pitch). For the diagonal
// row, 2 x 0.7071 x 0.7071 = 1 is added to x and z, and 1.4142 is taken from y. Looking straight
// up or down makes cos pitch 0, so the yaw of 45 has no effect there.
INSTANTIATE_TEST_SUITE_P(
    Directions, PointAtAnglesTable,
    ::testing::Values(AtAnglesCase{"yaw0_faces_plus_z", {}, 0, 0, 3, {0, 0, 3}},
                      AtAnglesCase{"yaw90_faces_plus_x", {}, 90, 0, 2, {2, 0, 0}},
                      AtAnglesCase{"yaw180_faces_minus_z", {}, 180, 0, 2, {0, 0, -2}},
                      AtAnglesCase{"yaw270_faces_minus_x", {}, 270, 0, 1, {-1, 0, 0}},
                      AtAnglesCase{"pitch90_looks_down", {}, 0, 90, 2, {0, -2, 0}},
                      AtAnglesCase{"pitch_minus90_looks_up", {}, 45, -90, 2, {0, 2, 0}},
                      AtAnglesCase{"negative_distance_goes_back", {}, 90, 0, -2, {-2, 0, 0}},
                      AtAnglesCase{"zero_distance_stays", {1, 2, 3}, 33, 12, 0, {1, 2, 3}},
                      AtAnglesCase{"offset_start_diagonal", {1, 1, 1}, 45, 45, 2,
                                   {2, 1 - 1.4142135f, 2}}),
    CaseName<AtAnglesCase>);

// The result is not a plain difference. It is a - b - 180, or a - b + 180 when b is the greater,
// so equal angles give -180 and angles half a turn apart give 0.
struct AngleDifferenceCase {
    const char* label;
    float a;
    float b;
    float expected;
};

void PrintTo(const AngleDifferenceCase& c, std::ostream* os) { *os << c.label; }

class AngleDifferenceTable : public ::testing::TestWithParam<AngleDifferenceCase> {};

TEST_P(AngleDifferenceTable, ShiftsByHalfATurn) {
    const AngleDifferenceCase& c = GetParam();
    EXPECT_FLOAT_EQ(AngleDifference(c.a, c.b), c.expected);
}

// 10 and 20 give -10 + 180 = 170, while 20 and 10 give 10 - 180 = -170. Swapping the arguments
// flips the sign here, but equal angles give -180 in either order. Inputs are not first brought
// into 0 to 360: -30 and -90 give 60 - 180 = -120.
INSTANTIATE_TEST_SUITE_P(
    Cases, AngleDifferenceTable,
    ::testing::Values(AngleDifferenceCase{"b_greater_wraps", 10, 20, 170},
                      AngleDifferenceCase{"a_greater", 20, 10, -170},
                      AngleDifferenceCase{"equal", 5, 5, -180},
                      AngleDifferenceCase{"across_zero", 0, 359, -179},
                      AngleDifferenceCase{"large_a", 350, 10, 160},
                      AngleDifferenceCase{"negative_b", -30, -90, -120}),
    CaseName<AngleDifferenceCase>);

// Here z is the height and the heading lies in the x-y pair, unlike PointAtAngles, where y is the
// height. The heading starts at +y and turns towards +x. The elevation is negative for a target
// above, the same sense as pitch.
struct TowardsCase {
    const char* label;
    Vec3 from;
    Vec3 to;
    float expected0;  // elevation from z
    float expected1;  // heading in the x-y pair
};

void PrintTo(const TowardsCase& c, std::ostream* os) { *os << c.label; }

class AnglesTowardsTable : public ::testing::TestWithParam<TowardsCase> {};

TEST_P(AnglesTowardsTable, GivesBothAngles) {
    const TowardsCase& c = GetParam();
    float out[2] = {99, 99};
    AnglesTowards(&c.from, &c.to, out);
    EXPECT_NEAR(out[0], c.expected0, 1e-3f);
    EXPECT_NEAR(out[1], c.expected1, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnglesTowardsTable,
    ::testing::Values(TowardsCase{"same_point", {1, 2, 3}, {1, 2, 3}, 0, 180},
                      TowardsCase{"plus_y", {}, {0, 4, 0}, 0, 0},
                      TowardsCase{"minus_y", {}, {0, -4, 0}, 0, 180},
                      TowardsCase{"plus_x_without_y_is_behind", {}, {3, 0, 0}, 0, 90},
                      TowardsCase{"diagonal_positive_y", {}, {1, 1, 0}, 0, 45},
                      TowardsCase{"diagonal_negative_y", {}, {1, -1, 0}, 0, 135},
                      TowardsCase{"rising", {}, {1, 1, 1.41421356f}, -45, 45},
                      TowardsCase{"falling", {5, 5, 5}, {5, 6, 4}, 45, 0},
                      // h becomes 0.01 straight overhead: the elevation is not quite 90.
                      TowardsCase{"straight_up", {}, {0, 0, 5}, -89.8854f, 180}),
    CaseName<TowardsCase>);

// The sign is that of the cross product (b - a) x (p - a): 1 when p lies to the left of the
// direction from a to b, with the second axis pointing up.
struct EdgeCase {
    const char* label;
    Vec2 p;
    Vec2 a;
    Vec2 b;
    int expected;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.label; }

class EdgeSideTable : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeSideTable, GivesTheSign) {
    const EdgeCase& c = GetParam();
    EXPECT_EQ(EdgeSide2D(&c.p, &c.a, &c.b), c.expected);
}

// The line has no ends: (2, 0) lies beyond b and still gives 0. For the first row the product is 1
// x 1 - 0 x 0.5 = 1. A line whose two points coincide has no direction, so any p gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, EdgeSideTable,
    ::testing::Values(EdgeCase{"above_plus_u_line", {0.5f, 1}, {0, 0}, {1, 0}, 1},
                      EdgeCase{"below_plus_u_line", {0.5f, -1}, {0, 0}, {1, 0}, -1},
                      EdgeCase{"on_line", {2, 0}, {0, 0}, {1, 0}, 0},
                      EdgeCase{"reversed_line_flips", {0.5f, 1}, {1, 0}, {0, 0}, -1},
                      EdgeCase{"degenerate_line", {3, 4}, {1, 1}, {1, 1}, 0}),
    CaseName<EdgeCase>);

struct TriangleCase {
    const char* label;
    Vec2 p;
    Vec2 a;
    Vec2 b;
    Vec2 c;
    bool expected;
};

void PrintTo(const TriangleCase& c, std::ostream* os) { *os << c.label; }

class PointInTriangleTable : public ::testing::TestWithParam<TriangleCase> {};

// The point is inside when it is on the same side of all three edges and on none of them. That
// makes the test independent of winding, and a point on an edge shared by two triangles belongs to
// neither.
TEST_P(PointInTriangleTable, StrictlyInside) {
    const TriangleCase& c = GetParam();
    EXPECT_EQ(PointInTriangle2D(&c.p, &c.a, &c.b, &c.c), c.expected);
}

// (1, 1) is to the left of the edge from a to b but to the right of the edge from b to c, so the
// signs disagree. In the degenerate triangle all three signs are 0; they agree, but must not count
// as inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointInTriangleTable,
    ::testing::Values(
        TriangleCase{"inside_ccw", {0.2f, 0.2f}, {0, 0}, {1, 0}, {0, 1}, true},
        TriangleCase{"inside_cw", {0.2f, 0.2f}, {0, 0}, {0, 1}, {1, 0}, true},
        TriangleCase{"outside", {1, 1}, {0, 0}, {1, 0}, {0, 1}, false},
        TriangleCase{"on_edge_ab", {0.5f, 0}, {0, 0}, {1, 0}, {0, 1}, false},
        TriangleCase{"on_hypotenuse", {0.5f, 0.5f}, {0, 0}, {1, 0}, {0, 1}, false},
        TriangleCase{"on_corner", {1, 0}, {0, 0}, {1, 0}, {0, 1}, false},
        TriangleCase{"degenerate_triangle", {0.5f, 0.5f}, {0, 0}, {1, 1}, {2, 2}, false}),
    CaseName<TriangleCase>);

// The expected value is a component index: 0 for x, 1 for y, 2 for z.
struct AxisCase {
    const char* label;
    Vec3 normal;
    int expected;
};

void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.label; }

class DominantAxisTable : public ::testing::TestWithParam<AxisCase> {};

TEST_P(DominantAxisTable, LargestAbsoluteComponentEarlierOnTie) {
    const AxisCase& c = GetParam();
    EXPECT_EQ(DominantAxis(&c.normal), c.expected);
}

// The ties fix the order of the comparisons: a later axis has to be strictly larger to win. The
// rows with negative components fail if the sign is not removed first.
INSTANTIATE_TEST_SUITE_P(
    Cases, DominantAxisTable,
    ::testing::Values(AxisCase{"tie_y_z", {0, 0.7071f, 0.7071f}, 1},
                      AxisCase{"tie_x_y", {0.7071f, 0.7071f, 0}, 0},
                      AxisCase{"tie_all", {0.5f, 0.5f, 0.5f}, 0},
                      AxisCase{"tie_x_z", {-0.7071f, 0, 0.7071f}, 0},
                      AxisCase{"z_only", {0, 0, 1}, 2},
                      AxisCase{"negative_x", {-0.9f, 0.1f, 0.3f}, 0},
                      AxisCase{"negative_z", {0.1f, -0.2f, -0.9f}, 2},
                      AxisCase{"negative_y", {0.1f, -0.95f, 0.2f}, 1}),
    CaseName<AxisCase>);

// The normal is (p1 - p0) x (p2 - p0) at unit length, so swapping p1 and p2 reverses it.
struct NormalCase {
    const char* label;
    Vec3 p0;
    Vec3 p1;
    Vec3 p2;
    Vec3 expected;
};

void PrintTo(const NormalCase& c, std::ostream* os) { *os << c.label; }

class PlaneNormalTable : public ::testing::TestWithParam<NormalCase> {};

TEST_P(PlaneNormalTable, CounterClockwiseFacesTheViewer) {
    const NormalCase& c = GetParam();
    Vec3 n{9, 9, 9};
    PlaneNormal(&n, &c.p0, &c.p1, &c.p2);
    ExpectNear(n, c.expected);
}

// The scaled row has the product (2, 0, 0) x (0, 0, 2) = (0, -4, 0), which shows that the length
// is divided out. The slanted row starts away from the origin, so it fails if p0 is not
// subtracted: its edges (1, 0, 0) and (0, 1, 1) give (0, -1, 1) before scaling.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaneNormalTable,
    ::testing::Values(NormalCase{"xy_ccw", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                      NormalCase{"xy_cw", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
                      NormalCase{"xz_scaled", {0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {0, -1, 0}},
                      NormalCase{"offset_slanted", {1, 1, 1}, {2, 1, 1}, {1, 2, 2},
                                 {0, -0.70710678f, 0.70710678f}}),
    CaseName<NormalCase>);

// The inputs give whole or simple results: the offset (3, 4, 0) has length 5, and (0, 3, -4) also
// has length 5. Normalize changes its argument in place. Sin and Cos take radians, unlike the
// functions above that take angles in degrees.
TEST(VectorBasics, DotDistanceNormalize) {
    const Vec3 a{1, 2, 3};
    const Vec3 b{4, -5, 6};
    EXPECT_FLOAT_EQ(Dot(&a, &b), 4 - 10 + 18);
    const Vec3 c{4, 6, 3};
    EXPECT_FLOAT_EQ(Distance(&a, &c), 5.0f);
    Vec3 v{0, 3, -4};
    Normalize(&v);
    ExpectNear(v, {0, 0.6f, -0.8f});
    EXPECT_FLOAT_EQ(Abs(-2.5f), 2.5f);
    EXPECT_FLOAT_EQ(Sqrt(16.0f), 4.0f);
    EXPECT_NEAR(Sin(90 * kDegToRad), 1.0f, 1e-6f);
    EXPECT_NEAR(Cos(180 * kDegToRad), -1.0f, 1e-6f);
}

// c0, c1 and c2 are the triangle's corners, a and b the ends of the segment.
struct SegmentCase {
    const char* label;
    Vec3 c0;
    Vec3 c1;
    Vec3 c2;
    Vec3 a;
    Vec3 b;
    bool expected;
    Vec3 hit;  // checked when expected is true
};

void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.label; }

class SegmentHitsTriangleTable : public ::testing::TestWithParam<SegmentCase> {};

// The bounds differ by kind: a segment that just touches the plane with either end counts, but a
// crossing point on the triangle's edge does not.
TEST_P(SegmentHitsTriangleTable, TwoSidedWithInclusivePlaneBounds) {
    const SegmentCase& c = GetParam();
    const Vec3 untouched{77, 77, 77};
    Vec3 hit = untouched;
    EXPECT_EQ(SegmentHitsTriangle(&c.c0, &c.c1, &c.c2, &c.a, &c.b, &hit), c.expected);
    // The hit is left unchecked on a miss, because a crossing of the plane outside the triangle
    // makes no promise about it. The test after this table covers the misses that must leave it
    // alone.
    if (c.expected) {
        ExpectNear(hit, c.hit);
    }
}

// A right triangle in the plane y = 0, so a segment crosses its plane where y changes sign and the
// expected hits can be read off directly.
constexpr Vec3 kT0{0, 0, 0};
constexpr Vec3 kT1{1, 0, 0};
constexpr Vec3 kT2{0, 0, 1};

// The slanted segment meets the plane halfway, at (0.2, 0, 0.2); the one from y = -1 to 3 does so
// after a quarter of its length. A segment lying in the plane has no single crossing, and a
// division by its zero change in distance must be avoided; it is reported at its start. The last
// triangle faces along x, so the inside test has to work in y and z there.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentHitsTriangleTable,
    ::testing::Values(
        SegmentCase{"crosses", kT0, kT1, kT2, {0.2f, 1, 0.2f}, {0.2f, -1, 0.2f}, true,
                    {0.2f, 0, 0.2f}},
        SegmentCase{"crosses_other_way", kT0, kT1, kT2, {0.2f, -1, 0.2f}, {0.2f, 3, 0.2f},
                    true, {0.2f, 0, 0.2f}},
        SegmentCase{"reversed_winding", kT0, kT2, kT1, {0.2f, 1, 0.2f}, {0.2f, -1, 0.2f}, true,
                    {0.2f, 0, 0.2f}},
        SegmentCase{"stops_short", kT0, kT1, kT2, {0.2f, 1, 0.2f}, {0.2f, 0.5f, 0.2f}, false,
                    {}},
        SegmentCase{"ends_on_plane", kT0, kT1, kT2, {0.2f, 1, 0.2f}, {0.2f, 0, 0.2f}, true,
                    {0.2f, 0, 0.2f}},
        SegmentCase{"starts_on_plane", kT0, kT1, kT2, {0.3f, 0, 0.1f}, {0.3f, 2, 0.1f}, true,
                    {0.3f, 0, 0.1f}},
        SegmentCase{"crosses_plane_outside", kT0, kT1, kT2, {2, 1, 2}, {2, -1, 2}, false, {}},
        SegmentCase{"through_an_edge", kT0, kT1, kT2, {0.5f, 1, 0}, {0.5f, -1, 0}, false, {}},
        SegmentCase{"slanted", kT0, kT1, kT2, {0, 1, 0}, {0.4f, -1, 0.4f}, true,
                    {0.2f, 0, 0.2f}},
        SegmentCase{"lying_in_plane_hits_at_start", kT0, kT1, kT2, {0.1f, 0, 0.1f},
                    {0.3f, 0, 0.3f}, true, {0.1f, 0, 0.1f}},
        SegmentCase{"x_facing_triangle", {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0.25f, 0.25f},
                    {1, 0.25f, 0.25f}, true, {0, 0.25f, 0.25f}}),
    CaseName<SegmentCase>);

// The segment stops at y = 0.5, above the plane, so no crossing point exists and the caller's
// earlier value must survive.
TEST(SegmentHitsTriangle, MissOfThePlaneLeavesHitUnwritten) {
    Vec3 hit{77, 77, 77};
    const Vec3 a{0.2f, 1, 0.2f};
    const Vec3 b{0.2f, 0.5f, 0.2f};
    EXPECT_FALSE(SegmentHitsTriangle(&kT0, &kT1, &kT2, &a, &b, &hit));
    ExpectNear(hit, {77, 77, 77});
}

}  // namespace
