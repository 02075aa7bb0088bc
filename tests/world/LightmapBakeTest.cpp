// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's lightmap bake against the plain one: on generated scenes with shadows, touching
// and floating boxes, lights inside boxes and in face planes, objects that do not cast, do not
// receive or are hidden, and free-form triangles, the sheets, the corner records, the sheet
// count and the region count must be identical.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/LocationWriter.h"
#include "formats/ModelWriter.h"
#include "tests/world/LightmapReference.h"
#include "tests/world/LightmapScenes.h"
#include "world/Lightmapper.h"
#include "world/Location.h"

namespace {

// Bakes a scene twice, once with the engine's Lightmapper and once with ReferenceBake, and
// compares the results byte for byte. Scene data is encoded and parsed into a Location, so the
// bake sees it as loaded from a file. The engine runs first because its gathered light list is
// then handed to the reference, which leaves light parsing out of the comparison. Generated scenes
// come in as test parameters, while one hand-built scene covers shapes that boxes cannot give.
std::unique_ptr<Location> Load(const LocationData& d) {
    auto loc = std::make_unique<Location>();
    const std::vector<uint8_t> bytes = EncodeLocation(d);
    EXPECT_NE(loc->Parse(bytes.data(), static_cast<uint32_t>(bytes.size())), 0u);
    return loc;
}

// Bake has to come before ReferenceBake, which reads the lights and the light count that it leaves
// in the store. The quality is set on the store and also passed to the reference, and the two must
// be equal or the region sizes differ.
void ExpectSameBake(const LocationData& d, float quality) {
    auto loc = Load(d);
    loc->lightmaps.quality = quality;
    loc->lightmaps.Bake(*loc);
    const Lightmapper& got = loc->lightmaps;
    ReferenceLightmaps want;
    ReferenceBake(*loc, got.lights, got.lightCount, quality, &want);
    EXPECT_EQ(got.sheetCount, want.sheetCount);
    EXPECT_EQ(got.regionCount, want.regionCount);
    for (int s = 0; s < kMaxSheets; ++s) {
        // The sizes must match before the search below: two unequal vectors of equal length differ
        // at some index, so the loop ends inside both.
        ASSERT_EQ(got.sheetImages[s].size(), want.sheets[s].size()) << "sheet " << s;
        if (got.sheetImages[s] != want.sheets[s]) {
            size_t first = 0;
            while (got.sheetImages[s][first] == want.sheets[s][first]) {
                ++first;
            }
            // A sheet row is 768 bytes, 256 texels of three. Byte 2310 gives 2310 % 768 = 6, so x
            // = 2, and 2310 / 768 = 3, so y = 3.
            ADD_FAILURE() << "sheet " << s << " differs first at texel (" << (first % 768) / 3
                          << ", " << first / 768 << ")";
        }
    }
    for (int i = 0; i < kMaxLocationObjects; ++i) {
        ASSERT_EQ(got.corners[i].size(), want.corners[i].size()) << "object " << i;
        // Empty records have no data pointer to compare (memcmp takes none, even for 0 bytes).
        if (!want.corners[i].empty()) {
            // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different
            // here.
            EXPECT_EQ(std::memcmp(got.corners[i].data(), want.corners[i].data(),
                                  want.corners[i].size() * sizeof(LightmapCorner)),
                      0)
                << "object " << i;
        }
    }
}

// The label becomes part of the test's name, so it must be unique in the suite and made of
// letters, digits or underscores.
struct SceneCase {
    const char* label;
    SceneRecipe scene;
    float quality;
};

class BakeMatchesReference : public ::testing::TestWithParam<SceneCase> {};

TEST_P(BakeMatchesReference, GeneratedScene) {
    ExpectSameBake(GenerateScene(GetParam().scene), GetParam().quality);
}

// The two flags stand side by side with the same type, so swapping them still compiles: mixed
// comes first, then allShadows.
SceneRecipe SceneOf(uint32_t seed, int boxes, int lights, float area, float radius, bool mixed,
                  bool allShadows) {
    SceneRecipe s;
    s.seed = seed;
    s.boxes = boxes;
    s.lights = lights;
    s.area = area;
    s.lightRadius = radius;
    s.mixedFlags = mixed;
    s.allShadows = allShadows;
    return s;
}

// The quality is texels per unit: the floor of fineTexels is 120 units wide and gets 120 texels,
// that of crowded is 140 wide and gets about 28. With no lights, unlit drives the dark sharing,
// where the reference ends with a single region.
INSTANTIATE_TEST_SUITE_P(
    Scenes, BakeMatchesReference,
    ::testing::Values(SceneCase{"fewBoxes", SceneOf(1, 8, 3, 100, 120, false, true), 0.3f},
                      SceneCase{"crowded", SceneOf(5, 30, 4, 50, 90, false, true), 0.2f},
                      SceneCase{"mixedFlags", SceneOf(7, 25, 5, 120, 150, true, false), 0.2f},
                      SceneCase{"fineTexels", SceneOf(11, 6, 2, 40, 80, true, true), 1.0f},
                      SceneCase{"unlit", SceneOf(13, 10, 0, 100, 100, false, true), 0.2f}),
    [](const auto& info) { return std::string(info.param.label); });

// Free-form triangles: slivers, steep and tilted planes, a fine grid that fills its object's
// hierarchy, a light inside a box and one in the grid's plane.
TEST(BakeMatchesReferenceFreeForm, TrianglesOfEveryShape) {
    LocationData d;
    MeshData grid;
    grid.name = "grid";
    const int n = 12;
    for (int z = 0; z <= n; ++z) {
        for (int x = 0; x <= n; ++x) {
            // The height changes from each vertex to the next, so no cell is flat: the first
            // cell's corners are 0, 2, 3 and 0 high.
            const float h = static_cast<float>((x * 7 + z * 3) % 5);
            grid.positions.push_back(Vec3{static_cast<float>(x * 10 - 60), h, static_cast<float>(z * 10 - 60)});
        }
    }
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            // With 13 vertices to a row, the first cell has a = 0, b = 1, c = 13 and e = 14. Its
            // triangles 0, 13, 1 and 1, 13, 14 turn the same way, so both face the same side.
            const uint16_t a = static_cast<uint16_t>(z * (n + 1) + x);
            const uint16_t b = static_cast<uint16_t>(a + 1);
            const uint16_t c = static_cast<uint16_t>(a + n + 1);
            const uint16_t e = static_cast<uint16_t>(c + 1);
            grid.triangles.push_back({a, c, b});
            grid.triangles.push_back({b, c, e});
            grid.normals.push_back({Vec3{}, Vec3{}, Vec3{}, Vec3{}});
            grid.normals.push_back({Vec3{}, Vec3{}, Vec3{}, Vec3{}});
        }
    }
    ModelData gridModel;
    gridModel.frames.push_back(grid);
    d.objects.push_back(LocationObjectData{"grid", "g.tga", gridModel});

    MeshData odd;
    odd.name = "odd";
    // Three positions per triangle, shared with no other. The last one repeats a corner, so it has
    // no area and the reference gives it no region.
    odd.positions = {{-20, 10, -20}, {30, 12, -19}, {-19, 40, 25},   // tilted
                     {0, 5, 0},      {40, 5.01f, 0}, {0, 5.02f, 0.5f},  // sliver
                     {10, 0, 10},    {10, 30, 10},   {10.5f, 30, 40},   // steep
                     {-30, 20, 5},   {-30, 20, 5},   {-10, 25, 5}};     // degenerate
    for (uint16_t t = 0; t < 4; ++t) {
        odd.triangles.push_back({static_cast<uint16_t>(t * 3), static_cast<uint16_t>(t * 3 + 1),
                                 static_cast<uint16_t>(t * 3 + 2)});
        odd.normals.push_back({Vec3{}, Vec3{}, Vec3{}, Vec3{}});
    }
    ModelData oddModel;
    // The reference does not look at this flag: a light behind a triangle's plane adds nothing
    // even here.
    oddModel.flags = MF_TWO_SIDED;
    oddModel.frames.push_back(odd);
    d.objects.push_back(LocationObjectData{"odd", "o.tga", oddModel});
    // This box encloses light_in_crate at (25, 5, -30), so the reference takes the crate as a
    // candidate for that light without testing its bounding-box triangles.
    d.objects.push_back(LocationObjectData{"crate", "c.tga", BoxModel(Vec3{20, 0, -40}, Vec3{35, 15, -25})});

    d.entities = {
        LocationEntityData{"light_sky", Vec3{5, 60, 5}, Vec3{}, "dist=150\r\nshadows=1"},
        LocationEntityData{"light_in_crate", Vec3{25, 5, -30}, Vec3{}, "dist=80\r\nshadows=1\r\ncolor=1,0.2,0.2"},
        LocationEntityData{"light_on_plane", Vec3{-70, 0, 0}, Vec3{}, "dist=100\r\nshadows=1"},
        LocationEntityData{"light_low", Vec3{-15, 8, 30}, Vec3{}, "dist=60\r\nshadows=1\r\ncolor=0.3,0.3,1"}};
    // At this quality a 10-unit grid cell would get 5 texels, so the grid's triangles are raised
    // to the minimum of 8 by 8.
    ExpectSameBake(d, 0.5f);
}

}  // namespace
