// SPDX-License-Identifier: GPL-3.0-or-later
// The plain lightmap bake, one triangle after another, written as directly as the rule reads:
// every texel tests every light, and a shadowed light is found by trying every other object,
// its twelve bounding-box triangles, then all its triangles. The engine's builder must give the
// same bytes; the tests and the benchmark compare the two.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "world/Lightmapper.h"
#include "world/Location.h"

// Computes lightmaps for a parsed location by working through its objects and triangles in order.
// ReferenceBake sets up one State and sizes the corner records, then LightTriangle places a
// region, lights its texels and writes three corners. The State carries the free cells and the
// shared dark region from one triangle to the next, so the order of triangles decides where
// regions land. Shadowed answers whether another object blocks a light from a texel.
struct ReferenceLightmaps {
    uint32_t sheetCount = 0;
    uint32_t regionCount = 0;
    // A sheet stays empty until the first region is placed on it.
    std::vector<std::vector<uint8_t>> sheets = std::vector<std::vector<uint8_t>>(kMaxSheets);
    // Indexed by object, then by triangle * 3 + corner. Hidden objects and those without triangles
    // keep an empty list.
    std::vector<std::vector<LightmapCorner>> corners =
        std::vector<std::vector<LightmapCorner>>(kMaxLocationObjects);
};

namespace reference {

struct State {
    const Location* location;
    const Light* lights;
    uint32_t lightCount;
    float quality;
    std::vector<uint8_t> cells;  // kMaxSheets x 64 x 64, 1 = free
    // Set by the first region that comes out black. Later black triangles copy its first corner
    // record.
    bool hasShared = false;
    LightmapCorner shared;
    ReferenceLightmaps* out;

