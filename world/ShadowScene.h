// SPDX-License-Identifier: GPL-3.0-or-later
// ShadowScene: the lightmap builder's view of a location's shadow casters, arranged so that a
// shadow segment tests only the boxes and triangles it can possibly hit. The answer is exactly
// that of the plain rule: a segment from a light to a texel is shadowed when some other object
// that casts shadows is a candidate (the segment passes through one of its twelve bounding-box
// triangles, or an end lies inside its box) and the segment hits one of its triangles, each
// tested with SegmentHitsTriangle. The pruning boxes are enlarged by a margin well above the
// rounding of that test, so no triangle the test would hit is ever skipped.
//
// Built once per bake on one thread; read-only afterwards, so any number of threads query it.
#pragma once

#include "world/Model.h"
#include "base/VectorMath.h"

#include <cstdint>
#include <vector>

struct Location;

// An axis-aligned box.
struct Box3 {
    Vec3 min;
    Vec3 max;
};

struct ShadowScene {
    // One node of a bounding-volume hierarchy over an object's triangles: an inner node has
    // two children; a leaf covers `count` entries of triangleOrder from `first`.
    struct Node {
        Box3 box;
        uint32_t left = 0;
        uint32_t right = 0;
        uint32_t first = 0;
        uint32_t count = 0;   // 0 for an inner node
    };

    struct Caster {
        int object = 0;                 // location object index
        Box3 bounds;                    // frame-0 bounding box, exact: the candidate rule
        Box3 pruneBox;                  // bounds and all triangles, enlarged by the margin
        Vec3 boxTriangles[36];          // the candidate rule's twelve triangles
        const ModelVertex* vertices = nullptr;  // not owned: the object's vertex array
        uint32_t root = 0;              // root of this caster's hierarchy in nodes
        bool hasTree = false;           // false: no triangle with a usable plane
        std::vector<uint32_t> alwaysTest;  // triangles with no usable plane: never pruned
    };

    float margin = 0.0f;
    bool prune = true;                    // false when the geometry is not finite: test all
    std::vector<Caster> casters;
    std::vector<Node> nodes;
    std::vector<uint32_t> triangleOrder;  // triangle indices, grouped by leaf
    std::vector<Box3> triangleBoxes;      // pruning box of each entry of triangleOrder

    // Collects every object without MF_NO_CAST_SHADOWS that has triangles. `extent` is the
    // largest coordinate magnitude any segment end or geometry will have; it sizes the margin.
    // The same as Shapes followed by Enlarge.
    void Build(const Location& location, float extent);
    // The casters and their hierarchies with boxes of no margin: needs nothing the bake plans,
    // so it runs while the bake plans its regions.
    void Shapes(const Location& location);
    // Sizes the margin from `extent` and enlarges every box by it (pruning boxes twice: once
    // for the triangles they hold, once for themselves); not finite: pruning off.
    void Enlarge(float extent);

    // Casters whose pruning box meets `region` (not `receiver`), appended to out.
    void CastersNear(const Box3& region, int receiver, std::vector<uint32_t>* out) const;

    // Casters near `region` (as CastersNear) that can meet a segment from `light` to a point of
    // the parallelogram origin + s e1 + t e2 (s, t in 0 ... 1): those whose pruning box is not
    // wholly outside the pyramid the light and the parallelogram span, by more than the margin.
    void CastersInReach(const Box3& region, int receiver, const Vec3& light, const Vec3& origin,
                        const Vec3& e1, const Vec3& e2, std::vector<uint32_t>* out) const;

    // Whether the segment from light to point is shadowed by one of the given casters. The
    // answer is whether any of them blocks, so the order they are tried in does not change it:
    // `hint` (an index into casterList, or null) names the caster tried first and is set to the
    // one that blocked, since neighbouring texels are mostly shadowed by the same caster.
    bool Shadowed(const Vec3& light, const Vec3& point, const uint32_t* casterList,
                  size_t casterCount, size_t* hint = nullptr) const;

private:
    bool CasterBlocks(const Caster& caster, const Vec3& a, const Vec3& b, const Vec3& inv,
                      const bool* flat) const;
    bool IsCandidate(const Caster& caster, const Vec3& a, const Vec3& b) const;
    struct Entry {
        uint32_t triangle;
        Box3 box;
    };
    uint32_t BuildNodes(std::vector<Entry>* entries, uint32_t begin, uint32_t end);
};

// Whether the segment a-b (with inv = 1 / (b - a) per axis, flat[i] when that axis does not
// change along the segment) meets the box, ends included.
bool SegmentMeetsBox(const Box3& box, const Vec3& a, const Vec3& inv, const bool* flat);
