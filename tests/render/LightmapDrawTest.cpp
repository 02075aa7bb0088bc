// SPDX-License-Identifier: GPL-3.0-or-later
// A textured, lightmapped quad drawn on the multitexture path and on the two-pass blending
// fallback gives the same picture, base times lightmap, within one unit per channel; triangles
// without a lightmap sheet are not drawn on either path.
#include "platform/Renderer.h"

#include "world/Lightmapper.h"
#include "world/Model.h"

#include "GlTestWindow.h"
#include "render/View.h"
#include "render/Draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 2 x 1 texture, nearest filtering: the left and right halves of a quad get one texel each.
GLuint TwoTexelTexture(const uint8_t left[3], const uint8_t right[3]) {
    const uint8_t pixels[6] = {left[0], left[1], left[2], right[0], right[1], right[2]};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    return name;
}

ModelVertex Corner(float x, float y, float u, float v) {
    ModelVertex m;
    m.position = {x, y, 0};
    m.normal = {0, 0, 1};
    m.u = u;
    m.v = v;
    return m;
}

const uint8_t kBaseLeft[3] = {200, 100, 50};
const uint8_t kBaseRight[3] = {40, 220, 255};
const uint8_t kLightLeft[3] = {128, 255, 64};
const uint8_t kLightRight[3] = {255, 77, 200};

struct Picture {
    Rgba left, right, unlit;
};

// Two triangles of a quad over (100, 100)-(300, 200) on sheet 0 and one triangle over
// (400, 100)-(500, 200) with sheet 128 (no lightmap), in the 2D layer at 800 x 600.
enum class Path { kMultitextureArrays, kMultitextureCorners, kBlending };

Picture DrawQuad(Path path, uint32_t* submitted) {
    static GLuint base = 0, light = 0;
    if (base == 0) {
        base = TwoTexelTexture(kBaseLeft, kBaseRight);
        light = TwoTexelTexture(kLightLeft, kLightRight);
    }
    const ActiveTextureProc activeTexture = renderer.activeTexture;
    const MultiTexCoord2fProc multiTexCoord2f = renderer.multiTexCoord2f;
    const ActiveTextureProc clientActiveTexture = renderer.clientActiveTexture;
    if (path == Path::kBlending) {
        renderer.activeTexture = nullptr;
        renderer.multiTexCoord2f = nullptr;
    }
    if (path != Path::kMultitextureArrays) {
        renderer.clientActiveTexture = nullptr;
    }
    // The unlit triangle sits between the quad's two, so sheet 0's triangles are not a run.
    const std::vector<ModelVertex> vertices = {
        Corner(100, 100, 0, 1), Corner(100, 200, 0, 0), Corner(300, 200, 1, 0),
        Corner(400, 100, 0, 1), Corner(400, 200, 0, 0), Corner(500, 200, 1, 0),
        Corner(300, 200, 1, 0), Corner(300, 100, 1, 1), Corner(100, 100, 0, 1)};
    std::vector<LightmapCorner> corners;
    for (int i = 0; i < 9; ++i) {
        const uint32_t sheet = (i >= 3 && i < 6) ? kNoLightmap : 0;
        corners.push_back(LightmapCorner{sheet, vertices[i].u, vertices[i].v});
    }
    uint32_t sheets[kMaxSheets] = {};
    sheets[0] = light;

    ClearToBlack();
    Begin2D();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, base);
    const uint32_t before = renderer.polygonCount;
    DrawLightmappedMesh(vertices.data(), 3, corners.data(), sheets, 0, 0, 0, 0, 0, 0, 1,
                                 1, 1);
    *submitted = renderer.polygonCount - before;
    renderer.activeTexture = activeTexture;
    renderer.multiTexCoord2f = multiTexCoord2f;
    renderer.clientActiveTexture = clientActiveTexture;
    // Virtual (x, y) is GL pixel (x, 599 - y) at 800 x 600.
    return Picture{ReadPixel(150, 449), ReadPixel(250, 449), ReadPixel(420, 420)};
}

Rgba Product(const uint8_t a[3], const uint8_t b[3]) {
    return Rgba{a[0] * b[0] / 255, a[1] * b[1] / 255, a[2] * b[2] / 255, 255};
}

struct PathCase {
    const char* label;
    Path path;
};

class LightmappedPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(LightmappedPaths, GiveBaseTimesLightmapLikeTheMultitexturePath) {
    REQUIRE_WINDOW(800, 600);
    if (renderer.activeTexture == nullptr || renderer.multiTexCoord2f == nullptr ||
        renderer.clientActiveTexture == nullptr) {
        GTEST_SKIP() << "this context has no multitexturing";
    }
    uint32_t referenceCount = 0, count = 0;
    const Picture reference = DrawQuad(Path::kMultitextureArrays, &referenceCount);
    const Picture picture = DrawQuad(GetParam().path, &count);

    const Rgba left = Product(kBaseLeft, kLightLeft);
    const Rgba right = Product(kBaseRight, kLightRight);
    EXPECT_TRUE(Near(reference.left, left, 1))
        << reference.left.r << "," << reference.left.g << "," << reference.left.b;
    EXPECT_TRUE(Near(reference.right, right, 1))
        << reference.right.r << "," << reference.right.g << "," << reference.right.b;
    EXPECT_TRUE(Near(picture.left, reference.left, 1))
        << picture.left.r << "," << picture.left.g << "," << picture.left.b;
    EXPECT_TRUE(Near(picture.right, reference.right, 1))
        << picture.right.r << "," << picture.right.g << "," << picture.right.b;
    // The triangle without a sheet is not drawn, but every triangle is counted once.
    EXPECT_TRUE(Near(picture.unlit, Rgba{0, 0, 0, 0}, 0));
    EXPECT_EQ(count, 3u);
    // Unit 0 is active again, blending off, no client array left on.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LightmappedPaths,
    ::testing::Values(PathCase{"multitexture_arrays", Path::kMultitextureArrays},
                      PathCase{"multitexture_per_corner", Path::kMultitextureCorners},
                      PathCase{"blending_fallback", Path::kBlending}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LightmappedMesh, NullArraysDrawAndCountNothing) {
    REQUIRE_WINDOW(800, 600);
    const ModelVertex v[3] = {};
    const LightmapCorner c[3] = {};
    uint32_t sheets[kMaxSheets] = {};
    const uint32_t before = renderer.polygonCount;
    DrawLightmappedMesh(nullptr, 1, c, sheets, 0, 0, 0, 0, 0, 0, 1, 1, 1);
    DrawLightmappedMesh(v, 1, nullptr, sheets, 0, 0, 0, 0, 0, 0, 1, 1, 1);
    DrawMesh(nullptr, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1);
    EXPECT_EQ(renderer.polygonCount, before);
}

}  // namespace
