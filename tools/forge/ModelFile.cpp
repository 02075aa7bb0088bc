// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion of generated meshes into the model writer's description.
#include "tools/forge/ModelFile.h"

#include "tools/forge/Steps.h"

namespace {

// Flattens a forge mesh and its key frames into the frame list that EncodeModel turns into bytes.
// The first output frame carries texture coordinates, triangles and normals; later ones hold only
// a name and positions, so all frames must share one vertex count and order. WriteModelOutput
// converts first and writes only if that succeeds.
Vec3 ToVec3(V3 v) { return Vec3{v.x, v.y, v.z}; }

}  // namespace

bool ToModelData(const ForgeModel& model, const std::string& name, ModelData* out,
                 std::string* error) {
    const ForgeMesh& mesh = model.mesh;
    const size_t vertexCount = mesh.positions.size();
    // Triangle corners are narrowed to 16 bits below, so the vertex count has to stay within that
    // range.
    if (vertexCount == 0 || vertexCount > 65535 || mesh.triangles.size() / 3 > 65535) {
        *error = name + ": " + std::to_string(vertexCount) + " vertices do not fit a model";
        return false;
    }
    out->flags = model.flags;
    out->frames.clear();
    MeshData first;
    first.name = name;
    for (const V3& p : mesh.positions) {
        first.positions.push_back(ToVec3(p));
    }
    for (size_t i = 0; i < vertexCount; ++i) {
        // The uvs lie flat, two floats per vertex: vertex 3 reads entries 6 and 7.
        first.texCoords.push_back({mesh.uvs[2 * i], mesh.uvs[2 * i + 1], 0.0f});
    }
    // Every key frame borrows frame 0's normals, so they are made from frame 0's shape.
    ForgeMesh shaped = mesh;
    // A frame 0 of the wrong size is passed over here and rejected further down.
    if (!model.frames.empty() && model.frames[0].size() == vertexCount) {
        shaped.positions = model.frames[0];
    }
    const std::vector<V3> normals = shaped.VertexNormals();
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const uint16_t a = static_cast<uint16_t>(mesh.triangles[t]);
        const uint16_t b = static_cast<uint16_t>(mesh.triangles[t + 1]);
        const uint16_t c = static_cast<uint16_t>(mesh.triangles[t + 2]);
        first.triangles.push_back({a, b, c});
        // Texture coordinates are stored per vertex, so the same indices serve both lists.
        first.texTriangles.push_back({a, b, c});
        const V3 face = Normalised(Cross(shaped.positions[b] - shaped.positions[a],
                                         shaped.positions[c] - shaped.positions[a]));
        // Four normals per triangle: the face's own, then one for each corner in the order a, b,
        // c.
        first.normals.push_back({ToVec3(face), ToVec3(normals[a]), ToVec3(normals[b]),
                                 ToVec3(normals[c])});
    }
    out->frames.push_back(first);
    // Starts at 1 because frame 0 is already in place: three key frames give name, name_1 and
    // name_2.
    for (size_t f = 1; f < model.frames.size(); ++f) {
        if (model.frames[f].size() != vertexCount) {
            *error = name + ": frame " + std::to_string(f) + " has another vertex count";
            // Earlier frames are already in out by now, so its content is of no use after a false
            // return.
            return false;
        }
        MeshData frame;
        frame.name = name + "_" + std::to_string(f);
        for (const V3& p : model.frames[f]) {
            frame.positions.push_back(ToVec3(p));
        }
        out->frames.push_back(frame);
    }
    if (!model.frames.empty()) {
        // Frame 0's positions are the first key frame's, which may differ from the mesh's
        // resting shape.
        if (model.frames[0].size() != vertexCount) {
            *error = name + ": frame 0 has another vertex count";
            return false;
        }
        for (size_t i = 0; i < vertexCount; ++i) {
            out->frames[0].positions[i] = ToVec3(model.frames[0][i]);
        }
    }
    return true;
}

bool WriteModelOutput(StepContext& context, const std::string& dataName, const ForgeModel& model) {
    ModelData data;
    std::string error;
    if (!ToModelData(model, dataName, &data, &error)) {
        return context.Fail(error);
    }
    return context.Write(dataName, EncodeModel(data));
}
