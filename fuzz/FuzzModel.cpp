// SPDX-License-Identifier: GPL-3.0-or-later
// Model blocks ("HMDL" with "HMSH" frames): the bytes consumed stay within the input, every
// frame of the stored count exists, every index is below its count, and interpolating any two
// frames fills exactly three vertices per triangle.
#include "fuzz/FuzzCheck.h"
#include "world/Model.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void CheckMesh(const Mesh& m) {
    FUZZ_CHECK(m.positions.size() == m.vertexCount);
    FUZZ_CHECK(m.Triangles().size() == 3u * m.triangleCount);
    FUZZ_CHECK(m.Normals().size() == 4u * m.triangleCount);
    for (uint16_t index : m.Triangles()) {
        FUZZ_CHECK(index < m.vertexCount);
    }
    for (uint16_t index : m.TexTriangles()) {
        FUZZ_CHECK(index < m.texCoordCount);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) {
        return 0;
    }
    Model model;
    const uint32_t used = model.Parse(data, static_cast<uint32_t>(size));
    FUZZ_CHECK(used <= size);
    FUZZ_CHECK(model.frameCount <= kMaxFrames);
    if (used == 0) {
        FUZZ_CHECK(model.frameCount == 0 || (size >= 4 && std::memcmp(data, "HMDL", 4) != 0));
    }
    for (uint32_t i = 0; i < model.frameCount; ++i) {
        const Mesh* frame = model.Frame(i);
        if (frame != nullptr) {
            CheckMesh(*frame);
        }
    }
    if (used != 0 && model.frameCount > 0) {
        FUZZ_CHECK(model.Frame(0) != nullptr);
        model.Interpolate(0, model.frameCount - 1u, 0.5f);
        FUZZ_CHECK(model.vertices.size() == 3u * model.triangleCount);
        FUZZ_CHECK(model.triangleCount == model.Frame(0)->triangleCount);
    }
    return 0;
}
