// SPDX-License-Identifier: GPL-3.0-or-later
// ShadowScene: pruning boxes and per-object triangle hierarchies for the shadow segments of the
// lightmap builder. Pruning only ever removes tests that cannot succeed; every test that could
// decide the answer is made with the same function and arguments as the plain rule.
#include "world/ShadowScene.h"

#include "world/Lightmapper.h"
#include "world/Location.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative size of the pruning margin. The segment/triangle test computes its hit point to a
// few units in the last place of the largest coordinate involved; this is far above that.
constexpr float kMarginScale = 1.0e-4f;
constexpr uint32_t kLeafTriangles = 4;

void Grow(Box3* box, const Vec3& p) {
    box->min.x = std::min(box->min.x, p.x);
    box->min.y = std::min(box->min.y, p.y);
    box->min.z = std::min(box->min.z, p.z);
    box->max.x = std::max(box->max.x, p.x);
    box->max.y = std::max(box->max.y, p.y);
    box->max.z = std::max(box->max.z, p.z);
}

Box3 PointBox(const Vec3& p) { return Box3{p, p}; }

void Widen(Box3* box, float by) {
    box->min = Vec3{box->min.x - by, box->min.y - by, box->min.z - by};
    box->max = Vec3{box->max.x + by, box->max.y + by, box->max.z + by};
}

void Merge(Box3* box, const Box3& other) {
    Grow(box, other.min);
    Grow(box, other.max);
}

bool BoxesMeet(const Box3& a, const Box3& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y &&
           b.min.y <= a.max.y && a.min.z <= b.max.z && b.min.z <= a.max.z;
}

bool Inside(const Box3& box, const Vec3& p) {
    return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y &&
           box.min.z <= p.z && p.z <= box.max.z;
}

float Component(const Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// The box around where SegmentHitsTriangle can report a hit for this triangle: the triangle
// itself and its corners moved along the projection axis onto the plane the test computes
// (the test checks the hit's projection, not its distance along that axis). False when the
// triangle has no usable plane; such a triangle is then never pruned.
bool HitBox(const Vec3& c0, const Vec3& c1, const Vec3& c2, Box3* out) {
    Vec3 n;
    PlaneNormal(&n, &c0, &c1, &c2);
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z) ||
        (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)) {
        return false;
    }
    const double dP = Dot(&n, &c0);
    const int axis = DominantAxis(&n);
    const double na = Component(n, axis);
    *out = PointBox(c0);
    const Vec3* corners[3] = {&c0, &c1, &c2};
    for (const Vec3* c : corners) {
        Grow(out, *c);
        const double rest = static_cast<double>(n.x) * c->x + static_cast<double>(n.y) * c->y +
                            static_cast<double>(n.z) * c->z - na * Component(*c, axis);
        const float lifted = static_cast<float>((dP - rest) / na);
        Vec3 p = *c;
        (axis == 0 ? p.x : (axis == 1 ? p.y : p.z)) = lifted;
        Grow(out, p);
    }
    return std::isfinite(out->min.x + out->min.y + out->min.z + out->max.x + out->max.y +
                         out->max.z);
}

