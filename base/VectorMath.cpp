// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's vector maths: float wrappers, plane normals, movement along angles, the game's
// angle helpers, the 2D triangle tests and the two-sided segment/triangle test of the shadow
// rays. UnprojectScreenPoint lives in world/UnprojectScreenPoint.cpp: it needs GL and the
// renderer, which the pure maths does not.
#include "base/VectorMath.h"

#include <cmath>

float Sqrt(float value) { return std::sqrt(value); }

float Abs(float value) { return std::fabs(value); }

float Sin(float radians) { return std::sin(radians); }

float Cos(float radians) { return std::cos(radians); }

float Dot(const Vec3* a, const Vec3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

float Distance(const Vec3* a, const Vec3* b) {
    const float dx = a->x - b->x;
    const float dy = a->y - b->y;
    const float dz = a->z - b->z;
    return Sqrt(dx * dx + dy * dy + dz * dz);
}

void Normalize(Vec3* v) {
    const float length = Sqrt(Dot(v, v));
    v->x /= length;
    v->y /= length;
    v->z /= length;
}

void PlaneNormal(Vec3* out, const Vec3* p0, const Vec3* p1, const Vec3* p2) {
    const Vec3 a{p1->x - p0->x, p1->y - p0->y, p1->z - p0->z};
    const Vec3 b{p2->x - p0->x, p2->y - p0->y, p2->z - p0->z};
    Vec3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    Normalize(&n);
    *out = n;
}

void PointAtAngles(const Vec3* position, Vec3* out, float yaw, float pitch, float distance) {
    const double a = static_cast<double>(yaw * kDegToRad);
    const double b = static_cast<double>(pitch * kDegToRad);
    const double d = distance;
    // Read the position before writing: out may be the same object.
    const Vec3 p = *position;
    out->x = static_cast<float>(p.x + d * std::cos(b) * std::sin(a));
    out->y = static_cast<float>(p.y - d * std::sin(b));
    out->z = static_cast<float>(p.z + d * std::cos(b) * std::cos(a));
}

// x and y are the horizontal pair here and z the height, as the game's callers use it.
void AnglesTowards(const Vec3* from, const Vec3* to, float* out) {
    const double dx = to->x - from->x;
    const double dy = to->y - from->y;
    const double dz = to->z - from->z;
    double h = std::sqrt(dx * dx + dy * dy);
    if (h == 0.0) {
        h = 0.01;
    }
    double r = std::sqrt(h * h + dz * dz);
    if (r == 0.0) {
        r = 0.01;
    }
    const double s = std::asin(dx / h) / kDegToRad;
    out[1] = static_cast<float>(dy > 0.0 ? s : 180.0 - s);
    out[0] = static_cast<float>(-std::asin(dz / r) / kDegToRad);
}

float AngleDifference(float a, float b) {
    if (b > a) {
        b -= 360.0f;
    }
    return a - 180.0f - b;
}

int EdgeSide2D(const Vec2* p, const Vec2* a, const Vec2* b) {
    const float side = (p->v - a->v) * (b->u - a->u) - (p->u - a->u) * (b->v - a->v);
    if (side > 0.0f) {
        return 1;
    }
    return side < 0.0f ? -1 : 0;
}

bool PointInTriangle2D(const Vec2* p, const Vec2* a, const Vec2* b, const Vec2* c) {
    const int sum = EdgeSide2D(p, a, b) + EdgeSide2D(p, b, c) + EdgeSide2D(p, c, a);
    return sum == 3 || sum == -3;
}

int DominantAxis(const Vec3* normal) {
    const float x = Abs(normal->x);
    const float y = Abs(normal->y);
    const float z = Abs(normal->z);
    if (x >= y && x >= z) {
        return 0;
    }
    return y >= z ? 1 : 2;
}

namespace {

// Drops the component of the dominant axis: 0 keeps (y, z), 1 keeps (x, z), 2 keeps (x, y).
Vec2 ProjectOnAxis(const Vec3* p, int axis) {
    switch (axis) {
        case 0:
            return Vec2{p->y, p->z};
        case 1:
            return Vec2{p->x, p->z};
        default:
            return Vec2{p->x, p->y};
    }
}

}  // namespace

bool SegmentHitsTriangle(const Vec3* c0, const Vec3* c1, const Vec3* c2, const Vec3* a,
                         const Vec3* b, Vec3* hit) {
    Vec3 n;
    PlaneNormal(&n, c0, c1, c2);
    const float dP = Dot(&n, c0);
    const float dA = Dot(&n, a);
    const float dB = Dot(&n, b);
    const bool crosses = (dA <= dP && dP <= dB) || (dB <= dP && dP <= dA);
    if (!crosses) {
        return false;
    }
    float denominator = dB - dA;
    if (denominator == 0.0f) {
        denominator = 0.00001f;
    }
    const float f = (dP - dA) / denominator;
    const Vec3 point{a->x + (b->x - a->x) * f, a->y + (b->y - a->y) * f,
                     a->z + (b->z - a->z) * f};
    *hit = point;
    const int axis = DominantAxis(&n);
    const Vec2 p = ProjectOnAxis(&point, axis);
    const Vec2 q0 = ProjectOnAxis(c0, axis);
    const Vec2 q1 = ProjectOnAxis(c1, axis);
    const Vec2 q2 = ProjectOnAxis(c2, axis);
    return PointInTriangle2D(&p, &q0, &q1, &q2);
}
