// SPDX-License-Identifier: GPL-3.0-or-later
// Vec3 and the engine's small set of geometric functions: float wrappers of the maths library,
// plane normals, direction from angles, the two game angle helpers, the 2D point-in-triangle
// test, the two-sided segment/triangle test of the lightmap builder and the screen-to-world
// unprojection of mouse picking. Y is up; angles are degrees except for Sin and Cos (radians).
#pragma once

#include <cstdint>

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A point on a coordinate plane, used inside the triangle tests.
struct Vec2 {
    float u = 0.0f;
    float v = 0.0f;
};

// Degrees to radians (multiply) and radians to degrees (divide).
constexpr float kDegToRad = 0.017453292f;

float Sqrt(float value);
float Abs(float value);
float Sin(float radians);
float Cos(float radians);

float Dot(const Vec3* a, const Vec3* b);
float Distance(const Vec3* a, const Vec3* b);
void Normalize(Vec3* v);
void PlaneNormal(Vec3* out, const Vec3* p0, const Vec3* p1, const Vec3* p2);
void PointAtAngles(const Vec3* position, Vec3* out, float yaw, float pitch, float distance);
void AnglesTowards(const Vec3* from, const Vec3* to, float* out);
float AngleDifference(float a, float b);
int EdgeSide2D(const Vec2* p, const Vec2* a, const Vec2* b);
bool PointInTriangle2D(const Vec2* p, const Vec2* a, const Vec2* b, const Vec2* c);
int DominantAxis(const Vec3* normal);
bool SegmentHitsTriangle(const Vec3* c0, const Vec3* c1, const Vec3* c2, const Vec3* a,
                         const Vec3* b, Vec3* hit);
