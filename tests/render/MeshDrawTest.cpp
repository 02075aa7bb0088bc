// SPDX-License-Identifier: GPL-3.0-or-later
// Renderer::DrawMesh under a real context: the normals display draws one line per vertex from
// blue at the vertex to red one unit along its normal (in model space, so it follows the
// scale), and restores the colour it found.
#include "platform/Renderer.h"

#include "world/Model.h"

#include "GlTestWindow.h"
#include "render/View.h"
#include "render/Draw.h"
#include "tests/ViewHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One small triangle around (0, 0) whose normals all point along +x.
std::vector<ModelVertex> SideNormalTriangle() {
    std::vector<ModelVertex> v(3);
    const Vec3 p[3] = {{-0.1f, -0.1f, 0}, {0.1f, -0.1f, 0}, {0, 0.1f, 0}};
    for (int i = 0; i < 3; ++i) {
        v[i].position = p[i];
        v[i].normal = {1, 0, 0};
    }
    return v;
}

// Eye at the origin looking down -z; the triangle scaled by 20 at z -100, so its normal lines
// reach 20 units (about 100 pixels) to the right of it.
std::vector<Rgba> DrawAndReadRow(uint8_t showNormals, float colourAfter[4]) {
    LookDownMinusZ();
    ClearToBlack();
    SetupView3D();
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    renderer.video.showNormals = showNormals;
    const std::vector<ModelVertex> triangle = SideNormalTriangle();
    DrawMesh(triangle.data(), 1, 0, 0, -100, 0, 0, 0, 20, 20, 20);
    renderer.video.showNormals = 0;
    glGetFloatv(GL_CURRENT_COLOR, colourAfter);
    glEnable(GL_TEXTURE_2D);
    // The middle vertex's line runs along the row of y 0 (window row 300) from x 2 to 22 units.
    std::vector<Rgba> row;
    for (int x = 400; x < 560; ++x) {
        row.push_back(ReadPixel(x, 310));
    }
    return row;
}

TEST(MeshNormals, BlueAtTheVertexRedAtTheEnd) {
    REQUIRE_WINDOW(800, 600);
    float colour[4];
    const std::vector<Rgba> off = DrawAndReadRow(0, colour);
    const std::vector<Rgba> on = DrawAndReadRow(1, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);

    // The top vertex at (0, 2) in world units: window row 310, line from x 400 to about 504.
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(on.size()); ++i) {
        if (on[i].r + on[i].b > 100 && on[i].g < 40) {
            first = first < 0 ? i : first;
            last = i;
        }
        EXPECT_TRUE(Near(off[i], Rgba{0, 0, 0, 0}, 0) || i < 6) << "no lines when off, x " << i;
    }
    ASSERT_GE(first, 0) << "no normal line drawn";
    const int length = last - first;
    EXPECT_NEAR(length, 104, 6);
    EXPECT_GT(on[first + 5].b, on[first + 5].r) << "blue near the vertex";
    EXPECT_GT(on[last - 5].r, on[last - 5].b) << "red at the end";
}

}  // namespace