// The segment/box test, inlined into the hierarchy walk (it is most of the bake's time).
inline __attribute__((always_inline)) bool MeetsBox(const Box3& box, const Vec3& a, const Vec3& inv,
                                                   const bool* flat) {
    float enter = 0.0f;
    float leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float origin = Component(a, axis);
        const float lo = Component(box.min, axis);
        const float hi = Component(box.max, axis);
        if (flat[axis]) {
            if (origin < lo || origin > hi) {
                return false;
            }
            continue;
        }
        const float step = Component(inv, axis);
        float t0 = (lo - origin) * step;
        float t1 = (hi - origin) * step;
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool SegmentMeetsBox(const Box3& box, const Vec3& a, const Vec3& inv, const bool* flat) {
    return MeetsBox(box, a, inv, flat);
}

uint32_t ShadowScene::BuildNodes(std::vector<Entry>* entries, uint32_t begin, uint32_t end) {
    const uint32_t index = static_cast<uint32_t>(nodes.size());
    nodes.push_back(Node{});
    Box3 box = (*entries)[begin].box;
    Box3 centres = PointBox((*entries)[begin].box.min);
    for (uint32_t i = begin; i < end; ++i) {
        const Box3& b = (*entries)[i].box;
        Merge(&box, b);
        Grow(&centres, Vec3{(b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f,
                            (b.min.z + b.max.z) * 0.5f});
    }
    nodes[index].box = box;
    if (end - begin <= kLeafTriangles) {
        nodes[index].first = begin;
        nodes[index].count = end - begin;
        return index;
    }
    const Vec3 size{centres.max.x - centres.min.x, centres.max.y - centres.min.y,
                    centres.max.z - centres.min.z};
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    const uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(entries->begin() + begin, entries->begin() + middle, entries->begin() + end,
                     [axis](const Entry& l, const Entry& r) {
                         return Component(l.box.min, axis) + Component(l.box.max, axis) <
                                Component(r.box.min, axis) + Component(r.box.max, axis);
                     });
    const uint32_t left = BuildNodes(entries, begin, middle);
    const uint32_t right = BuildNodes(entries, middle, end);
    nodes[index].left = left;
    nodes[index].right = right;
    return index;
}

void ShadowScene::Build(const Location& location, float extent) {
    Shapes(location);
    Enlarge(extent);
}

void ShadowScene::Shapes(const Location& location) {
    casters.clear();
    nodes.clear();
    triangleOrder.clear();
    triangleBoxes.clear();
    prune = true;
    margin = 0.0f;
    std::vector<Entry> entries;
    for (int i = 0; i < location.objectCount; ++i) {
        const Model& model = location.objects[i]->model;
        const Mesh* frame0 = model.Frame(0);
        if ((model.flags & MF_NO_CAST_SHADOWS) != 0 || frame0 == nullptr ||
            model.triangleCount == 0) {
            continue;
        }
        Caster caster;
        caster.object = i;
        caster.bounds = Box3{frame0->boundsMin, frame0->boundsMax};
        BoundingBoxTriangles(frame0->boundsMin, frame0->boundsMax, caster.boxTriangles);
        caster.vertices = model.vertices.data();
        caster.pruneBox = caster.bounds;
        const uint32_t begin = static_cast<uint32_t>(entries.size());
        for (uint32_t t = 0; t < model.triangleCount; ++t) {
            const ModelVertex* v = &model.vertices[t * 3];
            Box3 box;
            if (!HitBox(v[0].position, v[1].position, v[2].position, &box)) {
                caster.alwaysTest.push_back(t);
                continue;
            }
            Merge(&caster.pruneBox, box);
            entries.push_back(Entry{t, box});
        }
        const uint32_t end = static_cast<uint32_t>(entries.size());
        caster.hasTree = end > begin;
        if (caster.hasTree) {
            caster.root = BuildNodes(&entries, begin, end);
        }
        casters.push_back(std::move(caster));
    }
    triangleOrder.resize(entries.size());
    triangleBoxes.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        triangleOrder[i] = entries[i].triangle;
        triangleBoxes[i] = entries[i].box;
    }
}

// Enlarging after the merge gives the same boxes as merging enlarged ones: rounding is
// monotonic, so min(a, b) - m equals min(a - m, b - m) (and likewise for the maxima).
void ShadowScene::Enlarge(float extent) {
    prune = std::isfinite(extent);
    margin = prune ? kMarginScale * (extent + 1.0f) : 0.0f;
    if (!prune) {
        return;
    }
    for (Box3& box : triangleBoxes) {
        Widen(&box, margin);
    }
    for (Node& node : nodes) {
        Widen(&node.box, margin);
    }
    for (Caster& caster : casters) {
        Widen(&caster.pruneBox, margin);
        Widen(&caster.pruneBox, margin);
    }
}

void ShadowScene::CastersNear(const Box3& region, int receiver,
                              std::vector<uint32_t>* out) const {
    for (uint32_t c = 0; c < casters.size(); ++c) {
        if (casters[c].object != receiver && (!prune || BoxesMeet(casters[c].pruneBox, region))) {
            out->push_back(c);
        }
    }
}

namespace {

struct Plane {
    double n[3];
    double k;  // inside: n . x <= k
};

// The plane through a, b and c, oriented so that `inside` is on its inner side; false when the
// three points or the inner point give no usable plane.
bool OrientedPlane(const double* a, const double* b, const double* c, const double* inside,
                   Plane* out) {
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0) || !std::isfinite(length)) {
        return false;
    }
    for (double& x : n) {
        x /= length;
    }
    const double k = n[0] * a[0] + n[1] * a[1] + n[2] * a[2];
    const double side = n[0] * inside[0] + n[1] * inside[1] + n[2] * inside[2] - k;
    // An inner point (almost) on the plane: the pyramid is flat, this plane bounds nothing.
    const double scale = std::fabs(k) + std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2]) + 1.0;
    if (!(std::fabs(side) > 1.0e-6 * scale)) {
        return false;
    }
    const double sign = side < 0.0 ? 1.0 : -1.0;
    *out = Plane{{n[0] * sign, n[1] * sign, n[2] * sign}, k * sign};
    return true;
}

// Whether the box lies wholly on the outer side of the plane, by more than `slack` along each
// axis (a point within `slack` of the inner side, per axis, is never counted outside).
bool BoxOutside(const Box3& box, const Plane& plane, double slack) {
    double nearest = -plane.k;
    const double lo[3] = {box.min.x, box.min.y, box.min.z};
    const double hi[3] = {box.max.x, box.max.y, box.max.z};
    double spread = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        nearest += plane.n[axis] * (plane.n[axis] > 0.0 ? lo[axis] : hi[axis]);
        spread += std::fabs(plane.n[axis]);
    }
    return nearest > slack * spread;
}

}  // namespace

