// Model writer for tools and tests: "HMDL" blocks and files from keyframes given in engine
// axes (Y up). Points and normals are stored in the file's Z-up frame, so that reading gives
// back what was given; corner normals are read back scaled to |x| + |y| + |z| = 1.
#pragma once

#include "base/VectorMath.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ByteWriter;

struct MeshData {
    std::string name;
    std::vector<Vec3> positions;                     // engine axes
    // Frame 0 only (later frames store positions alone):
    std::vector<std::array<uint16_t, 3>> triangles;  // vertex indices
    std::vector<std::array<float, 3>> texCoords;     // u, v, w
    std::vector<std::array<uint16_t, 3>> texTriangles;  // one per triangle, or none
    std::vector<std::array<Vec3, 4>> normals;        // per triangle: face, corners 0, 1, 2
};

struct ModelData {
    uint8_t flags = 0;
    std::vector<MeshData> frames;  // frame 0 complete, later frames positions only
};

// One "HMSH" block; `full` writes the frame-0 sections too.
void WriteMeshBlock(ByteWriter* out, const MeshData& mesh, bool full);
// One "HMDL" block with all frames.
void WriteModelBlock(ByteWriter* out, const ModelData& model);
std::vector<uint8_t> EncodeModel(const ModelData& model);
bool WriteModel(const std::string& path, const ModelData& model);

// A closed box from boxMin to boxMax: 8 vertices, 12 outward-facing triangles with flat
// normals, each face textured once over (0, 0) ... (1, 1).
ModelData BoxModel(const Vec3& boxMin, const Vec3& boxMax, uint8_t flags = 0,
                   const std::string& name = "box");
