// SPDX-License-Identifier: GPL-3.0-or-later
// Transforms, the mesh and its primitives.
#include "tools/forge/Geometry.h"

#include <algorithm>

namespace {
// Builds triangle meshes from simple shapes and places them with affine transforms. The primitives
// work out points and pass them to AddGrid, AddDisc or AddQuadFace, while AddHeightField lays its
// own grid; all of them append to the caller's ForgeMesh. New indices are offset by the vertices
// already present, so many shapes can share one mesh. Corner order matters throughout:
// VertexNormals takes its directions from it, so reversing a face also reverses its normal.
constexpr float kPi = 3.14159265f;
constexpr float kDeg = kPi / 180.0f;
}  // namespace

Transform operator*(const Transform& a, const Transform& b) {
    Transform r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
        }
    }
    // Expanding a(b(p)) leaves a.m * b.t + a.t as the offset, which is what Apply gives. Scaling
    // by 2 after a move of 3 along x yields an offset of 6; the move after the scaling yields 3.
    r.t = a.Apply(b.t);
    return r;
}

Transform Translation(V3 t) {
    Transform r;
    r.t = t;
    return r;
}

Transform Scaling(V3 s) {
    Transform r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}

// Rodrigues' formula, which needs a unit axis. A zero axis becomes +y through Normalised. Check of
// the sign: 90 degrees about +y gives c = 0, s = 1, so m[0][2] = 1 and +z turns to +x.
Transform RotationAxis(V3 axis, float degrees) {
    const V3 a = Normalised(axis);
    const float c = std::cos(degrees * kDeg);
    const float s = std::sin(degrees * kDeg);
    const float k = 1 - c;
    Transform r;
    r.m[0][0] = c + a.x * a.x * k;
    r.m[0][1] = a.x * a.y * k - a.z * s;
    r.m[0][2] = a.x * a.z * k + a.y * s;
    r.m[1][0] = a.y * a.x * k + a.z * s;
    r.m[1][1] = c + a.y * a.y * k;
    r.m[1][2] = a.y * a.z * k - a.x * s;
    r.m[2][0] = a.z * a.x * k - a.y * s;
    r.m[2][1] = a.z * a.y * k + a.x * s;
    r.m[2][2] = c + a.z * a.z * k;
    return r;
}

Transform Rotation(float pitchX, float yawY, float rollZ) {
    // The rightmost factor acts on the point first, so a vertex is rolled, then pitched, then
    // yawed. Swapping factors changes every pose that uses more than one angle.
    return RotationAxis({0, 1, 0}, yawY) * RotationAxis({1, 0, 0}, pitchX) *
           RotationAxis({0, 0, 1}, rollZ);
}

// The edges are pulled in by half a pixel to land on pixel centres, so filtering at full size does
// not blend in the neighbouring region. For x = 128, w = 128 on a 256 skin, u runs from 128.5 /
// 256 to 255.5 / 256. v0 belongs to the lowest row of the rectangle.
UvRect PixelRect(int x, int y, int w, int h, int skinW, int skinH) {
    UvRect r;
    r.u0 = (x + 0.5f) / skinW;
    r.u1 = (x + w - 0.5f) / skinW;
    // Row y from the top is at v = 1 - y / height.
    r.v0 = 1.0f - (y + h - 0.5f) / skinH;
    r.v1 = 1.0f - (y + 0.5f) / skinH;
    return r;
}

// Keeps the arrays in step: vertex i owns positions[i], groups[i] and uvs[2 * i] with uvs[2 * i +
// 1]. Append and TransformGroup index by that rule, so a push to only one array would break them.
uint32_t ForgeMesh::AddVertex(V3 p, float u, float v, int group) {
    positions.push_back(p);
    uvs.push_back(u);
    uvs.push_back(v);
    groups.push_back(group);
    return static_cast<uint32_t>(positions.size() - 1);
}

void ForgeMesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    triangles.push_back(a);
    triangles.push_back(b);
    triangles.push_back(c);
}

void ForgeMesh::AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // The quad is split along a-c. If the four corners are not in one plane, the crease runs along
    // that diagonal.
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

