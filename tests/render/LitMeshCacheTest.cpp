// SPDX-License-Identifier: GPL-3.0-or-later
// The location pass's cache of lightmapped meshes: a mesh that stays the same is held in a
// buffer object, and a mesh whose vertices move in place (as the title's wind moves them) or a
// new GL context draws what the arrays hold now, never a stale copy.
#include "platform/Renderer.h"

#include "render/LightmapTextures.h"
#include "render/LitMeshes.h"
#include "render/Passes.h"
#include "render/TextureCache.h"
#include "render/View.h"
#include "world/Lightmapper.h"
#include "world/Location.h"

#include "GlTestWindow.h"
#include "SceneTestHelpers.h"
#include "tests/ViewHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A white quad ahead of the eye, lit by a white lightmap sheet.
struct LitQuadScene {
    std::unique_ptr<Location> location = std::make_unique<Location>();
    LocationObject* object = nullptr;

    LitQuadScene() {
        object = AddObject(location.get(), QuadFacingZ(-10, -10, 10, 10, -100), 0);
        location->lightmaps.corners[0].assign(6, LightmapCorner{0, 0.5f, 0.5f});
        UploadSheet();
    }
    ~LitQuadScene() { location->lightmaps.ReleaseTextures(); }
    void UploadSheet() {
        const std::vector<uint8_t> white(kSheetBytes, 255);
        location->lightmaps.sheetTextures[0] = UploadSheetTexture(white.data());
        location->lightmaps.sheetCount = 1;
    }
    void Draw() {
        LookDownMinusZ();
        ClearToBlack();
        SetupView3D();
        DrawLocationPass(location.get());
    }
    void MoveRight(float by) {
        for (ModelVertex& v : object->model.vertices) {
            v.position.x += by;
        }
    }
};

bool White(const Rgba& p) { return Near(p, Rgba{255, 255, 255, 255}, 2); }
bool Black(const Rgba& p) { return Near(p, Rgba{0, 0, 0, 255}, 2); }

// Every test starts and ends with an empty cache.
class LitMeshCache : public ::testing::Test {
protected:
    void SetUp() override { ClearLitMeshCache(); }
    void TearDown() override { ClearLitMeshCache(); }
};

TEST_F(LitMeshCache, AMeshThatStaysTheSameIsDrawnFromABuffer) {
    REQUIRE_WINDOW(800, 600);
    textureCache.packages = nullptr;
    LitQuadScene scene;
    for (int frame = 0; frame < 4; ++frame) {
        scene.Draw();
        EXPECT_TRUE(White(ReadPixel(400, 300))) << "frame " << frame;
    }
    EXPECT_EQ(LitMeshCacheSize(), 1);
    EXPECT_EQ(LitMeshBufferCount(), 1) << "llvmpipe has buffer objects";
}

TEST_F(LitMeshCache, VerticesMovedInPlaceAreDrawnWhereTheyAreNow) {
    REQUIRE_WINDOW(800, 600);
    textureCache.packages = nullptr;
    LitQuadScene scene;
    for (int frame = 0; frame < 4; ++frame) {
        scene.Draw();
    }
    scene.MoveRight(40.0f);
    scene.Draw();
    EXPECT_TRUE(Black(ReadPixel(400, 300)));
    EXPECT_TRUE(White(ReadPixel(608, 300)));
    // Moving every tick, as the wind does: each frame shows the latest place.
    for (int frame = 0; frame < 3; ++frame) {
        scene.MoveRight(-40.0f);
        scene.Draw();
        EXPECT_TRUE(White(ReadPixel(400, 300))) << "frame " << frame;
        scene.MoveRight(40.0f);
        scene.Draw();
        EXPECT_TRUE(Black(ReadPixel(400, 300))) << "frame " << frame;
    }
}

