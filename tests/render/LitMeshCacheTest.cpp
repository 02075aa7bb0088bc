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
