// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing passes under a real context: what the location pass and the actor pass submit
// (polygonCount), and how the location's lights become GL lights around a focus.
#include "platform/Renderer.h"

#include "core/MainLoop.h"
#include "game/Actor.h"
#include "render/Passes.h"
#include "screens/ActorDraws.h"
#include "render/TextureCache.h"
#include "world/Lightmapper.h"
#include "world/Location.h"

#include "GlTestWindow.h"
#include "SceneTestHelpers.h"
#include "render/View.h"
#include "render/Draw.h"
#include "tests/ViewHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Eight objects go in and the pass must submit three. Each rejected one has its own reason to be
// left out (behind the eye, hidden, off to the side, past the far plane), so a wrong sum points at
// the check that failed.
TEST(LocationPass, CulledAndHiddenObjectsAddNothing) {
    REQUIRE_WINDOW(800, 600);
    // With no packages a bind just turns texturing off, so the default "none.tga" of AddObject
    // causes no file lookup and the quads draw untextured.
    textureCache.packages = nullptr;
    auto location = std::make_unique<Location>();
    // Triangle counts are powers of two so the sum tells which objects were submitted.
    AddObject(location.get(), RepeatedQuad(1, -10, -10, 10, 10, -100), 0);          // 2: seen
    AddObject(location.get(), RepeatedQuad(2, -10, -10, 10, 10, 100), 0);           // 4: behind
    AddObject(location.get(), RepeatedQuad(4, -10, -10, 10, 10, -100), MF_HIDDEN);  // 8: hidden
    AddObject(location.get(), RepeatedQuad(8, -10, -10, 10, 10, -200), 0);          // 16: lightmapped
    // The box runs from x 75 to 95, so its centre is 85 and its radius 10. An object that is
    // partly in view still has to be submitted whole, with its 32 triangles.
    AddObject(location.get(), RepeatedQuad(16, 75, -10, 95, 10, -100), 0);          // 32: poking in
    AddObject(location.get(), RepeatedQuad(32, 500, -10, 520, 10, -100), 0);        // 64: far right
    AddObject(location.get(), RepeatedQuad(64, -10, -10, 10, 10, -3000), 0);        // 128: past far
    // Carries a second flag beside MF_HIDDEN, so a pass that compared the flags for equality
    // instead of testing the bit would draw it and add 256.
    AddObject(location.get(), RepeatedQuad(128, -10, -10, 10, 10, -150),
              MF_HIDDEN | MF_TWO_SIDED);                                            // 256: hidden
    // Lightmap corners are indexed like the location's objects, so entry 3 belongs to the fourth
    // object added. Its 8 quads are 16 triangles with three corners each, 48 entries in total.
    std::vector<LightmapCorner>& corners = location->lightmaps.corners[3];
    corners.assign(3 * 16, LightmapCorner{0, 0.5f, 0.5f});

    LookDownMinusZ();
    ClearToBlack();
    SetupView3D();
    DrawLocationPass(location.get());
    // The sum is 50. A result of 54, for example, would mean that the object behind the eye (4)
    // was let through as well.
    EXPECT_EQ(renderer.polygonCount, 2u + 16u + 32u);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

// The first SetupView3D has to run before updateFrustum is cleared, because it computes the planes
// that are then kept. The quads differ in triangle count (2 ahead, 4 behind), so the total tells
// which view did the culling.
TEST(LocationPass, FrozenFrustumKeepsCullingTheOldView) {
    REQUIRE_WINDOW(800, 600);
    textureCache.packages = nullptr;
    auto location = std::make_unique<Location>();
    AddObject(location.get(), RepeatedQuad(1, -10, -10, 10, 10, -100), 0);  // ahead
    AddObject(location.get(), RepeatedQuad(2, -10, -10, 10, 10, 100), 0);   // behind
    LookDownMinusZ();
    SetupView3D();
    viewState.updateFrustum = 0;
    viewState.yaw = 0.0f;  // turned round, but the planes stay
    ClearToBlack();
    SetupView3D();
    DrawLocationPass(location.get());
    // The view now faces the other quad, but the kept planes still choose the one at z -100.
    EXPECT_EQ(renderer.polygonCount, 2u);
    // Turning updates back on lets the next SetupView3D rebuild the planes from the turned view.
    // It also leaves the global view state unfrozen for later tests.
    viewState.updateFrustum = 1;
    ClearToBlack();
    SetupView3D();
    DrawLocationPass(location.get());
    // 4 is the quad pair at z 100 alone. A count carried over from the draw before would give 6.
    EXPECT_EQ(renderer.polygonCount, 4u);
}

// Actors are culled by their sphere like the location's objects: the one behind the eye is
// not drawn, and the lights the pass leaves are still those of the last actor.
TEST(ActorPass, DrawsTheOccupiedSlotsInView) {
    REQUIRE_WINDOW(800, 600);
    textureCache.packages = nullptr;
    ActorTable actorTable;
    const int near = actorTable.Add();
    const int behind = actorTable.Add();
    const int empty = actorTable.Add();
    ASSERT_EQ(near, 0);
    actorTable.slots[near]->model = std::make_shared<Model>();
    // The quad lies around the model's own origin at z 0. The slot's position moves it to z -50,
    // so culling has to take the actor's position into account and not just the model's box.
    SetModel(actorTable.slots[near]->model.get(), RepeatedQuad(1, -1, -1, 1, 1, 0), 0);
    actorTable.slots[near]->position = {0, 0, -50};
    actorTable.slots[behind]->model = std::make_shared<Model>();
    SetModel(actorTable.slots[behind]->model.get(), RepeatedQuad(2, -1, -1, 1, 1, 0), 0);
    actorTable.slots[behind]->position = {0, 0, 50};
    (void)empty;  // an actor without a model draws nothing
    auto location = std::make_unique<Location>();

    LookDownMinusZ();
    ClearToBlack();
    SetupView3D();
    DrawActorTable(actorTable, location.get());
    // The near actor gives 2 triangles. Had the one at z 50 been drawn too, the count would be 6.
    EXPECT_EQ(renderer.polygonCount, 2u);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    // No lights in the location: lighting is off for the actors.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

// The light setup for an actor comes before its culling, so a culled actor still changes the GL
// lights. The two actors are placed so that GL_LIGHT0 can be on at the end only if the second
// one's lights were set up.
TEST(ActorPass, LeavesTheLastActorsLightsWhenItIsCulled) {
    REQUIRE_WINDOW(800, 600);
    textureCache.packages = nullptr;
    ActorTable actorTable;
    const Vec3 at[2] = {{0, 0, -50}, {0, 0, 50}};  // in view, then behind the eye
    for (const Vec3& p : at) {
        const int slot = actorTable.Add();
        actorTable.slots[slot]->model = std::make_shared<Model>();
        SetModel(actorTable.slots[slot]->model.get(), RepeatedQuad(1, -1, -1, 1, 1, 0), 0);
        actorTable.slots[slot]->position = p;
    }
    auto location = std::make_unique<Location>();
    const Vec3 light = {0, 0, 55};  // reaches only the actor behind
    // The radius is 10. The actor at z 50 is 5 away and gets the light, while the one at z -50 is
    // 105 away and gets none, which would leave GL_LIGHT0 off.
    location->lightmaps.AddLight(&light, 1, 1, 1, 10, false);

    LookDownMinusZ();
    ClearToBlack();
    SetupView3D();
    DrawActorTable(actorTable, location.get());
    // Both models have 2 triangles, so 2 here means that exactly one was submitted, and 4 that
    // nothing was culled.
    EXPECT_EQ(renderer.polygonCount, 2u);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0)) << "the lights of the last actor, culled as it is";
    // The pass leaves both switches on, so the test turns them off rather than pass them on to the
    // next drawing in this context.
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
}

