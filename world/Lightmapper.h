// SPDX-License-Identifier: GPL-3.0-or-later
// The Lightmapper: a location's light list and its baked lightmaps. Lights come from the
// location's "light..." entities and their property text. Baking gives every triangle of every
// visible object a rectangle of texels (8 to 128 per side, sized by quality) packed first-fit
// into 256 x 256 RGB sheets, lights the texels with distance fall-off and segment-tested
// shadows, lets all unlit triangles share one black region, and records a sheet and a sheet
// coordinate for every triangle corner. The store is read from and written as the "HLLM" chunk
// of a location file and uploaded as one GL texture per sheet.
//
// The "HLLM" chunk layout is drawn in world/LightmapFormat.h.
#pragma once

#include "base/VectorMath.h"
#include "world/LightmapFormat.h"

#include <cstdint>
#include <vector>

struct Location;

constexpr int kMaxLights = 32;
constexpr int kCellSide = 4;                 // texels per allocation cell side
constexpr int kSheetCells = kSheetSide / kCellSide;  // cells per sheet side
constexpr int kMinRegionSide = 8;
constexpr int kMaxRegionSide = 128;
constexpr uint32_t kNoLightmap = 128;        // sheet index of a triangle without a lightmap

constexpr uint32_t LF_CASTS_SHADOWS = 0x01;

struct Light {
    uint8_t active = 0;
    Vec3 position;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float radius = 0.0f;   // world units; the light reaches no farther
    uint32_t flags = 0;    // LF_CASTS_SHADOWS
};

// One triangle corner's lightmap: the sheet (kNoLightmap or more: none) and its coordinate.
struct LightmapCorner {
    uint32_t sheet = 0;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(LightmapCorner) == 12, "LightmapCorner is the 12-byte chunk record");

// What a light entity's property text says, starting from white, radius 1, no shadows.
struct LightProperties {
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float radius = 1.0f;
    bool castsShadows = false;
};

// Reads "color=r,g,b", "dist=radius" and "shadows=n" lines separated by CR LF; keys are
// matched without regard to case, with one trailing space allowed; other lines are ignored.
void ParseLightProperties(const char* text, LightProperties* out);

// The twelve triangles (two per face) that stand for a bounding box in the shadow tests,
// three corners each.
void BoundingBoxTriangles(const Vec3& boxMin, const Vec3& boxMax, Vec3 out[36]);

// The GL side of the sheets: the drawing layer installs these at start-up (render/
// LightmapTextures.h). Without them (tools, tests and headless players with no GL context)
// nothing is uploaded and every texture name stays 0, so locations load and bake anywhere.
struct SheetTextureHooks {
    uint32_t (*upload)(const uint8_t* image) = nullptr;  // a texture of one sheet; 0 on failure
    void (*release)(uint32_t texture) = nullptr;
};
extern SheetTextureHooks sheetTextureHooks;

struct Lightmapper {
    uint32_t sheetTextures[kMaxSheets] = {};  // GL texture names, 0 = none
    float quality = 0.1f;                     // texels per world unit along each axis
    uint32_t lightCount = 0;
    uint32_t sheetCount = 0;                  // sheets 0 ... sheetCount - 1 are in use
    uint32_t regionCount = 0;                 // triangles owning a region (shared black too)
    // Three records per triangle of location object i, triangle k at 3k; empty: no lightmap.
    std::vector<LightmapCorner> corners[kMaxLocationObjects];
    Light lights[kMaxLights];
    // Allocation map of kSheetCells x kSheetCells cells per sheet, one cell per 4 x 4 texels:
    // bit c of cellRows[s][r] is set while cell (row r, column c) of sheet s is free.
    uint64_t cellRows[kMaxSheets][kSheetCells];
    uint32_t freeCells[kMaxSheets];           // free cells per sheet
    std::vector<uint8_t> sheetImages[kMaxSheets];  // kSheetBytes each once a sheet is used
    uint8_t hasSharedBlack = 0;
    LightmapCorner sharedBlack;               // record of the region unlit triangles share
    uint32_t cellSize = kCellSide;

    Lightmapper();
    ~Lightmapper();
    Lightmapper(const Lightmapper&) = delete;
    Lightmapper& operator=(const Lightmapper&) = delete;

    // lightsOnly: gathers the light list again and keeps the lightmaps. Otherwise releases
    // everything, gathers the lights, bakes every object and uploads the sheets. False when
    // the bake stopped early (base/StopRequest.h): the store is then as it was.
    bool Build(const Location& location, bool lightsOnly);
    // Releases, gathers and bakes like Build without uploading (tools write the result). The
    // bake fills a store aside and replaces this one only when it completes; false when it
    // stopped early or had no memory, with this store left as it was.
    bool Bake(const Location& location);
    void AddLight(const Vec3* position, float red, float green, float blue, float radius,
                  bool castsShadows);
    void Release();
    // Releases the sheet textures (the images stay).
    void ReleaseTextures();
    // Replaces every sheet texture by a new one made from the sheet image.
    void Upload();
    // The window was recreated: the texture names belonged to the old context.
    void ForgetTextures();
    // Replaces the store with an "HLLM" chunk of at most `size` bytes, read within its
    // declared size; returns that size, 0 when it is malformed (the store is then empty).
    uint32_t ReadChunk(const uint8_t* bytes, uint32_t size);
    // Drops records that do not fit the location's objects (index beyond the object count or
    // not three per triangle), so they are never drawn over geometry they were not made for.
    void DropMismatched(const Location& location);
    // Size of the store written as an "HLLM" chunk, header included.
    uint32_t DataSize() const;
    // Object i's records, or null when it has none.
    const LightmapCorner* Corners(int object) const;
    // Takes over everything another store holds but its texture names (a finished bake, a
    // location read aside); the other is left empty or with what this one had.
    void TakeStore(Lightmapper* other);

private:
    void GatherLights(const Location& location);
    // False when it stopped early on a stop request.
    bool BakeObjects(const Location& location);
    void FreeAllCells();
    // First fit: the first sheet, row and column where cw x ch free cells lie; marks them.
    bool PlaceRegion(int cw, int ch, uint32_t* sheet, int* column, int* row);
    void MarkCells(uint32_t sheet, int column, int row, int cw, int ch, bool free);
    // Places one lit region, writes its corner records and texels, shares it when unlit
    // (`black`: every texel is 0).
    void StoreRegion(int object, uint32_t triangle, bool degenerate, bool black, int cw, int ch,
                     const float* u, const float* v, float uMin, float vMin, float ru, float rv,
                     const uint8_t* texels);
};