void ForgeMesh::Append(const ForgeMesh& other, int groupBase) {
    // Must be read before the loop adds vertices, since it is the shift for the appended indices:
    // with 10 vertices present, index 3 of the other mesh becomes 13.
    const uint32_t base = static_cast<uint32_t>(positions.size());
    for (size_t i = 0; i < other.positions.size(); ++i) {
        // A negative groupBase keeps the group numbers as they are; with groupBase 5, group 2
        // becomes 7.
        const int group = groupBase >= 0 ? groupBase + other.groups[i] : other.groups[i];
        AddVertex(other.positions[i], other.uvs[2 * i], other.uvs[2 * i + 1], group);
    }
    for (uint32_t index : other.triangles) {
        triangles.push_back(base + index);
    }
}

// Only vertices carry a group, so a triangle whose corners lie in different groups is stretched
// rather than moved whole.
void ForgeMesh::TransformGroup(int group, const Transform& transform) {
    for (size_t i = 0; i < positions.size(); ++i) {
        if (groups[i] == group) {
            positions[i] = transform.Apply(positions[i]);
        }
    }
}

void ForgeMesh::TransformAll(const Transform& transform) {
    for (V3& p : positions) {
        p = transform.Apply(p);
    }
}

// Smoothing happens only across shared indices. Vertices at the same place but added separately,
// as at box edges, keep separate normals and so a hard edge. A vertex with no face, or only faces
// of no area, gets Normalised's fallback of +y.
std::vector<V3> ForgeMesh::VertexNormals() const {
    std::vector<V3> normals(positions.size());
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const V3 a = positions[triangles[t]];
        const V3 b = positions[triangles[t + 1]];
        const V3 c = positions[triangles[t + 2]];
        const V3 n = Cross(b - a, c - a);  // length = twice the area: area weighting
        for (int k = 0; k < 3; ++k) {
            normals[triangles[t + k]] = normals[triangles[t + k]] + n;
        }
    }
    for (V3& n : normals) {
        n = Normalised(n);
    }
    return normals;
}

// An empty mesh gives the origin for both corners. Otherwise both start at the first vertex, so a
// mesh lying away from the origin does not have the origin drawn into its box.
void ForgeMesh::Bounds(V3* lo, V3* hi) const {
    *lo = positions.empty() ? V3{} : positions[0];
    *hi = *lo;
    for (const V3& p : positions) {
        lo->x = std::min(lo->x, p.x);
        lo->y = std::min(lo->y, p.y);
        lo->z = std::min(lo->z, p.z);
        hi->x = std::max(hi->x, p.x);
        hi->y = std::max(hi->y, p.y);
        hi->z = std::max(hi->z, p.z);
    }
}

namespace {

// A grid of (columns + 1) x (rows + 1) vertices from point(s, t), s and t in 0..1, joined
// into quads whose front faces the side that point() makes counter-clockwise in (s, t).
void AddGrid(ForgeMesh* mesh, int columns, int rows, const std::function<V3(float, float)>& point,
             UvRect uv, int group) {
    const uint32_t base = static_cast<uint32_t>(mesh->positions.size());
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            // Both counts must be at least 1, as they are divisors here. The last column has s = 1
            // and its own vertices even where a closed shape returns to its start, so u can reach
            // the far edge instead of jumping back.
            const float s = static_cast<float>(c) / columns;
            const float t = static_cast<float>(r) / rows;
            mesh->AddVertex(point(s, t), uv.U(s), uv.V(t), group);
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // A row holds columns + 1 vertices. With 3 columns, r = 1 and c = 2 give i = base + 6,
            // and the quad is 6, 7, 11, 10 counted from base.
            const uint32_t i = base + static_cast<uint32_t>(r * (columns + 1) + c);
            mesh->AddQuad(i, i + 1, i + 1 + static_cast<uint32_t>(columns + 1),
                          i + static_cast<uint32_t>(columns + 1));
        }
    }
}

void AddDisc(ForgeMesh* mesh, V3 centre, float radius, int slices, bool facingUp, UvRect uv,
             int group) {
    const uint32_t middle = mesh->AddVertex(centre, uv.U(0.5f), uv.V(0.5f), group);
    const uint32_t first = static_cast<uint32_t>(mesh->positions.size());
    // The rim's first point is repeated at the end, so the fan below can use a + 1 without
    // wrapping.
    for (int i = 0; i <= slices; ++i) {
        const float a = 2 * kPi * i / slices;
        const float cx = std::cos(a);
        const float sz = std::sin(a);
        mesh->AddVertex(centre + V3{cx * radius, 0, sz * radius}, uv.U(0.5f + 0.5f * cx),
                        uv.V(0.5f + 0.5f * sz), group);
    }
    for (int i = 0; i < slices; ++i) {
        const uint32_t a = first + static_cast<uint32_t>(i);
        // The angle runs from +x towards +z, which is clockwise seen from above, so the upward
        // disc has to take its rim points in reverse.
        if (facingUp) {
            mesh->AddTriangle(middle, a + 1, a);
        } else {
            mesh->AddTriangle(middle, a, a + 1);
        }
    }
}

}  // namespace

