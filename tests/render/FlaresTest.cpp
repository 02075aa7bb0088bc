// Lens flares over a 3D view: drawn when the source is visible and near enough, nothing when
// geometry hides it, the list is empty, the source is off screen or 1000 units away.
#include "render/Flares.h"

#include "formats/FlareListWriter.h"
#include "resources/TextureCache.h"
#include "world/FlareList.h"

#include "GlTestWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FlareCase {
    const char* label;
    float source[3];
    bool occluder;   // an opaque quad at z -100 in front of the screen centre
    int records;
    bool drawn;      // the flare shows at the source's screen position
};

class Flares : public ::testing::TestWithParam<FlareCase> {};

TEST_P(Flares, DrawOrNot) {
    REQUIRE_WINDOW(800, 600);
    const FlareCase& c = GetParam();
    textureCache.packages = nullptr;  // record textures draw as plain quads

    FlareListDescription d;
    d.source[0] = c.source[0];
    d.source[1] = c.source[1];
    d.source[2] = c.source[2];
    for (int i = 0; i < c.records; ++i) {
        FlareElement e;
        e.textureName = "flare.tga";
        e.axisPosition = 1.0f;  // on the source
        e.halfSize = 20.0f;
        d.elements.push_back(e);
    }
    const auto bytes = EncodeFlareList(d);
    FlareList list;
    ASSERT_EQ(list.Parse(bytes.data(), bytes.size()), 1u);

    renderer.view.position[0] = renderer.view.position[1] = renderer.view.position[2] = 0.0f;
    renderer.view.yaw = 180.0f;  // looking down -z
    renderer.view.pitch = 0.0f;
    renderer.view.roll = 0.0f;
    renderer.view.fieldOfView = 60.0f;
    ClearToBlack();
    renderer.SetupView3D();
    if (c.occluder) {
        glDisable(GL_TEXTURE_2D);
        glColor3f(0.0f, 0.0f, 1.0f);
        glBegin(GL_QUADS);
        glVertex3f(-50, -50, -100);
        glVertex3f(50, -50, -100);
        glVertex3f(50, 50, -100);
        glVertex3f(-50, 50, -100);
        glEnd();
        glEnable(GL_TEXTURE_2D);
    }
    const Rgba before = ReadPixel(400, 300);
    renderer.Begin2D();
    DrawFlares(&list);
    const Rgba after = ReadPixel(400, 300);
    if (c.drawn) {
        EXPECT_GT(after.r, before.r + 100);
        EXPECT_GT(after.g, before.g + 100);
    } else {
        EXPECT_TRUE(Near(after, before, 0));
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Flares,
    ::testing::Values(FlareCase{"visible", {0, 0, -300}, false, 1, true},
                      FlareCase{"hidden_behind_quad", {0, 0, -300}, true, 1, false},
                      FlareCase{"in_front_of_quad", {0, 0, -50}, true, 1, true},
                      FlareCase{"no_records", {0, 0, -300}, false, 0, false},
                      FlareCase{"too_far", {0, 0, -1000}, false, 1, false},
                      FlareCase{"behind_the_eye", {0, 0, 300}, false, 1, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