    // Counts by sheet, then row, then column: sheet 1, row 2, column 3 is (64 + 2) * 64 + 3 =
    // 4227.
    uint8_t& Cell(int sheet, int row, int column) {
        return cells[(static_cast<size_t>(sheet) * kSheetCells + row) * kSheetCells + column];
    }
};

// Region side in texels, from 8 to 128, not yet cut to whole cells. The negated test also sends
// NaN to 8, as it does a negative quality, so the cast to int sees just values from 8 up to 128.
inline int Side(float range, float quality) {
    const float texels = range * quality;
    if (!(texels >= 8.0f)) {
        return 8;
    }
    return texels >= 128.0f ? 128 : static_cast<int>(texels);
}

// Projects a point onto the plane's two other axes by dropping the given one. Lift is the inverse
// and must keep the same pairing of u and v.
inline void Flat(const Vec3& p, int axis, float* u, float* v) {
    *u = axis == 0 ? p.y : p.x;
    *v = axis == 2 ? p.y : p.z;
}

// Solves n.p + d = 0 for the dropped coordinate. The normal must not be zero along the axis, since
// it is the divisor.
inline Vec3 Lift(const Vec3& n, float d, int axis, float u, float v) {
    if (axis == 0) {
        return Vec3{-(n.y * u + n.z * v + d) / n.x, u, v};
    }
    if (axis == 1) {
        return Vec3{u, -(n.x * u + n.z * v + d) / n.y, v};
    }
    return Vec3{u, v, -(n.x * u + n.y * v + d) / n.z};
}

// The faces count as inside, so a point that touches the box is in it.
inline bool InBox(const Mesh& f, const Vec3& p) {
    return f.boundsMin.x <= p.x && p.x <= f.boundsMax.x && f.boundsMin.y <= p.y &&
           p.y <= f.boundsMax.y && f.boundsMin.z <= p.z && p.z <= f.boundsMax.z;
}

// True if some other object blocks the segment. The receiver never shadows itself, and hidden
// objects still cast because MF_HIDDEN is not looked at. The box test is part of the rule and not
// just a shortcut: when the segment misses the twelve box triangles and neither end is inside, the
// object's own triangles are not tried.
inline bool Shadowed(const State& st, int receiver, const Vec3& light, const Vec3& point) {
    Vec3 hit;
    for (int j = 0; j < st.location->objectCount; ++j) {
        const Model& m = st.location->objects[j]->model;
        const Mesh* f0 = m.Frame(0);
        if (j == receiver || (m.flags & MF_NO_CAST_SHADOWS) != 0 || f0 == nullptr) {
            continue;
        }
        Vec3 box[36];
        BoundingBoxTriangles(f0->boundsMin, f0->boundsMax, box);
        // A segment lying wholly inside the box crosses none of its faces, so an end inside must
        // count as well.
        bool candidate = InBox(*f0, light) || InBox(*f0, point);
        for (int t = 0; t < 12 && !candidate; ++t) {
            candidate = SegmentHitsTriangle(&box[t * 3], &box[t * 3 + 1], &box[t * 3 + 2], &light,
                                            &point, &hit);
        }
        if (!candidate) {
            continue;
        }
        for (uint32_t t = 0; t < m.triangleCount; ++t) {
            const ModelVertex* v = &m.vertices[t * 3];
            if (SegmentHitsTriangle(&v[0].position, &v[1].position, &v[2].position, &light,
                                    &point, &hit)) {
                return true;
            }
        }
    }
    return false;
}

// Cuts off the fraction: 0.75 gives 191.25, stored as 191. Negative values and NaN become 0.
inline uint8_t Byte(float c) {
    if (c > 1.0f) {
        c = 1.0f;
    }
    return c > 0.0f ? static_cast<uint8_t>(255.0f * c) : 0;
}

// Needs the object's corner list already sized. The triangle gets a region, unless it is
// degenerate or no sheet has room, and a black result may give the region back.
inline void LightTriangle(State& st, int object, uint32_t k) {
    const Model& model = st.location->objects[object]->model;
    const ModelVertex* c = &model.vertices[k * 3];
    LightmapCorner* r = &st.out->corners[object][k * 3];
    Vec3 n;
    PlaneNormal(&n, &c[0].position, &c[1].position, &c[2].position);
    // Plane constant, so that n.p + d is 0 on the plane and positive on the side the normal points
    // to.
    const float d = -Dot(&n, &c[0].position);
    const int axis = DominantAxis(&n);
    float u[3];
    float v[3];
    for (int j = 0; j < 3; ++j) {
        Flat(c[j].position, axis, &u[j], &v[j]);
    }
    float uMin = u[0], uMax = u[0], vMin = v[0], vMax = v[0];
    for (int j = 1; j < 3; ++j) {
        uMin = u[j] < uMin ? u[j] : uMin;
        uMax = u[j] > uMax ? u[j] : uMax;
        vMin = v[j] < vMin ? v[j] : vMin;
        vMax = v[j] > vMax ? v[j] : vMax;
    }
    const float ru = uMax - uMin;
    const float rv = vMax - vMin;
    const bool finite = std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z) &&
                        std::isfinite(ru) && std::isfinite(rv);
    // Without a usable normal or extent, the divisions by ru, rv and the normal in Lift would
    // fail. Such triangles take no cells.
    if (!finite || (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) || !(ru > 0.0f) || !(rv > 0.0f)) {
        for (int j = 0; j < 3; ++j) {
            r[j] = LightmapCorner{kNoLightmap, 0.0f, 0.0f};
        }
        return;
    }
    // Whole cells of 4 texels, rounded down: 23 texels become 5 cells, so 20 texels.
    const int cw = Side(ru, st.quality) / 4;
    const int ch = Side(rv, st.quality) / 4;
    int sheet = -1, row = 0, column = 0;
    // First fit by sheet, then row, then column. Setting sheet ends all the loops at once.
    for (int s = 0; s < kMaxSheets && sheet < 0; ++s) {
        for (int y = 0; y + ch <= kSheetCells && sheet < 0; ++y) {
            for (int x = 0; x + cw <= kSheetCells && sheet < 0; ++x) {
                bool free = true;
                for (int a = 0; a < ch && free; ++a) {
                    for (int b = 0; b < cw && free; ++b) {
                        free = st.Cell(s, y + a, x + b) == 1;
                    }
                }
                if (free) {
                    sheet = s;
                    row = y;
                    column = x;
                }
            }
        }
    }
    // A smaller triangle later on may still find a gap, so the bake goes on.
    if (sheet < 0) {
        for (int j = 0; j < 3; ++j) {
            r[j] = LightmapCorner{kNoLightmap, 0.0f, 0.0f};
        }
        return;
    }
    for (int a = 0; a < ch; ++a) {
        for (int b = 0; b < cw; ++b) {
            st.Cell(sheet, row + a, column + b) = 0;
        }
    }
    const int x = 4 * column;
    const int y = 4 * row;
    std::vector<uint8_t>& image = st.out->sheets[sheet];
    // The sheet counts as used from here on, even if this region turns out black and its cells are
    // freed.
    if (image.empty()) {
        image.assign(kSheetBytes, 0);
        st.out->sheetCount += 1;
    }
    for (int j = 0; j < 3; ++j) {
        const float up = (u[j] - uMin) / ru;
        const float vp = (v[j] - vMin) / rv;
        r[j].sheet = static_cast<uint32_t>(sheet);
        // Corners lie one texel inside the region's border. A region 8 wide at x = 8 runs from
        // 9/256 to 15/256.
        r[j].u = (static_cast<float>(4 * cw - 2) * up + static_cast<float>(x) + 1.0f) / 256.0f;
        r[j].v = (static_cast<float>(4 * ch - 2) * vp + static_cast<float>(y) + 1.0f) / 256.0f;
    }
    // Three corners of the triangle's bounding rectangle, lifted onto its plane. Texels beyond the
    // triangle's edges are lit too.
    const Vec3 o = Lift(n, d, axis, uMin, vMin);
    const Vec3 a = Lift(n, d, axis, uMax, vMin);
    const Vec3 b = Lift(n, d, axis, uMin, vMax);
    const Vec3 e1{a.x - o.x, a.y - o.y, a.z - o.z};
    const Vec3 e2{b.x - o.x, b.y - o.y, b.z - o.z};
    const bool receives = (model.flags & MF_NO_RECEIVE_SHADOWS) == 0;
    bool black = true;
    for (int s = 0; s < 4 * cw; ++s) {
        for (int t = 0; t < 4 * ch; ++t) {
            // Dividing by the count minus one puts the first and last texels exactly on the
            // rectangle's edges: 8 texels over 80 units lie 80 / 7 apart.
            const float fs = static_cast<float>(s) / static_cast<float>(4 * cw - 1);
            const float ft = static_cast<float>(t) / static_cast<float>(4 * ch - 1);
            const Vec3 p{o.x + e1.x * fs + e2.x * ft, o.y + e1.y * fs + e2.y * ft,
                         o.z + e1.z * fs + e2.z * ft};
            float k3[3] = {0.0f, 0.0f, 0.0f};
            for (uint32_t l = 0; l < st.lightCount; ++l) {
                const Light& light = st.lights[l];
                // A light lying in the plane still counts; one behind it does not.
                if (!(Dot(&n, &light.position) + d >= 0.0f)) {
                    continue;
                }
                const float dist = Distance(&p, &light.position);
                if (!(dist <= light.radius)) {
                    continue;
                }
                if (receives && (light.flags & LF_CASTS_SHADOWS) != 0 &&
                    Shadowed(st, object, light.position, p)) {
                    continue;
                }
                // Falls off linearly to 0 at the radius: distance 10 of 40 leaves 0.75. The sums
                // run in list order, which matters for equal bytes because float addition depends
                // on order.
                const float f = (light.radius - dist) / light.radius;
                k3[0] += f * light.red;
                k3[1] += f * light.green;
                k3[2] += f * light.blue;
            }
            uint8_t* texel = &image[static_cast<size_t>(y + t) * 768 + static_cast<size_t>(x + s) * 3];
            for (int ch3 = 0; ch3 < 3; ++ch3) {
                texel[ch3] = Byte(k3[ch3]);
                // Judged on the stored bytes, so light too weak to reach 1 still counts as black.
                black = black && texel[ch3] == 0;
            }
        }
    }
    // The freed cells hold only zero texels, so the next region there starts from a clean patch.
    // The region is not counted.
    if (black && st.hasShared) {
        r[0] = st.shared;
        r[1] = st.shared;
        r[2] = st.shared;
        for (int a2 = 0; a2 < ch; ++a2) {
            for (int b2 = 0; b2 < cw; ++b2) {
                st.Cell(sheet, row + a2, column + b2) = 1;
            }
        }
        return;
    }
    if (black) {
        st.hasShared = true;
        st.shared = r[0];
    }
    st.out->regionCount += 1;
}

}  // namespace reference

// Bakes `location` with the given lights and quality the plain way.
inline void ReferenceBake(const Location& location, const Light* lights, uint32_t lightCount,
                          float quality, ReferenceLightmaps* out) {
    reference::State st{&location, lights, lightCount, quality,
                        std::vector<uint8_t>(static_cast<size_t>(kMaxSheets) * kSheetCells *
                                                 kSheetCells,
                                             1),
                        false, LightmapCorner{}, out};
    for (int i = 0; i < location.objectCount; ++i) {
        const Model& model = location.objects[i]->model;
        if ((model.flags & MF_HIDDEN) != 0 || model.triangleCount == 0) {
            continue;
        }
        // LightTriangle writes through a pointer into this list, so it must have its full size
        // first.
        out->corners[i].assign(static_cast<size_t>(model.triangleCount) * 3, LightmapCorner{});
        for (uint32_t k = 0; k < model.triangleCount; ++k) {
            reference::LightTriangle(st, i, k);
        }
    }
}
