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

// The corners of a lightmapped mesh in sheet order; triangles without a lightmap (sheet 128
// or more) are left out.
struct SheetGroups {
    uint32_t start[kMaxSheets + 1] = {};  // group s holds corners start[s] to start[s + 1] - 1
    std::vector<LitCorner> corners;

    void Build(const ModelVertex* vertices, const LightmapCorner* records, uint32_t triangleCount);
    uint32_t Count(int sheet) const { return start[sheet + 1] - start[sheet]; }
};

// Draws the groups with the base texture the caller bound on unit 0. `corners` is where the
// arrays start: the address of the groups' own memory, or 0 with their buffer object bound.
void DrawSheetGroups(Renderer& r, const SheetGroups& groups, uintptr_t corners,
                     const uint32_t* lightmapTextures);

// A location object's lightmapped mesh in its own place (no transform), through the cache.
void DrawCachedLightmappedMesh(Renderer& r, const ModelVertex* vertices, uint32_t triangleCount,
                               const LightmapCorner* records, const uint32_t* lightmapTextures);

// Called once per location pass: meshes not drawn for a while leave the cache.
void AgeLitMeshCache();
// Empties the cache; its buffers are deleted when their GL context is current.
void ClearLitMeshCache();
// How many meshes the cache holds and how many of them are in buffer objects (tests, bench).
int LitMeshCacheSize();
int LitMeshBufferCount();
