// SPDX-License-Identifier: GPL-3.0-or-later
// Model writer: mesh and model blocks in the file's Z-up frame.
#include "formats/ModelWriter.h"

#include "base/ByteWriter.h"
#include "world/ModelFormat.h"

namespace {

// Engine (x, y, z) is stored as (x, -z, y), which the reader turns back into (x, y, z).
void WritePoint(ByteWriter* out, const Vec3& p) {
    // For example, (1, 2, 3) is written as 1, -3, 2.
    out->F32(p.x);
    out->F32(-p.z);
    out->F32(p.y);
}

// The count comes first, then three indices per triangle. The narrowing cast relies on MeshFits
// having checked the list's size.
void WriteIndices(ByteWriter* out, const std::vector<std::array<uint16_t, 3>>& list) {
    out->U16(static_cast<uint16_t>(list.size()));
    for (const std::array<uint16_t, 3>& t : list) {
        out->U16(t[0]);
        out->U16(t[1]);
        out->U16(t[2]);
    }
}

bool FitsCount(size_t count) {
    return count <= kMaxModelCount;
}

}  // namespace

// Mirrors what WriteMeshBlock writes: a mesh that is not full stores only its name and positions,
// so its other lists are not checked.
bool MeshFits(const MeshData& mesh, bool full) {
    return FitsCount(mesh.positions.size()) &&
           (!full || (FitsCount(mesh.triangles.size()) && FitsCount(mesh.texCoords.size()) &&
                      FitsCount(mesh.texTriangles.size())));
}

// Frame 0 is the full mesh, and later frames only move its points. The i == 0 test here must agree
// with the one in WriteModelBlock.
bool ModelFits(const ModelData& model) {
    if (!FitsCount(model.frames.size())) {
        return false;
    }
    for (size_t i = 0; i < model.frames.size(); ++i) {
        if (!MeshFits(model.frames[i], i == 0)) {
            return false;
        }
    }
    return true;
}

bool WriteMeshBlock(ByteWriter* out, const MeshData& mesh, bool full) {
    // Tested before the chunk is opened, so a refusal leaves no half-written block.
    if (!MeshFits(mesh, full)) {
        return false;
    }
    const size_t start = out->BeginChunk(kMeshMagic);
    out->String16(mesh.name);
    out->U16(static_cast<uint16_t>(mesh.positions.size()));
    for (const Vec3& p : mesh.positions) {
        WritePoint(out, p);
    }
    if (full) {
        WriteIndices(out, mesh.triangles);
        out->U16(static_cast<uint16_t>(mesh.texCoords.size()));
        for (const std::array<float, 3>& c : mesh.texCoords) {
            out->F32(c[0]);
            out->F32(c[1]);
            out->F32(c[2]);
        }
        WriteIndices(out, mesh.texTriangles);
        // Normals have no count of their own in the block. Each entry holds four vectors, turned
        // to the file's axes like the positions.
        for (const std::array<Vec3, 4>& n : mesh.normals) {
            for (const Vec3& v : n) {
                WritePoint(out, v);
            }
        }
    }
    out->EndChunk(start);
    return true;
}

bool WriteModelBlock(ByteWriter* out, const ModelData& model) {
    if (!ModelFits(model)) {
        return false;
    }
    const size_t start = out->BeginChunk(kModelMagic);
    out->U16(static_cast<uint16_t>(model.frames.size()));
    out->U8(model.flags);
    for (size_t i = 0; i < model.frames.size(); ++i) {
        // Cannot fail here, since ModelFits has already checked each frame with the same full
        // flag.
        WriteMeshBlock(out, model.frames[i], i == 0);
    }
    out->EndChunk(start);
    return true;
}

std::vector<uint8_t> EncodeModel(const ModelData& model) {
    ByteWriter out;
    if (!WriteModelBlock(&out, model)) {
        // An empty result means a count did not fit; WriteModel then writes no file.
        return {};
    }
    return out.bytes;
}

bool WriteModel(const std::string& path, const ModelData& model) {
    const std::vector<uint8_t> bytes = EncodeModel(model);
    return !bytes.empty() && WriteFileBytes(path, bytes);
}

// Builds a one-frame box from 8 shared corners, 4 texture corners and 12 triangles. lo must be the
// smaller corner on every axis: swapping one axis mirrors the box, so the windings would face
// inward while the normals stayed as listed.
ModelData BoxModel(const Vec3& lo, const Vec3& hi, uint8_t flags, const std::string& name) {
    MeshData mesh;
    mesh.name = name;
    // Vertex i has x from bit 0, y from bit 1, z from bit 2 (0 = minimum, 1 = maximum).
    for (int i = 0; i < 8; ++i) {
        // Vertex 5, binary 101, becomes (hi.x, lo.y, hi.z).
        mesh.positions.push_back(
            Vec3{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
    }
    mesh.texCoords = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f},
                      {0.0f, 1.0f, 0.0f}};
    // Each face counter-clockwise seen from outside, with its outward normal.
    struct Face {
        uint16_t corners[4];
        Vec3 normal;
    };
    static const Face kFaces[6] = {
        {{0, 4, 6, 2}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}}, {{0, 1, 5, 4}, {0, -1, 0}},
        {{2, 6, 7, 3}, {0, 1, 0}},  {{0, 2, 3, 1}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}}};
    for (const Face& f : kFaces) {
        // The quad is split along the diagonal from its first to its third corner: the +x face 1,
        // 3, 7, 5 gives the triangles 1, 3, 7 and 1, 7, 5. Both keep the quad's winding.
        mesh.triangles.push_back({f.corners[0], f.corners[1], f.corners[2]});
        mesh.triangles.push_back({f.corners[0], f.corners[2], f.corners[3]});
        // The texture corners are split the same way, so each face shows the whole texture once,
        // whatever the box's size.
        mesh.texTriangles.push_back({0, 1, 2});
        mesh.texTriangles.push_back({0, 2, 3});
        // One entry per triangle, in step with the two triangles above. All four vectors are
        // equal, which keeps the face flat and its edges hard.
        mesh.normals.push_back({f.normal, f.normal, f.normal, f.normal});
        mesh.normals.push_back({f.normal, f.normal, f.normal, f.normal});
    }
    ModelData model;
    model.flags = flags;
    model.frames.push_back(mesh);
    return model;
}