void AddEllipsoid(ForgeMesh* mesh, V3 centre, V3 radii, int slices, int stacks, UvRect uv, int group) {
    // s runs around from the back (-z) through -x to the front (+z) at s = 0.5 and on through
    // +x, so a picture on the front half reads left to right; t from the bottom pole to the top.
    AddGrid(
        mesh, slices, stacks,
        [&](float s, float t) {
            const float a = 2 * kPi * s;
            // Latitude from -90 to 90 degrees: t = 0.5 gives b = 0 and the full x and z radii,
            // while at either end the ring shrinks to the pole.
            const float b = kPi * (t - 0.5f);
            return centre + V3{-std::sin(a) * std::cos(b) * radii.x, std::sin(b) * radii.y,
                               -std::cos(a) * std::cos(b) * radii.z};
        },
        uv, group);
}

void AddLathe(ForgeMesh* mesh, V3 base, float height, int rings, int slices,
              const std::function<float(float)>& radiusAt, UvRect uv, int group) {
    AddGrid(
        mesh, slices, rings,
        [&](float s, float t) {
            const float a = 2 * kPi * s;
            // radiusAt receives the fraction t from 0 to 1, not a distance in units. It is called
            // for every vertex, so it must return the same value for the same t or a ring will not
            // be round.
            const float r = radiusAt(t);
            return base + V3{-std::sin(a) * r, t * height, -std::cos(a) * r};
        },
        uv, group);
}

void AddTube(ForgeMesh* mesh, V3 base, float height, float r0, float r1, int slices, UvRect uv,
             int group, bool caps) {
    // One ring step is enough because the radius changes linearly. The caps bring their own rim
    // vertices, which keeps the edge hard in VertexNormals.
    AddLathe(mesh, base, height, 1, slices, [&](float t) { return r0 + (r1 - r0) * t; }, uv, group);
    if (caps) {
        AddDisc(mesh, base, r0, slices, false, uv, group);
        AddDisc(mesh, base + V3{0, height, 0}, r1, slices, true, uv, group);
    }
}

// The corners take the rectangle's lower left, lower right, upper right and upper left in turn, so
// a picture stands upright when a-b is the bottom edge.
void AddQuadFace(ForgeMesh* mesh, V3 a, V3 b, V3 c, V3 d, UvRect uv, int group) {
    const uint32_t ia = mesh->AddVertex(a, uv.u0, uv.v0, group);
    const uint32_t ib = mesh->AddVertex(b, uv.u1, uv.v0, group);
    const uint32_t ic = mesh->AddVertex(c, uv.u1, uv.v1, group);
    const uint32_t id = mesh->AddVertex(d, uv.u0, uv.v1, group);
    mesh->AddQuad(ia, ib, ic, id);
}

void AddBoxFaces(ForgeMesh* mesh, V3 lo, V3 hi, UvRect top, UvRect sides, UvRect bottom, int group) {
    // The digits stand for x, y and z, with 0 taking lo and 1 taking hi: p101 is (hi.x, lo.y,
    // hi.z). Each component of lo must be below that of hi, or faces turn inwards.
    const V3 p000{lo.x, lo.y, lo.z}, p100{hi.x, lo.y, lo.z}, p010{lo.x, hi.y, lo.z},
        p110{hi.x, hi.y, lo.z};
    const V3 p001{lo.x, lo.y, hi.z}, p101{hi.x, lo.y, hi.z}, p011{lo.x, hi.y, hi.z},
        p111{hi.x, hi.y, hi.z};
    AddQuadFace(mesh, p001, p101, p111, p011, sides, group);  // front (+z)
    AddQuadFace(mesh, p100, p000, p010, p110, sides, group);  // back (-z)
    AddQuadFace(mesh, p101, p100, p110, p111, sides, group);  // right (+x)
    AddQuadFace(mesh, p000, p001, p011, p010, sides, group);  // left (-x)
    AddQuadFace(mesh, p011, p111, p110, p010, top, group);    // top (+y)
    AddQuadFace(mesh, p000, p100, p101, p001, bottom, group); // bottom (-y)
}

