// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry built in code for the game's models and scenes: small vector and transform maths,
// a triangle mesh with one texture coordinate per vertex, and the primitives everything is
// made of (ellipsoids, tapered tubes, boxes, extruded ring sectors, lathes, height fields).
// Coordinates are the engine's: y up, a model faces +z. Every primitive maps its texture
// coordinates into a rectangle of the skin, so one skin atlas serves a whole model.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

struct V3 {
    float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Dot3(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(V3 a) { return std::sqrt(Dot3(a, a)); }
inline V3 Normalised(V3 a) {
    const float l = Length(a);
    return l > 0 ? a * (1.0f / l) : V3{0, 1, 0};
}
inline V3 Lerp3(V3 a, V3 b, float t) { return a + (b - a) * t; }

// A rigid transform with scale: p' = m * p + t (rows of m).
struct Transform {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    V3 t;

    V3 Apply(V3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + t.x,
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + t.y,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + t.z};
    }
    V3 ApplyDirection(V3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
    }
};
Transform operator*(const Transform& a, const Transform& b);  // a after b
Transform Translation(V3 t);
Transform Scaling(V3 s);
// Rotation by degrees about x, then y, then z of the rotated frame (applied as Ry * Rx * Rz,
// the engine's drawing order: yaw, then pitch, then roll).
Transform Rotation(float pitchX, float yawY, float rollZ);
Transform RotationAxis(V3 axis, float degrees);

struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    float U(float s) const { return u0 + (u1 - u0) * s; }
    float V(float t) const { return v0 + (v1 - v0) * t; }
};
// A rectangle of a skin given in pixels from the picture's top-left corner (as painted), for
// a skin of the given size; v grows upwards, as the engine samples stored-bottom-up pictures.
UvRect PixelRect(int x, int y, int w, int h, int skinW, int skinH);

struct ForgeMesh {
    std::vector<V3> positions;
    std::vector<float> uvs;          // two per vertex
    std::vector<uint32_t> triangles; // three vertex indices per triangle, counter-clockwise
    std::vector<int> groups;         // per vertex: the part it belongs to (for animation)

    int VertexCount() const { return static_cast<int>(positions.size()); }
    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
    uint32_t AddVertex(V3 p, float u, float v, int group);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);  // a b c d counter-clockwise
    // Appends another mesh, its parts moved to new group numbers from `groupBase` on.
    void Append(const ForgeMesh& other, int groupBase = -1);
    void TransformGroup(int group, const Transform& transform);
    void TransformAll(const Transform& transform);
    // Per-vertex normals: the area-weighted average of the faces that share the vertex.
    std::vector<V3> VertexNormals() const;
    void Bounds(V3* lo, V3* hi) const;
};

// Primitives; each adds vertices of the given group and returns nothing. Grids are closed
// where the shape is closed; texture coordinates run over the rectangle once.
void AddEllipsoid(ForgeMesh* mesh, V3 centre, V3 radii, int slices, int stacks, UvRect uv, int group);
// A tube along +y from `base` with radius r0 at the bottom and r1 at the top, capped.
void AddTube(ForgeMesh* mesh, V3 base, float height, float r0, float r1, int slices, UvRect uv,
             int group, bool caps = true);
// A lathe: radius as a function of height along +y, from `base`, `rings` steps over `height`.
void AddLathe(ForgeMesh* mesh, V3 base, float height, int rings, int slices,
              const std::function<float(float)>& radiusAt, UvRect uv, int group);
// An axis-aligned box; faces get the same texture rectangle.
void AddBox(ForgeMesh* mesh, V3 lo, V3 hi, UvRect uv, int group);
// A box whose top, sides and bottom use their own rectangles.
void AddBoxFaces(ForgeMesh* mesh, V3 lo, V3 hi, UvRect top, UvRect sides, UvRect bottom, int group);
// A flat ring sector in the x-y plane (radii r0..r1, angles a0..a1 in degrees, counter-clockwise
// from +x) extruded from z0 to z1: front, back, inner and outer walls and the two ends.
void AddRingSector(ForgeMesh* mesh, V3 centre, float r0, float r1, float a0, float a1, float z0,
                   float z1, int segments, UvRect front, UvRect sides, int group);
// A height field over x in [x0, x1] and z in [z0, z1], `nx` by `nz` cells, facing up.
void AddHeightField(ForgeMesh* mesh, float x0, float x1, float z0, float z1, int nx, int nz,
                    const std::function<float(float, float)>& heightAt, float uvScale, int group);
// A quad from four corners (counter-clockwise seen from its front), with its own rectangle.
void AddQuadFace(ForgeMesh* mesh, V3 a, V3 b, V3 c, V3 d, UvRect uv, int group);