// ---- lights -------------------------------------------------------------------------------

struct PointLight {
    float x, y, z, radius;
};

// One light list with an optional focus point. Without a focus the lights are taken in list order
// at full strength. With one, a light counts if the focus is within its radius, and its strength
// is 1 - distance / radius.
struct LightsCase {
    const char* label;
    std::vector<PointLight> lights;
    bool hasFocus;
    float focus[3];
    // Expected GL lights in slot order: index into `lights` and the fall-off factor.
    std::vector<std::pair<int, float>> used;
};

class LocationLights : public ::testing::TestWithParam<LightsCase> {};

// Adds the lights of the case to an empty location, runs the setup once and reads the eight GL
// lights back to compare them with the expected slots.
TEST_P(LocationLights, ChoosesAndScalesLights) {
    REQUIRE_WINDOW(800, 600);
    const LightsCase& c = GetParam();
    auto location = std::make_unique<Location>();
    Lightmapper& lm = location->lightmaps;
    for (size_t i = 0; i < c.lights.size(); ++i) {
        const Vec3 p = {c.lights[i].x, c.lights[i].y, c.lights[i].z};
        lm.AddLight(&p, 0.5f, 0.25f, 1.0f, c.lights[i].radius, false);
    }
    // The store must have kept the whole list, the light of radius 0 included. Otherwise the
    // indices in `used` would point at the wrong lights.
    ASSERT_EQ(lm.lightCount, c.lights.size());
    // GL transforms a light's position by the modelview matrix current when it is set, and returns
    // the transformed value. With the identity the positions read back equal the ones put in.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    renderer.lightScale = 0.8f;
    // A light left on from before must be switched off.
    glEnable(GL_LIGHT7);
    SetupLocationLights(&lm, c.hasFocus ? c.focus : nullptr);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    for (int n = 0; n < 8; ++n) {
        const GLenum light = GL_LIGHT0 + n;
        // Slots past the expected ones must be off, not merely black, whatever state they were in
        // before the call.
        if (n >= static_cast<int>(c.used.size())) {
            EXPECT_FALSE(glIsEnabled(light)) << "GL light " << n;
            continue;
        }
        EXPECT_TRUE(glIsEnabled(light)) << "GL light " << n;
        const PointLight& expected = c.lights[c.used[n].first];
        // The global scale and the fall-off multiply. At half the radius k is 0.8 * 0.5 = 0.4, so
        // the light's colour (0.5, 0.25, 1) becomes a diffuse of (0.2, 0.1, 0.4).
        const float k = 0.8f * c.used[n].second;
        GLfloat diffuse[4], ambient[4], position[4];
        glGetLightfv(light, GL_DIFFUSE, diffuse);
        glGetLightfv(light, GL_AMBIENT, ambient);
        glGetLightfv(light, GL_POSITION, position);
        EXPECT_NEAR(diffuse[0], 0.5f * k, 1e-5) << "GL light " << n;
        EXPECT_NEAR(diffuse[1], 0.25f * k, 1e-5) << "GL light " << n;
        EXPECT_NEAR(diffuse[2], 1.0f * k, 1e-5) << "GL light " << n;
        EXPECT_FLOAT_EQ(diffuse[3], 1.0f);
        // The lights contribute no ambient part, so the fall-off shows in the diffuse colour
        // alone.
        EXPECT_FLOAT_EQ(ambient[0], 0.0f);
        EXPECT_FLOAT_EQ(ambient[3], 1.0f);
        EXPECT_FLOAT_EQ(position[0], expected.x) << "GL light " << n;
        EXPECT_FLOAT_EQ(position[1], expected.y);
        EXPECT_FLOAT_EQ(position[2], expected.z);
        // A w of 1 makes it a positional light. The studio lights below use 0, for directions.
        EXPECT_FLOAT_EQ(position[3], 1.0f);
    }
}

