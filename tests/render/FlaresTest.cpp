// SPDX-License-Identifier: GPL-3.0-or-later
// Lens flares over a 3D view: drawn when the source is visible and near enough, nothing when
// geometry hides it, the list is empty, the source is off screen or 1000 units away.
#include "render/Flares.h"

#include "formats/FlareListWriter.h"
#include "render/TextureCache.h"
#include "world/FlareList.h"

#include "GlTestWindow.h"
#include "render/View.h"
#include "tests/ViewHelpers.h"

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

    LookDownMinusZ();
    ClearToBlack();
    SetupView3D();
    if (c.occluder) {
        glDisable(GL_TEXTURE_2D);
        glColor3f(0.0f, 0.0f, 1.0f);
        QuadAtDepth(50.0f, -100.0f);
        glEnable(GL_TEXTURE_2D);
    }
    const Rgba before = ReadPixel(400, 300);
    Begin2D();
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

// How bright one additive white element lands over black: the alpha after the centre and
// distance fades, at the element's place on the centre-to-source axis.
struct FadeCase {
    const char* label;
    float sourceX;      // at z -300 straight ahead; 115.47 puts the source at screen x 600
    float alpha;
    bool centreFade;
    bool distanceFade;
    float axisPosition;
    int x;              // virtual-screen point to read, y 300
    int red;            // expected red, 0 to 255
};

class FlareFades : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FlareFades, AlphaFollowsTheFades) {
    REQUIRE_WINDOW(800, 600);
    const FadeCase& c = GetParam();
    textureCache.packages = nullptr;

    FlareListDescription d;
    d.source[0] = c.sourceX;
    d.source[2] = -300.0f;
    FlareElement e;
    e.textureName = "flare.tga";
    e.axisPosition = c.axisPosition;
    e.halfSize = 10.0f;
    e.alpha = c.alpha;
    e.centreFade = c.centreFade;
    e.distanceFade = c.distanceFade;
    d.elements.push_back(e);
    const auto bytes = EncodeFlareList(d);
    FlareList list;
    ASSERT_EQ(list.Parse(bytes.data(), bytes.size()), 1u);

    LookDownMinusZ();
    ClearToBlack();
    SetupView3D();
    Begin2D();
    DrawFlares(&list);
    EXPECT_NEAR(ReadPixel(c.x, 299).r, c.red, 2);
}

// The source 300 units away gives the distance factor 0.7; at screen x 600 it is 0.5 from
// the centre.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlareFades,
    ::testing::Values(FadeCase{"record_alpha", 0, 0.5f, false, false, 1, 400, 128},
                      FadeCase{"centre_fade_at_centre_is_one", 0, 0.2f, true, false, 1, 400, 255},
                      FadeCase{"centre_fade_half_way_out", 115.47f, 1, true, false, 1, 600, 128},
                      FadeCase{"distance_fade", 0, 1, false, true, 1, 400, 178},
                      FadeCase{"centre_then_distance", 0, 0.2f, true, true, 1, 400, 178},
                      FadeCase{"mirrored_through_centre", 115.47f, 1, false, false, -1, 200, 255},
                      FadeCase{"axis_zero_at_centre", 115.47f, 1, false, false, 0, 400, 255}),
    [](const auto& info) { return std::string(info.param.label); });