void ShadowScene::CastersInReach(const Box3& region, int receiver, const Vec3& light,
                                 const Vec3& origin, const Vec3& e1, const Vec3& e2,
                                 std::vector<uint32_t>* out) const {
    const size_t first = out->size();
    CastersNear(region, receiver, out);
    if (!prune) {
        return;
    }
    const double l[3] = {light.x, light.y, light.z};
    double c[4][3];
    const double o[3] = {origin.x, origin.y, origin.z};
    const double a[3] = {e1.x, e1.y, e1.z};
    const double b[3] = {e2.x, e2.y, e2.z};
    for (int axis = 0; axis < 3; ++axis) {
        c[0][axis] = o[axis];
        c[1][axis] = o[axis] + a[axis];
        c[2][axis] = o[axis] + a[axis] + b[axis];
        c[3][axis] = o[axis] + b[axis];
    }
    double centre[3];
    for (int axis = 0; axis < 3; ++axis) {
        centre[axis] = (l[axis] + c[0][axis] + c[1][axis] + c[2][axis] + c[3][axis]) / 5.0;
    }
    Plane planes[5];
    int count = 0;
    count += OrientedPlane(c[0], c[1], c[3], centre, &planes[count]) ? 1 : 0;
    for (int side = 0; side < 4; ++side) {
        count += OrientedPlane(l, c[side], c[(side + 1) % 4], centre, &planes[count]) ? 1 : 0;
    }
    // The texel points are computed in float a little off the parallelogram; the margin is far
    // above that, and the pruning boxes are enlarged by it already.
    const double slack = margin;
    size_t kept = first;
    for (size_t i = first; i < out->size(); ++i) {
        const Box3& box = casters[(*out)[i]].pruneBox;
        bool outside = false;
        for (int p = 0; p < count && !outside; ++p) {
            outside = BoxOutside(box, planes[p], slack);
        }
        if (!outside) {
            (*out)[kept++] = (*out)[i];
        }
    }
    out->resize(kept);
}

bool ShadowScene::IsCandidate(const Caster& caster, const Vec3& a, const Vec3& b) const {
    if (Inside(caster.bounds, a) || Inside(caster.bounds, b)) {
        return true;
    }
    Vec3 hit;
    for (int t = 0; t < 12; ++t) {
        const Vec3* tri = &caster.boxTriangles[t * 3];
        if (SegmentHitsTriangle(&tri[0], &tri[1], &tri[2], &a, &b, &hit)) {
            return true;
        }
    }
    return false;
}

bool ShadowScene::CasterBlocks(const Caster& caster, const Vec3& a, const Vec3& b,
                               const Vec3& inv, const bool* flat) const {
    Vec3 hit;
    bool hitsTriangle = false;
    for (uint32_t t : caster.alwaysTest) {
        const ModelVertex* v = &caster.vertices[t * 3];
        if (SegmentHitsTriangle(&v[0].position, &v[1].position, &v[2].position, &a, &b, &hit)) {
            hitsTriangle = true;
            break;
        }
    }
    if (!hitsTriangle && caster.hasTree) {
        uint32_t stack[64];
        int depth = 0;
        stack[depth++] = caster.root;
        while (depth > 0 && !hitsTriangle) {
            const Node& node = nodes[stack[--depth]];
            if (prune && !MeetsBox(node.box, a, inv, flat)) {
                continue;
            }
            if (node.count == 0) {
                stack[depth++] = node.right;
                stack[depth++] = node.left;
                continue;
            }
            for (uint32_t e = node.first; e < node.first + node.count; ++e) {
                if (prune && !MeetsBox(triangleBoxes[e], a, inv, flat)) {
                    continue;
                }
                const ModelVertex* v = &caster.vertices[triangleOrder[e] * 3];
                if (SegmentHitsTriangle(&v[0].position, &v[1].position, &v[2].position, &a, &b,
                                        &hit)) {
                    hitsTriangle = true;
                    break;
                }
            }
        }
    }
    return hitsTriangle && IsCandidate(caster, a, b);
}

bool ShadowScene::Shadowed(const Vec3& light, const Vec3& point, const uint32_t* casterList,
                           size_t casterCount, size_t* hint) const {
    const Vec3 d{point.x - light.x, point.y - light.y, point.z - light.z};
    const bool flat[3] = {d.x == 0.0f, d.y == 0.0f, d.z == 0.0f};
    const Vec3 inv{flat[0] ? 0.0f : 1.0f / d.x, flat[1] ? 0.0f : 1.0f / d.y,
                   flat[2] ? 0.0f : 1.0f / d.z};
    auto blocks = [&](size_t i) {
        const Caster& caster = casters[casterList[i]];
        if (prune && !MeetsBox(caster.pruneBox, light, inv, flat)) {
            return false;
        }
        return CasterBlocks(caster, light, point, inv, flat);
    };
    const size_t first = hint != nullptr && *hint < casterCount ? *hint : casterCount;
    if (first < casterCount && blocks(first)) {
        return true;
    }
    for (size_t i = 0; i < casterCount; ++i) {
        if (i != first && blocks(i)) {
            if (hint != nullptr) {
                *hint = i;
            }
            return true;
        }
    }
    return false;
}