// Ten lights on the x axis at 0 to 9, with a radius of 100, so each one reaches a focus at the
// origin and they compete for the eight slots.
std::vector<PointLight> TenLightsAround() {
    std::vector<PointLight> lights;
    for (int i = 0; i < 10; ++i) {
        lights.push_back({static_cast<float>(i), 0, 0, 100});
    }
    return lights;
}

// The light at x = i is i away from the origin, so the factors run from 1.0 down to 0.93 for i =
// 7. Lights 8 and 9 are in range too but find no slot left.
std::vector<std::pair<int, float>> FirstEight() {
    std::vector<std::pair<int, float>> used;
    for (int i = 0; i < 8; ++i) {
        used.push_back({i, 1.0f - static_cast<float>(i) / 100.0f});
    }
    return used;
}

// The radius itself is in range: at distance 10 of 10 the light keeps slot 0 with factor 0, and
// the next has 1 - 10 / 100 = 0.9. At 10.01 the first is skipped and the second moves up to slot
// 0, with about 0.9. A radius of 0 on the focus must give 0 as well, where dividing 0 by 0 would
// give a NaN and fail the comparison.
INSTANTIATE_TEST_SUITE_P(
    Lists, LocationLights,
    ::testing::Values(
        LightsCase{"no_focus_full_colour", {{1, 2, 3, 10}, {4, 5, 6, 1}}, false, {0, 0, 0},
                   {{0, 1.0f}, {1, 1.0f}}},
        LightsCase{"half_way_falloff", {{0, 0, 0, 10}}, true, {5, 0, 0}, {{0, 0.5f}}},
        LightsCase{"exactly_on_radius_zero_diffuse", {{0, 0, 0, 10}, {20, 0, 0, 100}}, true,
                   {10, 0, 0}, {{0, 0.0f}, {1, 0.9f}}},
        LightsCase{"just_outside_next_takes_slot", {{0, 0, 0, 10}, {20, 0, 0, 100}}, true,
                   {10.01f, 0, 0}, {{1, 1.0f - 9.99f / 100.0f}}},
        LightsCase{"ten_in_range_first_eight", TenLightsAround(), true, {0, 0, 0}, FirstEight()},
        LightsCase{"zero_radius_on_focus", {{3, 3, 3, 0}}, true, {3, 3, 3}, {{0, 0.0f}}}),
    [](const auto& info) { return std::string(info.param.label); });