TEST_F(LitMeshCache, ANewContextBuildsTheBuffersAgain) {
    REQUIRE_WINDOW(800, 600);
    textureCache.packages = nullptr;
    auto before = std::make_unique<LitQuadScene>();
    for (int frame = 0; frame < 4; ++frame) {
        before->Draw();
    }
    ASSERT_EQ(LitMeshBufferCount(), 1);
    // The window made again: the old buffer and texture names mean nothing in the new context,
    // and the cache still holds the old mesh when the next pass begins.
    ASSERT_NE(renderer.Create("Halvek2 test", 800, 600, 0), 0);
    before->location->lightmaps.ForgetTextures();
    before->Draw();
    EXPECT_TRUE(White(ReadPixel(400, 300))) << "the old scene in the new context";
    before.reset();
    LitQuadScene scene;
    for (int frame = 0; frame < 4; ++frame) {
        scene.Draw();
        EXPECT_TRUE(White(ReadPixel(400, 300))) << "frame " << frame;
    }
}

}  // namespace

namespace {

// `count` quads side by side from x0, each `width` wide, 20 high, at depth -100.
std::vector<ModelVertex> Strip(int count, float x0, float width) {
    std::vector<ModelVertex> all;
    for (int i = 0; i < count; ++i) {
        const float x = x0 + width * static_cast<float>(i);
        const auto q = QuadFacingZ(x, -10, x + width, 10, -100);
        all.insert(all.end(), q.begin(), q.end());
    }
    return all;
}

std::vector<uint8_t> DrawnPicture(const std::vector<ModelVertex>& vertices, uint32_t* sent) {
    auto location = std::make_unique<Location>();
    AddObject(location.get(), vertices, 0);
    location->lightmaps.corners[0].assign(vertices.size(), LightmapCorner{0, 0.5f, 0.5f});
    const std::vector<uint8_t> white(kSheetBytes, 255);
    location->lightmaps.sheetTextures[0] = UploadSheetTexture(white.data());
    location->lightmaps.sheetCount = 1;
    std::vector<uint8_t> picture(800 * 600 * 4);
    // The first draws send client arrays, the later ones the buffer object.
    for (int frame = 0; frame < 4; ++frame) {
        LookDownMinusZ();
        ClearToBlack();
        SetupView3D();
        DrawLocationPass(location.get());
        *sent = LitTrianglesSent();
    }
    glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    location->lightmaps.ReleaseTextures();
    return picture;
}

// A mesh reaching far out of the view on both sides sends only its runs in view, and its
// picture is that of the part in view alone.
TEST_F(LitMeshCache, RunsOutsideTheViewAreNotSentAndThePictureStays) {
    REQUIRE_WINDOW(800, 600);
    textureCache.packages = nullptr;
    const float width = 80.0f / (2 * kRunTriangles / 2);  // two runs across x = -40 ... 40
    const int perSide = static_cast<int>(2 * kRunTriangles / 2);
    std::vector<ModelVertex> whole = Strip(perSide, -3000.0f, 10.0f);
    const std::vector<ModelVertex> middle = Strip(perSide, -40.0f, width);
    const std::vector<ModelVertex> right = Strip(perSide, 2000.0f, 10.0f);
    whole.insert(whole.end(), middle.begin(), middle.end());
    whole.insert(whole.end(), right.begin(), right.end());
    uint32_t sentWhole = 0;
    uint32_t sentMiddle = 0;
    const std::vector<uint8_t> wholePicture = DrawnPicture(whole, &sentWhole);
    ClearLitMeshCache();
    const std::vector<uint8_t> middlePicture = DrawnPicture(middle, &sentMiddle);
    EXPECT_EQ(sentMiddle, 2 * kRunTriangles);
    EXPECT_EQ(sentWhole, sentMiddle) << "of " << whole.size() / 3;
    EXPECT_TRUE(wholePicture == middlePicture);
    EXPECT_TRUE(White(ReadPixel(400, 300)));
}

}  // namespace
