// SPDX-License-Identifier: GPL-3.0-or-later
// Models: reading "HMDL" blocks (axis conversion, normal scaling, bounds), keyframe blending
// with missing or mismatched frames, files that break the format's limits, and loading through
// the package system.
#include "world/Model.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/ByteWriter.h"
#include "formats/ModelWriter.h"
#include "resources/PackageSystem.h"

namespace {

// One textured triangle with distinct corner normals; later frames move its corners.
MeshData Triangle(float shift = 0.0f) {
    MeshData m;
    m.name = "tri";
    m.positions = {{0.0f + shift, 0.0f, 0.0f}, {4.0f + shift, 0.0f, 0.0f}, {0.0f + shift, 2.0f, 1.0f}};
    m.triangles = {{0, 1, 2}};
    m.texCoords = {{0.0f, 0.0f, 9.0f}, {1.0f, 0.0f, 9.0f}, {0.5f, 0.75f, 9.0f}};
    m.texTriangles = {{2, 1, 0}};
    m.normals = {{Vec3{0, 0, 1}, Vec3{0, 0, 2}, Vec3{0, 1, 0}, Vec3{1, 1, 0}}};
    return m;
}

ModelData Frames(int count) {
    ModelData model;
    model.flags = MF_SOLID | MF_TWO_SIDED;
    for (int i = 0; i < count; ++i) {
        model.frames.push_back(Triangle(static_cast<float>(i) * 10.0f));
    }
    return model;
}

std::unique_ptr<Model> Parsed(const std::vector<uint8_t>& bytes, uint32_t* used = nullptr) {
    auto model = std::make_unique<Model>();
    const uint32_t n = model->Parse(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (used != nullptr) {
        *used = n;
    }
    return model;
}

void ExpectVec(const Vec3& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

TEST(ModelParse, ReadsWhatTheWriterWrote) {
    const std::vector<uint8_t> bytes = EncodeModel(Frames(2));
    uint32_t used = 0;
    auto model = Parsed(bytes, &used);
    ASSERT_EQ(used, bytes.size());
    EXPECT_EQ(model->frameCount, 2);
    EXPECT_EQ(model->flags, MF_SOLID | MF_TWO_SIDED);
    const Mesh* f0 = model->Frame(0);
    ASSERT_NE(f0, nullptr);
    EXPECT_EQ(f0->vertexCount, 3);
    EXPECT_EQ(f0->triangleCount, 1);
    ExpectVec(f0->positions[2], 0.0f, 2.0f, 1.0f);
    // Corner normals are scaled by the sum of absolute values; the face normal is kept.
    ExpectVec(f0->normals[0], 0.0f, 0.0f, 1.0f);
    ExpectVec(f0->normals[1], 0.0f, 0.0f, 1.0f);
    ExpectVec(f0->normals[3], 0.5f, 0.5f, 0.0f);
    const Mesh* f1 = model->Frame(1);
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1->triangleCount, 1);
    EXPECT_EQ(f1->TexTriangles(), f0->texTriangles);
    EXPECT_EQ(f1->Triangles().data(), f0->triangles.data()) << "later frames share frame 0's";
    ExpectVec(f1->positions[0], 10.0f, 0.0f, 0.0f);
}

// Stored (x, y, z) is the engine's (x, z, -y), for points and normals alike.
TEST(ModelParse, ConvertsStoredAxes) {
    ByteWriter w;
    const size_t model = w.BeginChunk("HMDL");
    w.U16(1);
    w.U8(0);
    const size_t mesh = w.BeginChunk("HMSH");
    w.String16("m");
    w.U16(3);
    const float stored[9] = {1, 2, 3, 5, 2, 3, 1, 2, 7};
    for (float f : stored) {
        w.F32(f);
    }
    w.U16(1);
    w.U16(0);
    w.U16(1);
    w.U16(2);
    w.U16(0);  // no texture coordinates
    w.U16(0);
    const float normals[12] = {0, 0, 1, 2, -1, 1, 0, 0, 0, 0, 3, 0};
    for (float f : normals) {
        w.F32(f);
    }
    w.EndChunk(mesh);
    w.EndChunk(model);
    auto m = Parsed(w.bytes);
    const Mesh* f0 = m->Frame(0);
    ASSERT_NE(f0, nullptr);
    ExpectVec(f0->positions[0], 1.0f, 3.0f, -2.0f);
    ExpectVec(f0->normals[0], 0.0f, 1.0f, 0.0f);
    // Stored (2, -1, 1) reads (2, 1, 1): scaled by 4.
    ExpectVec(f0->normals[1], 0.5f, 0.25f, 0.25f);
    // A zero corner normal stays zero instead of being divided by zero.
    ExpectVec(f0->normals[2], 0.0f, 0.0f, 0.0f);
    ExpectVec(f0->normals[3], 0.0f, 0.0f, -1.0f);
    m->Interpolate(0, 0, 0.0f);
    for (const ModelVertex& v : m->vertices) {
        EXPECT_EQ(v.u, 0.0f);
        EXPECT_EQ(v.v, 0.0f);
    }
}

// The frame-0 corner normal (2, -1, 1) after conversion becomes (0.5, -0.25, 0.25).
TEST(ModelParse, ScalesCornerNormalBySumOfAbsoluteValues) {
    ModelData data = Frames(1);
    data.frames[0].normals[0][1] = Vec3{2, -1, 1};
    auto m = Parsed(EncodeModel(data));
    ExpectVec(m->Frame(0)->normals[1], 0.5f, -0.25f, 0.25f);
}

struct BoundsCase {
    const char* label;
    std::vector<Vec3> positions;
    Vec3 min;
    Vec3 max;
    Vec3 centre;
    float radius;
};

class ModelBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(ModelBounds, BoxCentreAndRadius) {
    const BoundsCase& c = GetParam();
    ModelData data = Frames(1);
    data.frames[0].positions = c.positions;
    auto m = Parsed(EncodeModel(data));
    const Mesh* f0 = m->Frame(0);
    ASSERT_NE(f0, nullptr);
    ExpectVec(f0->boundsMin, c.min.x, c.min.y, c.min.z);
    ExpectVec(f0->boundsMax, c.max.x, c.max.y, c.max.z);
    ExpectVec(f0->centre, c.centre.x, c.centre.y, c.centre.z);
    EXPECT_FLOAT_EQ(f0->radius, c.radius);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelBounds,
    ::testing::Values(
        BoundsCase{"halfExtents221", {{-2, -2, -1}, {2, 2, 1}, {0, 0, 0}}, {-2, -2, -1}, {2, 2, 1},
                   {0, 0, 0}, 2.0f},
        BoundsCase{"offCentre", {{10, 0, 0}, {12, 6, 1}, {11, 1, -3}}, {10, 0, -3}, {12, 6, 1},
                   {11, 3, -1}, 3.0f},
        BoundsCase{"onePointRepeated", {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, {5, 5, 5}, {5, 5, 5},
                   {5, 5, 5}, 0.0f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ModelInterpolate, OneFrameReproducesFrameZero) {
    auto m = Parsed(EncodeModel(Frames(1)));
    m->Interpolate(0, 0, 0.0f);
    ASSERT_EQ(m->triangleCount, 1u);
    ASSERT_GE(m->vertices.size(), 3u);
    // Texture triangle (2, 1, 0) gives corner 0 the coordinate of entry 2.
    EXPECT_FLOAT_EQ(m->vertices[0].u, 0.5f);
    EXPECT_FLOAT_EQ(m->vertices[0].v, 0.75f);
    EXPECT_FLOAT_EQ(m->vertices[2].u, 0.0f);
    ExpectVec(m->vertices[1].position, 4.0f, 0.0f, 0.0f);
    ExpectVec(m->vertices[2].normal, 0.5f, 0.5f, 0.0f);
    const std::vector<ModelVertex> first = m->vertices;
    m->Interpolate(0, 0, 1.0f);
    for (size_t i = 0; i < 3; ++i) {
        ExpectVec(m->vertices[i].position, first[i].position.x, first[i].position.y,
                  first[i].position.z);
    }
}

struct BlendCase {
    const char* label;
    uint32_t a;
    uint32_t b;
    float t;
    bool fills;      // false: the array keeps its marker contents
    float corner0x;  // x of corner 0 when filled
};

class ModelBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(ModelBlend, FillsOrKeepsTheArray) {
    const BlendCase& c = GetParam();
    auto m = Parsed(EncodeModel(Frames(3)));
    m->Interpolate(0, 0, 0.0f);
    m->vertices[0].position.x = -99.0f;  // marker
    m->Interpolate(c.a, c.b, c.t);
    EXPECT_FLOAT_EQ(m->vertices[0].position.x, c.fills ? c.corner0x : -99.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelBlend,
    ::testing::Values(BlendCase{"half", 0, 1, 0.5f, true, 5.0f},
                      BlendCase{"backwards", 2, 1, 0.25f, true, 17.5f},
                      BlendCase{"extrapolatesAboveOne", 0, 1, 2.0f, true, 20.0f},
                      BlendCase{"extrapolatesBelowZero", 1, 2, -1.0f, true, 0.0f},
                      BlendCase{"missingBAtZero", 1, 7, 0.0f, true, 10.0f},
                      BlendCase{"missingBAtHalf", 0, 7, 0.5f, false, 0.0f},
                      BlendCase{"missingAAtHalf", 7, 0, 0.5f, false, 0.0f},
                      BlendCase{"missingAAtZero", 3, 0, 0.0f, false, 0.0f},
                      BlendCase{"beyondSlots", 0, 600, 0.5f, false, 0.0f}),
    [](const auto& info) { return std::string(info.param.label); });

// A later frame with another vertex count keeps its positions but gets no triangles; blending
// towards it falls back to frame a alone instead of indexing its shorter position array.
TEST(ModelInterpolate, FrameWithOtherVertexCount) {
    ModelData data = Frames(2);
    data.frames[1].positions.resize(2);
    auto m = Parsed(EncodeModel(data));
    ASSERT_EQ(m->frameCount, 2);
    const Mesh* f1 = m->Frame(1);
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1->vertexCount, 2);
    EXPECT_EQ(f1->triangleCount, 0);
    EXPECT_TRUE(f1->triangles.empty());
    m->Interpolate(0, 1, 0.5f);
    EXPECT_EQ(m->triangleCount, 1u);
    ExpectVec(m->vertices[1].position, 4.0f, 0.0f, 0.0f);
    m->Interpolate(1, 0, 0.0f);
    EXPECT_EQ(m->triangleCount, 0u);
}

// A frame that fails leaves nothing half-read: no frame count promising frames never read.
TEST(ModelParse, LaterFrameWithoutMagicLeavesTheModelEmpty) {
    ModelData data = Frames(3);
    std::vector<uint8_t> bytes = EncodeModel(data);
    const std::vector<uint8_t> one = EncodeModel(Frames(1));
    // Frame 1 begins right after the model header and frame 0.
    const size_t frame1 = one.size();
    bytes[frame1] = 'X';
    uint32_t used = 1;
    auto m = Parsed(bytes, &used);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(m->frameCount, 0);
    EXPECT_EQ(m->Frame(0), nullptr);
    EXPECT_EQ(m->Frame(2), nullptr);
}

// Files that break the format's limits fail without reading or writing outside any buffer.
struct MalformedCase {
    const char* label;
    std::function<void(ModelData*)> edit;
};

class ModelMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(ModelMalformed, ParseFails) {
    ModelData data = Frames(2);
    GetParam().edit(&data);
    const std::vector<uint8_t> bytes = EncodeModel(data);
    uint32_t used = 1;
    Parsed(bytes, &used);
    EXPECT_EQ(used, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelMalformed,
    ::testing::Values(
        MalformedCase{"vertexIndexOutOfRange", [](ModelData* d) { d->frames[0].triangles[0][2] = 3; }},
        MalformedCase{"textureIndexOutOfRange",
                      [](ModelData* d) { d->frames[0].texTriangles[0][1] = 3; }},
        MalformedCase{"fewerTextureTriangles", [](ModelData* d) { d->frames[0].texTriangles.clear(); }},
        MalformedCase{"moreTextureTriangles",
                      [](ModelData* d) { d->frames[0].texTriangles.push_back({0, 0, 0}); }},
        MalformedCase{"textureTrianglesWithoutCoordinates",
                      [](ModelData* d) { d->frames[0].texCoords.clear(); }},
        MalformedCase{"frameZeroWithoutVertex",
                      [](ModelData* d) {
                          d->frames[0].positions.clear();
                          d->frames[0].triangles.clear();
                          d->frames[0].texTriangles.clear();
                          d->frames[0].normals.clear();
                      }},
        MalformedCase{"laterFrameWithoutVertex", [](ModelData* d) { d->frames[1].positions.clear(); }},
        MalformedCase{"normalsMissing", [](ModelData* d) { d->frames[0].normals.clear(); }},
        MalformedCase{"moreFramesThanSlots",
                      [](ModelData* d) { d->frames.resize(513, d->frames[1]); }}),
    [](const auto& info) { return std::string(info.param.label); });

// Blocks are read within their declared sizes: a size that disagrees with the content fails
// the model, padding the size counts is skipped, and Parse returns the declared size.
uint32_t SizeField(const std::vector<uint8_t>& bytes, size_t block) {
    uint32_t v = 0;
    std::memcpy(&v, &bytes[block + 4], 4);  // little-endian, as this machine
    return v;
}

void SetSizeField(std::vector<uint8_t>* bytes, size_t block, uint32_t v) {
    std::memcpy(&(*bytes)[block + 4], &v, 4);
}

// Three frames, the size of block `block` (0 the model, 1 + i frame i) changed by delta; with
// pad, that many bytes are added at the block's end and counted by the blocks around it.
std::vector<uint8_t> WithBlockSize(int block, int delta, bool pad) {
    std::vector<uint8_t> bytes = EncodeModel(Frames(3));
    const size_t modelHeader = 8 + 2 + 1;
    size_t offset = 0;
    if (block > 0) {
        offset = modelHeader;
        for (int i = 1; i < block; ++i) {
            offset += SizeField(bytes, offset);
        }
    }
    const uint32_t size = SizeField(bytes, offset);
    SetSizeField(&bytes, offset, static_cast<uint32_t>(static_cast<int64_t>(size) + delta));
    if (pad) {
        bytes.insert(bytes.begin() + static_cast<long>(offset + size), static_cast<size_t>(delta), 0);
        if (block > 0) {
            SetSizeField(&bytes, 0, SizeField(bytes, 0) + static_cast<uint32_t>(delta));
        }
    }
    return bytes;
}

struct BlockSizeCase {
    const char* label;
    int block;
    int delta;
    bool pad;
    bool loads;
};

void PrintTo(const BlockSizeCase& c, std::ostream* os) {
    *os << c.label;
}

class ModelDeclaredSizes : public ::testing::TestWithParam<BlockSizeCase> {};

TEST_P(ModelDeclaredSizes, BoundEachBlock) {
    const BlockSizeCase& c = GetParam();
    const std::vector<uint8_t> bytes = WithBlockSize(c.block, c.delta, c.pad);
    uint32_t used = 0;
    auto m = Parsed(bytes, &used);
    if (c.loads) {
        EXPECT_EQ(used, SizeField(bytes, 0));
        EXPECT_EQ(m->frameCount, 3);
        ASSERT_NE(m->Frame(2), nullptr);
        EXPECT_EQ(m->Frame(2)->vertexCount, 3);
        EXPECT_FLOAT_EQ(m->Frame(2)->positions[1].x, 24.0f);
    } else {
        EXPECT_EQ(used, 0u);
        EXPECT_EQ(m->frameCount, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelDeclaredSizes,
    ::testing::Values(BlockSizeCase{"asWritten", 0, 0, false, true},
                      BlockSizeCase{"modelShort", 0, -1, false, false},
                      BlockSizeCase{"modelPastTheBytes", 0, 1, false, false},
                      BlockSizeCase{"modelPadded", 0, 6, true, true},
                      BlockSizeCase{"firstFrameShort", 1, -1, false, false},
                      BlockSizeCase{"firstFrameLong", 1, 4, false, false},
                      BlockSizeCase{"firstFramePadded", 1, 4, true, true},
                      BlockSizeCase{"lastFrameShort", 3, -1, false, false},
                      BlockSizeCase{"lastFrameLong", 3, 2, false, false},
                      BlockSizeCase{"lastFramePadded", 3, 2, true, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ModelParse, EveryTruncationFails) {
    const std::vector<uint8_t> bytes = EncodeModel(Frames(2));
    for (size_t n = 0; n < bytes.size(); ++n) {
        // A copy of exactly n bytes, so reading past it is caught by AddressSanitizer.
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        Model m;
        EXPECT_EQ(m.Parse(cut.empty() ? nullptr : cut.data(), static_cast<uint32_t>(n)), 0u)
            << n << " bytes";
    }
}

TEST(ModelParse, WrongMagicAndNoBytes) {
    std::vector<uint8_t> bytes = EncodeModel(Frames(1));
    Model m;
    EXPECT_EQ(m.Parse(nullptr, 100), 0u);
    bytes[0] = 'X';
    EXPECT_EQ(m.Parse(bytes.data(), static_cast<uint32_t>(bytes.size())), 0u);
}

TEST(ModelParse, ReloadClearsTheOldModel) {
    auto m = Parsed(EncodeModel(Frames(3)));
    m->Interpolate(0, 0, 0.0f);
    ASSERT_EQ(m->frameCount, 3);
    const std::vector<uint8_t> one = EncodeModel(Frames(1));
    ASSERT_NE(m->Parse(one.data(), static_cast<uint32_t>(one.size())), 0u);
    EXPECT_EQ(m->frameCount, 1);
    EXPECT_EQ(m->Frame(1), nullptr);
    EXPECT_TRUE(m->vertices.empty());
    EXPECT_EQ(m->triangleCount, 0u);
}

TEST(ModelLoad, ThroughThePackageSystem) {
    namespace fs = std::filesystem;
    const fs::path folder = "modeltest_data";
    fs::remove_all(folder);
    fs::create_directories(folder / "models");
    ASSERT_TRUE(WriteModel((folder / "models" / "box.hmd").string(),
                           BoxModel(Vec3{0, 0, 0}, Vec3{1, 2, 3}, MF_SOLID)));
    PackageSystem packages;
    std::snprintf(packages.folder, sizeof(packages.folder), "%s", folder.string().c_str());
    Model m;
    EXPECT_FALSE(m.Load(nullptr, "models\\box.hmd"));
    EXPECT_FALSE(m.Load(&packages, "models\\missing.hmd"));
    ASSERT_TRUE(m.Load(&packages, "models\\box.hmd"));
    EXPECT_EQ(m.flags, MF_SOLID);
    m.Interpolate(0, 0, 0.0f);
    EXPECT_EQ(m.triangleCount, 12u);
    ExpectVec(m.Frame(0)->boundsMax, 1.0f, 2.0f, 3.0f);
    fs::remove_all(folder);
}

// Many frames cost one copy of the topology: a 612 KB file of 10,000 triangles over three
// vertices in frame 0 and 511 frames of three positions each once took 338 MiB, because every
// frame copied frame 0's arrays. Now it stays within a few times its file's size, and every
// frame still draws with frame 0's triangles.
TEST(ModelParse, ManyFramesShareTheTopology) {
    ModelData data;
    MeshData first;
    first.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    first.texCoords = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 10000; ++i) {
        first.triangles.push_back({0, 1, 2});
        first.texTriangles.push_back({0, 1, 2});
        first.normals.push_back({Vec3{0, 0, 1}, Vec3{0, 0, 1}, Vec3{0, 0, 1}, Vec3{0, 0, 1}});
    }
    data.frames.push_back(first);
    for (int f = 1; f < kMaxFrames; ++f) {
        MeshData frame;
        frame.positions = {{0, 0, 0}, {static_cast<float>(f), 0, 0}, {0, 1, 0}};
        data.frames.push_back(frame);
    }
    const std::vector<uint8_t> bytes = EncodeModel(data);
    EXPECT_LT(bytes.size(), 700u * 1024);

    const size_t before = mallinfo2().uordblks;
    auto m = Parsed(bytes);
    const size_t used = mallinfo2().uordblks - before;
    ASSERT_EQ(m->frameCount, kMaxFrames);
    EXPECT_LT(used, 4 * bytes.size()) << used << " bytes of heap for a " << bytes.size()
                                       << "-byte file";
    const Mesh* last = m->Frame(kMaxFrames - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->triangleCount, 10000);
    EXPECT_EQ(last->Triangles().size(), 30000u);
    m->Interpolate(0, kMaxFrames - 1, 1.0f);
    ASSERT_EQ(m->vertices.size(), 30000u);
    EXPECT_FLOAT_EQ(m->vertices[1].position.x, static_cast<float>(kMaxFrames - 1));
}

}  // namespace