// A plain TEST may share the name, because the parameterised tests are registered under
// "Lists/LocationLights". Lighting is switched on first, so finding it off proves that the call
// did it.
TEST(LocationLights, EmptyListSwitchesLightingOff) {
    REQUIRE_WINDOW(800, 600);
    auto location = std::make_unique<Location>();
    glEnable(GL_LIGHTING);
    SetupLocationLights(&location->lightmaps, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

// The studio set takes no light list: six fixed lights along the axes, with the argument scaling
// their colours.
TEST(StudioLights, SixDirectionalLights) {
    REQUIRE_WINDOW(800, 600);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Left on deliberately: the setup uses slots 0 to 5 and has to switch off the ones after them.
    glEnable(GL_LIGHT6);
    SetupStudioLights(0.5f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // In GL the position of a directional light points towards the light, so {1, 0, 0} shines from
    // +x. The identity matrix set above keeps these values unrotated when they are read back.
    const GLfloat direction[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1},
                                     {0, 0, -1}, {0, -1, 0}, {0, 1, 0}};
    // Colours before scaling. With 0.5 the first light's diffuse is (0.4, 0.35, 0.3).
    const GLfloat colour[6][3] = {{0.8f, 0.7f, 0.6f}, {0.8f, 0.7f, 0.6f}, {1, 1, 1},
                                  {0.8f, 0.7f, 0.6f}, {0.8f, 0.8f, 0.8f}, {0.8f, 0.8f, 0.8f}};
    for (int n = 0; n < 6; ++n) {
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + n));
        GLfloat d[4], p[4];
        glGetLightfv(GL_LIGHT0 + n, GL_DIFFUSE, d);
        glGetLightfv(GL_LIGHT0 + n, GL_POSITION, p);
        for (int e = 0; e < 3; ++e) {
            EXPECT_FLOAT_EQ(d[e], colour[n][e] * 0.5f) << "light " << n;
            EXPECT_FLOAT_EQ(p[e], direction[n][e]) << "light " << n;
        }
        EXPECT_FLOAT_EQ(p[3], 0.0f);
    }
    EXPECT_FALSE(glIsEnabled(GL_LIGHT6));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT7));
    // With GL_LIGHTING off the six lights have no effect, although they are still enabled one by
    // one.
    glDisable(GL_LIGHTING);
}

}  // namespace

