// SPDX-License-Identifier: GPL-3.0-or-later
// Keyframe models: a Model holds up to 512 Mesh keyframes read from an "HMDL" block (a model
// file or a model embedded in a location) and one flat ModelVertex array, three corners per
// triangle, that Model::Interpolate blends from two keyframes. Drawing, the lightmap builder
// and the shadow tests read only that array. Frame 0 carries the topology (triangles, texture
// coordinates, normals); later frames carry only their positions and share frame 0's arrays
// (read-only once parsed), so a model of many frames costs one copy of its topology.
//
// The file layout is drawn in world/ModelFormat.h.
#pragma once

#include "base/ModelVertex.h"
#include "base/VectorMath.h"
#include "world/ModelFormat.h"

#include <cstdint>
#include <memory>
#include <vector>

struct ByteReader;
struct PackageSystem;

// Model flags: one byte in the file, steering lightmapping, drawing and collision.
constexpr uint8_t MF_NO_RECEIVE_SHADOWS = 0x01;  // lightmap texels skip the shadow test
constexpr uint8_t MF_NO_CAST_SHADOWS = 0x02;     // never shadows other objects' lightmaps
constexpr uint8_t MF_NO_LIGHTMAP = 0x04;         // drawn without its lightmap
constexpr uint8_t MF_TWO_SIDED = 0x08;           // drawn with back-face culling off
constexpr uint8_t MF_HIDDEN = 0x10;              // not drawn, not lightmapped
constexpr uint8_t MF_SOLID = 0x40;               // its bounding box collides with the player

// The declared size of the block that starts at bytes (magic, then u32 size counting the
// 8-byte header), or 0 when the magic differs or the size is below the header or past `size`.
// Model and location files are made of such blocks.
uint32_t DeclaredBlockSize(const uint8_t* bytes, uint32_t size, const char magic[4]);

// Reads one stored Z-up point (x, y, z) as the engine's Y-up (x, z, -y); false when the bytes
// run out. Model and location files store every point this way.
bool ReadStoredPoint(ByteReader* r, Vec3* out);

// One keyframe. Arrays are owned; the counts say how many entries each holds.
struct Mesh {
    uint16_t vertexCount = 0;
    uint16_t triangleCount = 0;
    uint16_t texCoordCount = 0;
    uint16_t texTriangleCount = 0;
    std::vector<Vec3> positions;        // vertexCount, engine axes
    std::vector<uint16_t> triangles;    // 3 vertex indices per triangle
    std::vector<Vec3> normals;          // 4 per triangle: face, corner 0, corner 1, corner 2
    std::vector<float> texCoords;       // 3 per entry: u, v, w (w unused)
    std::vector<uint16_t> texTriangles; // 3 texture-coordinate indices per triangle
    // A later frame with frame 0's vertex count borrows frame 0's four arrays above instead of
    // holding copies (its own stay empty); null for frame 0 and for frames of another layout.
    // Frame 0 belongs to the same model, so it lives as long as this frame.
    const Mesh* topology = nullptr;
    Vec3 boundsMin;
    Vec3 boundsMax;
    Vec3 centre;
    float radius = 0.0f;                // largest half-extent of the box

    // Reads one "HMSH" block of at most `size` bytes. frame0 is null for the first keyframe,
    // otherwise the model's frame 0, whose topology this frame copies. Returns the block's
    // declared size, 0 on failure (bad magic, a declared size below the header or beyond
    // `size`, content running past the declared size, no vertex, index out of range).
    uint32_t Parse(const uint8_t* bytes, uint32_t size, const Mesh* frame0);
    void Clear();

    // The topology this frame is drawn with: its own arrays, or frame 0's when it shares them.
    const std::vector<uint16_t>& Triangles() const { return Owner().triangles; }
    const std::vector<Vec3>& Normals() const { return Owner().normals; }
    const std::vector<float>& TexCoords() const { return Owner().texCoords; }
    const std::vector<uint16_t>& TexTriangles() const { return Owner().texTriangles; }

private:
    const Mesh& Owner() const { return topology != nullptr ? *topology : *this; }
};

struct Model {
    uint16_t frameCount = 0;
    std::unique_ptr<Mesh> frames[kMaxFrames];  // the first frameCount slots are filled
    std::vector<ModelVertex> vertices;         // 3 per triangle; empty until interpolated
    uint32_t triangleCount = 0;                // triangles the vertex array describes now
    uint8_t flags = 0;

    // Reads the whole file through the package system; false when it is missing or bad.
    bool Load(PackageSystem* packages, const char* name);
    // Reads one "HMDL" block of at most `size` bytes, its frames within its declared size;
    // returns the declared size, 0 on failure. A failure in any frame leaves the model empty.
    uint32_t Parse(const uint8_t* bytes, uint32_t size);
    // Fills the vertex array with frames a and b blended by t (t = 0: frame a alone). Does
    // nothing when a needed frame is missing. A frame b without frame a's vertex count is not
    // blended: the array is filled from frame a alone.
    void Interpolate(uint32_t a, uint32_t b, float t);
    void Clear();

    // Frame i, or null when the index is out of range or the slot is empty.
    const Mesh* Frame(uint32_t i) const;
};
