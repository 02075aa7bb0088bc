// SPDX-License-Identifier: GPL-3.0-or-later
// Lightmapped meshes as the GL draws them: the corners copied in lightmap-sheet order (stored
// order within each sheet), so that each sheet is one bind and one array draw, on the
// multitexture path or the two-pass blending fallback.
//
// The location pass draws its lightmapped objects through a cache: an object's sheet groups
// are built the first time it is drawn and again only when its vertices or lightmap records
// change (the title's wind moves some every tick; a reload brings new ones), and where the GL
// has buffer objects (GL 1.5 or ARB_vertex_buffer_object) a mesh that stays unchanged is
// uploaded once into a buffer and drawn from there. Without them the GL 1.1 client arrays
// are sent from the cached copy. The picture is the same either way.
#pragma once

#include "base/ModelVertex.h"
#include "world/Lightmapper.h"

#include <cstdint>
#include <vector>

struct Renderer;

// One corner as the lightmapped arrays send it: position, base and lightmap coordinates.
struct LitCorner {
    float position[3];
    float base[2];
    float light[2];
};

// A run of consecutive corners of one sheet group and the sphere that holds them.
struct CornerRun {
    uint32_t first = 0;
    uint32_t count = 0;
    float centre[3] = {};
    float radius = 0.0f;
};

// Triangles per run: the location pass leaves out a run whose sphere lies outside the view.
constexpr uint32_t kRunTriangles = 64;

// The corners of a lightmapped mesh in sheet order; triangles without a lightmap (sheet 128
// or more) are left out. Each group is also cut into runs of kRunTriangles (the runs of group
// s are runs[runStart[s]] to runs[runStart[s + 1] - 1]); they stay when the corners go into a
// buffer object.
struct SheetGroups {
    uint32_t start[kMaxSheets + 1] = {};  // group s holds corners start[s] to start[s + 1] - 1
    std::vector<LitCorner> corners;
    uint32_t runStart[kMaxSheets + 1] = {};
    std::vector<CornerRun> runs;

    void Build(const ModelVertex* vertices, const LightmapCorner* records, uint32_t triangleCount);
    uint32_t Count(int sheet) const { return start[sheet + 1] - start[sheet]; }

private:
    void BuildRuns();
};

// Draws the groups with the base texture the caller bound on unit 0. `corners` is where the
// arrays start: the address of the groups' own memory, or 0 with their buffer object bound.
// cullOutsideView (corners in world coordinates, no transform): runs whose sphere lies
// outside the view are not sent.
void DrawSheetGroups(Renderer& r, const SheetGroups& groups, uintptr_t corners,
                     const uint32_t* lightmapTextures, bool cullOutsideView = false);

// A location object's lightmapped mesh in its own place (no transform), through the cache.
void DrawCachedLightmappedMesh(Renderer& r, const ModelVertex* vertices, uint32_t triangleCount,
                               const LightmapCorner* records, const uint32_t* lightmapTextures);

// Called once per location pass: meshes not drawn for a while leave the cache.
void AgeLitMeshCache();
// The triangles the cache's draws sent to the GL since the last location pass began (runs
// outside the view left out), for the bench.
uint32_t LitTrianglesSent();
// Empties the cache; its buffers are deleted when their GL context is current.
void ClearLitMeshCache();
// How many meshes the cache holds and how many of them are in buffer objects (tests, bench).
int LitMeshCacheSize();
int LitMeshBufferCount();