namespace {

// The location pass draws nearest first, yet the picture is the stored order's: depth decides
// what shows, and an object without a lightmap is lit only if it comes before the first
// lightmapped object in stored order (here the far left quad is lit red, the right one not).
TEST(LocationPass, NearestFirstGivesTheStoredOrdersPicture) {
    REQUIRE_WINDOW(800, 600);
    textureCache.packages = nullptr;
    auto location = std::make_unique<Location>();
    // The depths 300, 100 and 200 make the nearest-first order 1, 2, 0 against the stored 0, 1, 2.
    // The unlit right quad is then drawn before the lit left one, so the pass cannot simply switch
    // lighting off once and leave it off.
    AddObject(location.get(), RepeatedQuad(1, -300, -150, 20, 150, -300), 0);     // far, left
    AddObject(location.get(), RepeatedQuad(1, -20, -20, 20, 20, -100), 0);        // near, lit map
    AddObject(location.get(), RepeatedQuad(1, -20, -150, 300, 150, -200), 0);     // right
    GLuint sheet = 0;
    glGenTextures(1, &sheet);
    glBindTexture(GL_TEXTURE_2D, sheet);
    const uint8_t grey[4 * 3] = {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, grey);
    // The default minifying filter needs mipmaps. With level 0 alone the texture would be
    // incomplete, and GL would draw as if it had none.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    Lightmapper& store = location->lightmaps;
    store.sheetTextures[0] = sheet;
    store.sheetCount = 1;
    // One lightmap corner per model vertex, in the same order, reusing the picture's coordinates
    // on sheet 0. Having corners at index 1 is what makes the middle object the lightmapped one.
    for (const ModelVertex& v : location->objects[1]->model.vertices) {
        store.corners[1].push_back(LightmapCorner{0, v.u, v.v});
    }
    const Vec3 at = {0, 0, 0};
    // Pure red and without a focus, so it applies at full strength. Lit white surfaces lose their
    // green, which is how the checks below tell lit from unlit.
    store.AddLight(&at, 1.0f, 0.0f, 0.0f, 5000.0f, false);
    renderer.lightScale = 1.0f;

    std::vector<uint8_t> pictures[2];
    for (int order = 0; order < 2; ++order) {
        passOptions.frontToBack = order == 1;
        LookDownMinusZ();
        ClearToBlack();
        SetupView3D();
        // Done for each picture and after SetupView3D, because the light's position is fixed by
        // the modelview matrix of that moment and the pass itself changes the lighting switch.
        SetupLocationLights(&store, nullptr);
        DrawLocationPass(location.get());
        pictures[order].resize(800 * 600 * 4);
        glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pictures[order].data());
        const Rgba left = ReadPixel(200, 300);
        const Rgba right = ReadPixel(700, 300);
        const Rgba middle = ReadPixel(400, 300);
        EXPECT_GT(left.r, 200) << "order " << order;
        EXPECT_LT(left.g, 60) << "lit by the red light, order " << order;
        EXPECT_TRUE(Near(right, Rgba{255, 255, 255, 255}, 2)) << "unlit, order " << order;
        EXPECT_FALSE(Near(middle, right, 20)) << "the near lightmapped quad in front";
    }
    passOptions.frontToBack = true;
    // Compares the 800 x 600 pictures byte for byte, so a difference away from the three sampled
    // points, such as along an edge, fails too.
    EXPECT_TRUE(pictures[0] == pictures[1]);
    glDeleteTextures(1, &sheet);
    // The texture belongs to the test, which has just deleted it. Name 0 keeps the store from
    // holding on to a dead one.
    store.sheetTextures[0] = 0;
}

}  // namespace