void AddBox(ForgeMesh* mesh, V3 lo, V3 hi, UvRect uv, int group) {
    AddBoxFaces(mesh, lo, hi, uv, uv, uv, group);
}

void AddRingSector(ForgeMesh* mesh, V3 centre, float r0, float r1, float a0, float a1, float z0,
                   float z1, int segments, UvRect front, UvRect sides, int group) {
    auto at = [&](float r, float s, float z) {
        const float a = (a0 + (a1 - a0) * s) * kDeg;
        return centre + V3{std::cos(a) * r, std::sin(a) * r, z};
    };
    // With a1 below a0 the sweep, and so s, runs clockwise. The grids then reverse their t
    // direction to keep facing the same way, given r0 < r1 and z0 < z1.
    const bool ccw = a1 > a0;
    // Front (+z) and back (-z) faces.
    AddGrid(mesh, segments, 1,
            [&](float s, float t) { return at(ccw ? r1 + (r0 - r1) * t : r0 + (r1 - r0) * t, s, z1); },
            front, group);
    // The back shares the front's rectangle, but its t runs the opposite way along the radius, so
    // the picture's inner and outer edges are exchanged.
    AddGrid(mesh, segments, 1,
            [&](float s, float t) { return at(ccw ? r0 + (r1 - r0) * t : r1 + (r0 - r1) * t, s, z0); },
            front, group);
    // Outer and inner walls.
    AddGrid(mesh, segments, 1,
            [&](float s, float t) { return at(r1, s, ccw ? z0 + (z1 - z0) * t : z1 + (z0 - z1) * t); },
            sides, group);
    AddGrid(mesh, segments, 1,
            [&](float s, float t) { return at(r0, s, ccw ? z1 + (z0 - z1) * t : z0 + (z1 - z0) * t); },
            sides, group);
    // End caps.
    const V3 s0a = at(r0, 0, z0), s0b = at(r1, 0, z0), s0c = at(r1, 0, z1), s0d = at(r0, 0, z1);
    const V3 e0a = at(r0, 1, z0), e0b = at(r1, 1, z0), e0c = at(r1, 1, z1), e0d = at(r0, 1, z1);
    if (ccw) {
        AddQuadFace(mesh, s0a, s0d, s0c, s0b, sides, group);
        AddQuadFace(mesh, e0a, e0b, e0c, e0d, sides, group);
    } else {
        AddQuadFace(mesh, s0a, s0b, s0c, s0d, sides, group);
        AddQuadFace(mesh, e0a, e0d, e0c, e0b, sides, group);
    }
}

void AddHeightField(ForgeMesh* mesh, float x0, float x1, float z0, float z1, int nx, int nz,
                    const std::function<float(float, float)>& heightAt, float uvScale, int group) {
    const uint32_t base = static_cast<uint32_t>(mesh->positions.size());
    for (int j = 0; j <= nz; ++j) {
        for (int i = 0; i <= nx; ++i) {
            const float x = x0 + (x1 - x0) * i / nx;
            const float z = z0 + (z1 - z0) * j / nz;
            // Texture coordinates follow position instead of a rectangle and may leave 0..1: x =
            // 128 at a scale of 1/64 gives u = 2. Neighbouring fields with the same scale
            // therefore meet without a jump.
            mesh->AddVertex({x, heightAt(x, z), z}, x * uvScale, -z * uvScale, group);
        }
    }
    for (int j = 0; j < nz; ++j) {
        for (int i = 0; i < nx; ++i) {
            // Row j + 1 lies at larger z when z1 > z0. With nx = 4, cell i = 2, j = 1 has a = 7
            // and below = 12, counted from base.
            const uint32_t a = base + static_cast<uint32_t>(j * (nx + 1) + i);
            const uint32_t below = a + static_cast<uint32_t>(nx + 1);
            // Seen from above (+y), x to the right and z towards the viewer: a, below, below+1, a+1.
            mesh->AddQuad(a, below, below + 1, a + 1);
        }
    }
}