#include "formats/TgaWriter.h"
#include "resources/PackageSystem.h"

#include <filesystem>

namespace {

// An 8 x 8 picture: the left half (u < 0.5) of `left`, the right of `right`, alpha as given.
TgaImage Halves(const uint8_t left[4], const uint8_t right[4], int bits) {
    TgaImage image;
    image.width = 8;
    image.height = 8;
    image.bitsPerPixel = bits;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Columns 0 to 3 of 8 are the left half, the texels with u below 0.5.
            const uint8_t* c = x < 4 ? left : right;
            image.pixels.insert(image.pixels.end(), {c[0], c[1], c[2]});
            if (bits == 32) {
                image.pixels.push_back(c[3]);
            }
        }
    }
    return image;
}

// The alpha test is left off for opaque pictures only: a near picture's texels of alpha 0
// still let the far object show through, in either order, while its opaque half hides it.
TEST(LocationPass, CutOutTexelsStayCutWhereOpaquePicturesDrawUntested) {
    REQUIRE_WINDOW(800, 600);
    namespace fs = std::filesystem;
    const std::string folder = "passes_cut_out";
    fs::remove_all(folder);
    fs::create_directories(folder);
    PackageSystem packages;
    std::snprintf(packages.folder, sizeof packages.folder, "%s", folder.c_str());
    // Cleans up in a destructor because a failing ASSERT returns from the test early. It is
    // declared after `packages` and so runs before that is destroyed, which keeps the global cache
    // from pointing at a dead object.
    struct Restore {
        std::string folder;
        ~Restore() {
            textureCache.Purge();
            textureCache.packages = nullptr;
            passOptions.frontToBack = true;
            // The error_code form reports a failed removal instead of throwing out of the
            // destructor.
            std::error_code error;
            fs::remove_all(folder, error);
        }
    } restore{folder};
    // Green with alpha 0: if the alpha test were off for this picture, green would appear where
    // blue is expected.
    const uint8_t green0[4] = {0, 255, 0, 0};
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t blue[4] = {0, 0, 255, 255};
    ASSERT_TRUE(WriteTga(folder + "/cut.tga", Halves(green0, red, 32), false));
    ASSERT_TRUE(WriteTga(folder + "/blue.tga", Halves(blue, blue, 24), false));
    // Drops names remembered earlier. A name once stored as missing would not be looked up again,
    // even though the files now exist.
    textureCache.Purge();
    textureCache.packages = &packages;
    auto location = std::make_unique<Location>();
    AddObject(location.get(), QuadFacingZ(-400, -300, 400, 300, -200), 0, "blue.tga");  // far
    AddObject(location.get(), QuadFacingZ(-100, -100, 100, 100, -100), 0, "cut.tga");   // near
    for (int order = 0; order < 2; ++order) {
        // In stored order the blue quad is already there behind the cut. Nearest first, the cut
        // quad comes before it, so its rejected texels must leave the depth buffer untouched or
        // the blue would fail the depth test there.
        passOptions.frontToBack = order == 1;
        LookDownMinusZ();
        ClearToBlack();
        SetupView3D();
        glDisable(GL_LIGHTING);
        DrawLocationPass(location.get());
        EXPECT_TRUE(Near(ReadPixel(300, 300), Rgba{0, 0, 255, 255}, 2)) << "through the cut, order " << order;
        EXPECT_TRUE(Near(ReadPixel(500, 300), Rgba{255, 0, 0, 255}, 2)) << "the opaque half, order " << order;
        EXPECT_TRUE(Near(ReadPixel(20, 20), Rgba{0, 0, 255, 255}, 2)) << "the far picture, order " << order;
    }
}

}  // namespace
