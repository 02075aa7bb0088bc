// SPDX-License-Identifier: GPL-3.0-or-later
// Lightmapper: light property text, light gathering and its limit, region sizes and first-fit
// placement, corner coordinates, fall-off, lights in and behind the plane, shadows and the
// flags that switch them off, dark sharing, degenerate triangles, lights-only building, and
// the "HLLM" chunk written and read back (and malformed).
#include "world/Lightmapper.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ByteWriter.h"
#include "formats/LightmapWriter.h"
#include "formats/LocationWriter.h"
#include "formats/ModelWriter.h"
#include "tests/world/LightmapReference.h"
#include "tests/world/LightmapScenes.h"
#include "world/Location.h"

namespace {

using Tri = std::array<Vec3, 3>;

// An object made of the given triangles (no texture coordinates, zero normals).
LocationObjectData Triangles(const std::vector<Tri>& tris, uint8_t flags = 0) {
    // Each triangle gets three positions of its own. The base index is read before the positions
    // are added, and indices are 16 bits wide, so one object must stay below 65536 positions.
    MeshData m;
    m.name = "tris";
    for (const Tri& t : tris) {
        const uint16_t base = static_cast<uint16_t>(m.positions.size());
        m.positions.insert(m.positions.end(), t.begin(), t.end());
        m.triangles.push_back({base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)});
        m.normals.push_back({Vec3{}, Vec3{}, Vec3{}, Vec3{}});
    }
    ModelData model;
    model.flags = flags;
    model.frames.push_back(m);
    return LocationObjectData{"tris", "t.tga", model};
}

// A right triangle on the floor plane y = h, facing up, with corner 0 at (x, h, z) and the
// region's origin corner, extent (du, dv) along x and z.
Tri FloorTriangle(float x, float z, float du, float dv, float h = 0.0f) {
    // Corner 1 is the far end along z and corner 2 the far end along x. Tests therefore read a
    // region's height from corner 1 and its width from corner 2.
    return Tri{Vec3{x, h, z}, Vec3{x, h, z + dv}, Vec3{x + du, h, z}};
}

LocationEntityData Light(Vec3 at, const std::string& properties) {
    return LocationEntityData{"light", at, Vec3{}, properties};
}

// Parse returns 0 on failure. That is reported here, but the location is still returned and the
// test goes on.
std::unique_ptr<Location> Load(const LocationData& d) {
    auto loc = std::make_unique<Location>();
    const std::vector<uint8_t> bytes = EncodeLocation(d);
    EXPECT_NE(loc->Parse(bytes.data(), static_cast<uint32_t>(bytes.size())), 0u);
    return loc;
}

// The quality must be set before Bake, which reads it for the region sizes.
std::unique_ptr<Location> Baked(const LocationData& d, float quality) {
    auto loc = Load(d);
    loc->lightmaps.quality = quality;
    loc->lightmaps.Bake(*loc);
    return loc;
}

// Points at the red byte, with green and blue after it. The sheet must hold an image, and the
// pointer lasts as long as that image does.
const uint8_t* Texel(const Lightmapper& store, uint32_t sheet, int x, int y) {
    return &store.sheetImages[sheet][static_cast<size_t>(y) * 768 + static_cast<size_t>(x) * 3];
}

// ---- property text ----

struct PropertyCase {
    const char* label;
    const char* text;
    // In the order red, green, blue, radius and whether shadows are cast.
    LightProperties want;
};

class LightPropertyText : public ::testing::TestWithParam<PropertyCase> {};

// Compares the five values that one property text yields. Where a line is missing or ignored,
// white, a radius of 1 and no shadows are expected.
TEST_P(LightPropertyText, Reads) {
    LightProperties got;
    ParseLightProperties(GetParam().text, &got);
    const LightProperties& want = GetParam().want;
    EXPECT_FLOAT_EQ(got.red, want.red);
    EXPECT_FLOAT_EQ(got.green, want.green);
    EXPECT_FLOAT_EQ(got.blue, want.blue);
    EXPECT_FLOAT_EQ(got.radius, want.radius);
    EXPECT_EQ(got.castsShadows, want.castsShadows);
}

// Keys ignore case and allow one space before the equals sign, not two. Blue reads the rest of the
// line, so "0.3,0.9" gives 0.3. A number that cannot be read gives 0 and not the default:
// "dist=far" has radius 0. Lines end at CR LF, so in "dist=5\nshadows=1" the second part belongs
// to the radius text and shadows stay off.
INSTANTIATE_TEST_SUITE_P(
    Cases, LightPropertyText,
    ::testing::Values(
        PropertyCase{"warmShadowLight", "color=1,0.8,0.6\r\ndist=300\r\nshadows=1",
                     {1.0f, 0.8f, 0.6f, 300.0f, true}},
        PropertyCase{"capitalKeyWithSpace", "COLOR =1,0,0", {1.0f, 0.0f, 0.0f, 1.0f, false}},
        PropertyCase{"colourSpellingIgnored", "colour=1,0,0", {1.0f, 1.0f, 1.0f, 1.0f, false}},
        PropertyCase{"twoSpacesIgnored", "dist  =5", {1.0f, 1.0f, 1.0f, 1.0f, false}},
        PropertyCase{"redOnly", "color=0.5", {0.5f, 1.0f, 1.0f, 1.0f, false}},
        PropertyCase{"redAndGreen", "color=0.2,0.3", {0.2f, 0.3f, 1.0f, 1.0f, false}},
        PropertyCase{"blueIsTheRest", "color=0.1,0.2,0.3,0.9", {0.1f, 0.2f, 0.3f, 1.0f, false}},
        PropertyCase{"spacesBeforeNumbers", "dist= 40\r\nShadows = 7", {1.0f, 1.0f, 1.0f, 40.0f, true}},
        PropertyCase{"shadowsZero", "shadows=0", {1.0f, 1.0f, 1.0f, 1.0f, false}},
        PropertyCase{"unreadableNumber", "dist=far", {1.0f, 1.0f, 1.0f, 0.0f, false}},
        PropertyCase{"endsWithLineBreak", "dist=12\r\n", {1.0f, 1.0f, 1.0f, 12.0f, false}},
        PropertyCase{"emptyLines", "\r\n\r\ndist=5\r\n\r\nshadows=1\r\n\r\n",
                     {1.0f, 1.0f, 1.0f, 5.0f, true}},
        PropertyCase{"lineWithoutEquals", "dist\r\ncolor=0,0,1", {0.0f, 0.0f, 1.0f, 1.0f, false}},
        PropertyCase{"bareLineFeedIsNoSeparator", "dist=5\nshadows=1", {1.0f, 1.0f, 1.0f, 5.0f, false}},
        PropertyCase{"laterLineWins", "dist=5\r\ndist=6", {1.0f, 1.0f, 1.0f, 6.0f, false}},
        PropertyCase{"empty", "", {1.0f, 1.0f, 1.0f, 1.0f, false}},
        PropertyCase{"loneCarriageReturn", "\r", {1.0f, 1.0f, 1.0f, 1.0f, false}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- gathering ----

TEST(LightGathering, NamesAndTheLimit) {
    LocationData d;
    // The three expected lights are "light", "lights_a" and "lightning": a name must begin with
    // "light" in lower case. "Light1" fails on its capital and "flight" because the word is not at
    // the start.
    for (const char* name : {"light", "ligh", "Light1", "flight", "lights_a", "lightning"}) {
        d.entities.push_back(LocationEntityData{name, Vec3{1, 2, 3}, Vec3{}, "dist=9"});
    }
    auto loc = Load(d);
    // With true, Build gathers the lights and bakes nothing, which is enough here.
    loc->lightmaps.Build(*loc, true);
    EXPECT_EQ(loc->lightmaps.lightCount, 3u);
    EXPECT_EQ(loc->lightmaps.lights[0].active, 1);
    EXPECT_FLOAT_EQ(loc->lightmaps.lights[0].radius, 9.0f);
    EXPECT_FLOAT_EQ(loc->lightmaps.lights[2].position.y, 2.0f);

    // The 33rd light is ignored.
    LocationData many;
    // The index serves as the x position, so slot 31 holding 31 shows that the first 32 lights
    // were kept in order and the last was dropped.
    for (int i = 0; i < 33; ++i) {
        many.entities.push_back(Light(Vec3{static_cast<float>(i), 0, 0}, "dist=1"));
    }
    auto loc33 = Load(many);
    loc33->lightmaps.Build(*loc33, true);
    EXPECT_EQ(loc33->lightmaps.lightCount, 32u);
    EXPECT_FLOAT_EQ(loc33->lightmaps.lights[31].position.x, 31.0f);
    Vec3 p{};
    // Adding to a full list by hand must leave the count at 32 as well.
    loc33->lightmaps.AddLight(&p, 1, 1, 1, 1, false);
    EXPECT_EQ(loc33->lightmaps.lightCount, 32u);
}

// ---- region sizes, placement and corner coordinates ----

struct RegionCase {
    const char* label;
    float du;
    float dv;
    // Texels per unit; the expected sizes below follow from extent * quality.
    float quality;
    int w;  // region texels
    int h;
};

class RegionSize : public ::testing::TestWithParam<RegionCase> {};

// Corner 0 sits at (uMin, vMin) and corners 1 and 2 at the far ends, so their coordinates show
// the region's size: (w - 2) * 1 + 0 + 1 over 256.
TEST_P(RegionSize, FromExtentAndQuality) {
    const RegionCase& c = GetParam();
    LocationData d;
    d.objects = {Triangles({FloorTriangle(0, 0, c.du, c.dv)})};
    // The radius is far larger than any extent in the cases, so the region is lit and does not
    // fall under dark sharing.
    d.entities = {Light(Vec3{0, 5, 0}, "dist=100000")};
    auto loc = Baked(d, c.quality);
    const LightmapCorner* r = loc->lightmaps.Corners(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[0].sheet, 0u);
    EXPECT_FLOAT_EQ(r[0].u, 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(r[0].v, 1.0f / 256.0f);
    // A region 48 texels long ends at 47/256, one texel in from its border.
    EXPECT_FLOAT_EQ(r[2].u, static_cast<float>(c.w - 1) / 256.0f);
    EXPECT_FLOAT_EQ(r[1].v, static_cast<float>(c.h - 1) / 256.0f);
    EXPECT_EQ(loc->lightmaps.regionCount, 1u);
    EXPECT_EQ(loc->lightmaps.sheetCount, 1u);
}

// In truncatedToCells, 23 * 0.5 = 11.5 becomes 11, then two cells, so 8 texels; 100 * 0.5 = 50
// becomes twelve cells, so 48. In justBelowCellStep, 15.9 becomes 15, then three cells, so 12. In
// longAndThin, 2000 * 0.1 = 200 is held at 128 and 2 is raised to 8. A negative quality gives the
// minimum.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionSize,
    ::testing::Values(RegionCase{"smallGetsMinimum", 0.5f, 0.5f, 0.1f, 8, 8},
                      RegionCase{"longAndThin", 2000.0f, 20.0f, 0.1f, 128, 8},
                      RegionCase{"truncatedToCells", 23.0f, 100.0f, 0.5f, 8, 48},
                      RegionCase{"exactlyMaximum", 1280.0f, 90.0f, 0.1f, 128, 8},
                      RegionCase{"justBelowCellStep", 15.9f, 20.0f, 1.0f, 12, 20},
                      RegionCase{"negativeQuality", 50.0f, 50.0f, -1.0f, 8, 8}),
    [](const auto& info) { return std::string(info.param.label); });

struct PlacementCase {
    const char* label;
    // Multiples of 4 from 8 to 128, so neither the limits nor the cut to whole cells changes them.
    std::vector<float> sides;   // square regions, texels per side (quality 1)
    std::vector<std::array<int, 3>> origins;  // expected sheet, x, y of each region
};

class FirstFit : public ::testing::TestWithParam<PlacementCase> {};

// Bakes one object whose triangles ask for the given sizes in turn, then reads each region's
// origin back from its triangle's first corner. The region count must equal the number of
// triangles, so none was shared or left out.
TEST_P(FirstFit, PlacesInSheetRowColumnOrder) {
    const PlacementCase& c = GetParam();
    std::vector<Tri> tris;
    for (size_t i = 0; i < c.sides.size(); ++i) {
        // Set 300 units apart, more than the largest side, so the triangles do not overlap. At
        // quality 1 the extent in units is the side in texels.
        tris.push_back(FloorTriangle(static_cast<float>(i) * 300.0f, 0, c.sides[i], c.sides[i]));
    }
    LocationData d;
    d.objects = {Triangles(tris)};
    d.entities = {Light(Vec3{0, 5, 0}, "dist=100000")};
    auto loc = Baked(d, 1.0f);
    const LightmapCorner* r = loc->lightmaps.Corners(0);
    ASSERT_NE(r, nullptr);
    for (size_t i = 0; i < c.origins.size(); ++i) {
        EXPECT_EQ(r[i * 3].sheet, static_cast<uint32_t>(c.origins[i][0])) << "region " << i;
        // Corner 0 lies one texel inside its region, so an origin of 8 shows as 9/256.
        EXPECT_FLOAT_EQ(r[i * 3].u, static_cast<float>(c.origins[i][1] + 1) / 256.0f) << i;
        EXPECT_FLOAT_EQ(r[i * 3].v, static_cast<float>(c.origins[i][2] + 1) / 256.0f) << i;
    }
    EXPECT_EQ(loc->lightmaps.regionCount, c.sides.size());
}

// In fillsGapsFirst the third region needs 32 free columns. Row 30 is the first to have them, from
// column 32, which gives (128, 120). The fourth needs two by two cells and fits at column 62 of
// row 0, so (248, 0). In nextSheet four regions of 128 fill sheet 0, and the small one opens sheet
// 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstFit,
    ::testing::Values(
        PlacementCase{"sideBySide", {8, 8, 16}, {{0, 0, 0}, {0, 8, 0}, {0, 16, 0}}},
        PlacementCase{"wrapsToNextRow", {128, 128, 8}, {{0, 0, 0}, {0, 128, 0}, {0, 0, 128}}},
        // The 120-texel region leaves two free cell rows under it and two free columns beside it.
        PlacementCase{"fillsGapsFirst", {128, 120, 128, 8},
                      {{0, 0, 0}, {0, 128, 0}, {0, 128, 120}, {0, 248, 0}}},
        PlacementCase{"nextSheet", {128, 128, 128, 128, 16},
                      {{0, 0, 0}, {0, 128, 0}, {0, 0, 128}, {0, 128, 128}, {1, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- texel lighting ----

struct FalloffCase {
    const char* label;
    Vec3 light;
    const char* properties;
    std::array<uint8_t, 3> texel;  // texel (0, 0): the world point (0, 0, 0)
};

class TexelLight : public ::testing::TestWithParam<FalloffCase> {};

// The 80-unit triangle gets the minimum region of 8 by 8 at the sheet's origin. Its first texel
// lies exactly on corner 0, so the distance to the light can be read off the light's position.
TEST_P(TexelLight, FallOffAndPlaneSide) {
    const FalloffCase& c = GetParam();
    LocationData d;
    d.objects = {Triangles({FloorTriangle(0, 0, 80, 80)})};
    d.entities = {Light(c.light, c.properties)};
    auto loc = Baked(d, 0.1f);
    const uint8_t* t = Texel(loc->lightmaps, 0, 0, 0);
    EXPECT_EQ(t[0], c.texel[0]);
    EXPECT_EQ(t[1], c.texel[1]);
    EXPECT_EQ(t[2], c.texel[2]);
}

// Strength is (radius - distance) / radius, times the colour, cut to a byte. Distance 10 of 40
// gives 0.75 * 255 = 191.25, so 191, and half of it 95. In the plane, 5 of 10 gives 127. For the
// bright light, 0.975 * 3 and 0.975 * 2 are held at 1, so 255, while 0.975 * 1 gives 248. A
// negative colour must end at 0 and not wrap round.
INSTANTIATE_TEST_SUITE_P(
    Cases, TexelLight,
    ::testing::Values(
        FalloffCase{"quarterOfTheWay", {0, 10, 0}, "dist=40", {191, 191, 191}},
        FalloffCase{"colour", {0, 10, 0}, "dist=40\r\ncolor=1,0.5,0", {191, 95, 0}},
        FalloffCase{"atTheRadius", {0, 40, 0}, "dist=40", {0, 0, 0}},
        FalloffCase{"beyondTheRadius", {0, 41, 0}, "dist=40", {0, 0, 0}},
        FalloffCase{"inThePlane", {-5, 0, 0}, "dist=10", {127, 127, 127}},
        FalloffCase{"behindThePlane", {0, -1, 0}, "dist=40", {0, 0, 0}},
        FalloffCase{"brighterThanWhiteIsWhite", {0, 1, 0}, "dist=40\r\ncolor=3,2,1",
                    {255, 255, 248}},
        FalloffCase{"negativeColourIsBlack", {0, 10, 0}, "dist=40\r\ncolor=-1,0.5,0",
                    {0, 95, 0}}),
    [](const auto& info) { return std::string(info.param.label); });

// Two lights add up in list order; two lights of half strength give the same as one.
TEST(TexelLight, LightsAdd) {
    // Each light gives 0.375, together 0.75 and so 191. Adding stored bytes instead would give 95
    // + 95 = 190, so this also shows that the cut to a byte comes after the sum.
    LocationData d;
    d.objects = {Triangles({FloorTriangle(0, 0, 80, 80)})};
    d.entities = {Light(Vec3{0, 10, 0}, "dist=40\r\ncolor=0.5,0.5,0.5"),
                  Light(Vec3{0, 10, 0}, "dist=40\r\ncolor=0.5,0.5,0.5")};
    auto loc = Baked(d, 0.1f);
    EXPECT_EQ(Texel(loc->lightmaps, 0, 0, 0)[0], 191);
}

// A floor with a box over the point under a light: the flags and the light's shadow switch.
struct ShadowCase {
    const char* label;
    uint8_t floorFlags;
    uint8_t boxFlags;
    // Written into the light's text as "shadows=0" or "shadows=1".
    int shadows;
    bool dark;  // the floor texel under the box gets no light
};

class Shadows : public ::testing::TestWithParam<ShadowCase> {};

// Compares a texel under the box with the floor's corner, which the light reaches past the box.
// The corner check keeps a wholly black floor from passing as a shadow.
TEST_P(Shadows, UnderABox) {
    const ShadowCase& c = GetParam();
    LocationData d;
    d.objects = {Triangles({FloorTriangle(-40, -40, 80, 80)}, c.floorFlags),
                 LocationObjectData{"box", "b.tga",
                                    BoxModel(Vec3{-10, 10, -10}, Vec3{10, 20, 10}, c.boxFlags)}};
    // Off the box's diagonals: a segment exactly along a face's diagonal passes between its two
    // triangles, which the candidate rule does not count as passing through the box.
    d.entities = {Light(Vec3{1, 50, -3}, "dist=100\r\nshadows=" + std::to_string(c.shadows))};
    auto loc = Baked(d, 0.2f);
    // The floor's region is 16 x 16 texels over 80 units; texel (8, 8) is near (2.7, 0, 2.7).
    const LightmapCorner* r = loc->lightmaps.Corners(0);
    ASSERT_NE(r, nullptr);
    // Undoes the corner formula: u * 256 - 1 is the region's left edge, because corner 0 lies one
    // texel in. Reading it from the record keeps the test free of where the region was placed.
    const int x = static_cast<int>(r[0].u * 256.0f) - 1;
    const int y = static_cast<int>(r[0].v * 256.0f) - 1;
    // On its way down to this texel the light's segment is at about (2, 20, 0.4) when it meets the
    // height of the box's top, well within its 20 by 20 face.
    EXPECT_EQ(Texel(loc->lightmaps, r[0].sheet, x + 8, y + 8)[0] == 0, c.dark);
    EXPECT_NE(Texel(loc->lightmaps, r[0].sheet, x, y)[0], 0) << "the corner is lit";

    ReferenceLightmaps ref;
    // Takes the lights gathered by the bake above, so it has to follow it. The quality must be the
    // same 0.2.
    ReferenceBake(*loc, loc->lightmaps.lights, loc->lightmaps.lightCount, 0.2f, &ref);
    EXPECT_EQ(ref.sheets[0], loc->lightmaps.sheetImages[0]);
}

// One switch changes per case, and any of the three that turn shadows off is enough by itself.
// Hiding the box does not: it gets no region of its own but still blocks the light.
INSTANTIATE_TEST_SUITE_P(
    Cases, Shadows,
    ::testing::Values(ShadowCase{"shadowed", 0, 0, 1, true},
                      ShadowCase{"lightCastsNone", 0, 0, 0, false},
                      ShadowCase{"floorReceivesNone", MF_NO_RECEIVE_SHADOWS, 0, 1, false},
                      ShadowCase{"boxCastsNone", 0, MF_NO_CAST_SHADOWS, 1, false},
                      ShadowCase{"hiddenBoxStillCasts", 0, MF_HIDDEN, 1, true}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- dark sharing and degenerate triangles ----

TEST(DarkSharing, UnlitTrianglesShareOneRegion) {
    // The three regions are 8 by 8 texels. The first is black, stays at x = 0 and becomes the
    // shared one. The second is placed at x = 8, comes out black and is given back. The third is
    // lit and takes x = 8, so two regions remain.
    LocationData d;
    d.objects = {Triangles({FloorTriangle(0, 0, 80, 80), FloorTriangle(500, 0, 80, 80),
                            FloorTriangle(1000, 0, 80, 80)})};
    // Only the third triangle is in reach.
    d.entities = {Light(Vec3{1000, 5, 0}, "dist=50")};
    auto loc = Baked(d, 0.1f);
    const LightmapCorner* r = loc->lightmaps.Corners(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(loc->lightmaps.regionCount, 2u);
    // Corners 3 to 5 are the second triangle's. All three hold the first triangle's corner 0, so
    // the whole triangle samples a single dark spot.
    for (int j = 3; j < 6; ++j) {
        EXPECT_EQ(r[j].sheet, r[0].sheet);
        EXPECT_FLOAT_EQ(r[j].u, r[0].u) << j;
        EXPECT_FLOAT_EQ(r[j].v, r[0].v) << j;
    }
    EXPECT_TRUE(loc->lightmaps.hasSharedBlack);
    // The second region's cells were freed, so the lit third lands right after the first.
    EXPECT_FLOAT_EQ(r[6].u, 9.0f / 256.0f);
    EXPECT_FLOAT_EQ(r[6].v, 1.0f / 256.0f);
}

TEST(DegenerateTriangles, GetNoRegion) {
    LocationData d;
    // The first triangle's corners lie on one line: it has extent along each axis but no normal.
    // The second is a single point.
    d.objects = {Triangles({Tri{Vec3{0, 0, 0}, Vec3{1, 1, 1}, Vec3{2, 2, 2}},
                            Tri{Vec3{5, 0, 0}, Vec3{5, 0, 0}, Vec3{5, 0, 0}},
                            FloorTriangle(0, 0, 10, 10)})};
    d.entities = {Light(Vec3{0, 5, 0}, "dist=100")};
    auto loc = Baked(d, 1.0f);
    const LightmapCorner* r = loc->lightmaps.Corners(0);
    ASSERT_NE(r, nullptr);
    for (int j = 0; j < 6; ++j) {
        // The test accepts any sheet number from kNoLightmap upwards as no lightmap.
        EXPECT_GE(r[j].sheet, kNoLightmap) << j;
    }
    // The sound triangle lands at the sheet's origin, which shows that the two before it took no
    // cells.
    EXPECT_EQ(r[6].sheet, 0u);
    EXPECT_FLOAT_EQ(r[6].u, 1.0f / 256.0f);
    EXPECT_EQ(loc->lightmaps.regionCount, 1u);
}

TEST(NoRoom, LaterTrianglesGetNoLightmap) {
    // Lit 128 x 128 regions, four to a sheet, three more than 128 sheets hold.
    std::vector<Tri> tris;
    // That makes 515 triangles and 1545 positions, within the 16-bit indices. They may lie on top
    // of each other, since each still gets its own region.
    for (int i = 0; i < 4 * 128 + 3; ++i) {
        tris.push_back(FloorTriangle(0, 0, 128, 128));
    }
    LocationData d;
    d.objects = {Triangles(tris, MF_NO_RECEIVE_SHADOWS)};
    // The light must reach them all: dark triangles would share one region and the sheets would
    // never fill.
    d.entities = {Light(Vec3{0, 5, 0}, "dist=100000")};
    auto loc = Baked(d, 1.0f);
    const LightmapCorner* r = loc->lightmaps.Corners(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(loc->lightmaps.sheetCount, 128u);
    EXPECT_EQ(loc->lightmaps.regionCount, 4u * 128u);
    // Triangle 511 is the last that fits, in the last sheet.
    EXPECT_EQ(r[(4 * 128 - 1) * 3].sheet, 127u);
    for (int k = 4 * 128; k < 4 * 128 + 3; ++k) {
        EXPECT_GE(r[k * 3].sheet, kNoLightmap);
    }
}

// ---- building modes ----

TEST(LightmapBuild, LightsOnlyKeepsTheLightmaps) {
    LocationData d;
    d.objects = {Triangles({FloorTriangle(0, 0, 80, 80)})};
    d.entities = {Light(Vec3{0, 10, 0}, "dist=40")};
    auto loc = Baked(d, 0.1f);
    loc->lightmaps.sheetTextures[0] = 77;  // stands for an uploaded sheet
    // Copies, taken before the second Build, so that they cannot change with the store.
    const std::vector<uint8_t> sheet = loc->lightmaps.sheetImages[0];
    const std::vector<LightmapCorner> records = loc->lightmaps.corners[0];
    const uint32_t regions = loc->lightmaps.regionCount;

    LocationData other = d;
    other.entities = {Light(Vec3{1, 2, 3}, "dist=5"), Light(Vec3{4, 5, 6}, "dist=6")};
    auto source = Load(other);
    // The lights come from the location passed in, not from the one that owns the store. Both old
    // sheets and records must survive, along with the texture number.
    loc->lightmaps.Build(*source, true);
    EXPECT_EQ(loc->lightmaps.lightCount, 2u);
    EXPECT_FLOAT_EQ(loc->lightmaps.lights[1].radius, 6.0f);
    EXPECT_EQ(loc->lightmaps.sheetImages[0], sheet);
    EXPECT_EQ(loc->lightmaps.regionCount, regions);
    EXPECT_EQ(loc->lightmaps.sheetTextures[0], 77u);
    ASSERT_EQ(loc->lightmaps.corners[0].size(), records.size());
    EXPECT_EQ(std::memcmp(loc->lightmaps.corners[0].data(), records.data(),
                          records.size() * sizeof(LightmapCorner)),
              0);
    // Comes after the check on the 77, a number the test made up, which names no uploaded sheet.
    loc->lightmaps.ForgetTextures();
}

TEST(LightmapBuild, ReleaseEmptiesAllButQuality) {
    LocationData d;
    d.objects = {Triangles({FloorTriangle(0, 0, 80, 80)})};
    d.entities = {Light(Vec3{0, 10, 0}, "dist=40")};
    auto loc = Baked(d, 0.3f);
    // Quality is a setting and not a result of the bake, so it must survive the release.
    loc->lightmaps.Release();
    EXPECT_FLOAT_EQ(loc->lightmaps.quality, 0.3f);
    EXPECT_EQ(loc->lightmaps.lightCount, 0u);
    EXPECT_EQ(loc->lightmaps.sheetCount, 0u);
    EXPECT_EQ(loc->lightmaps.regionCount, 0u);
    EXPECT_EQ(loc->lightmaps.Corners(0), nullptr);
    EXPECT_TRUE(loc->lightmaps.sheetImages[0].empty());
    EXPECT_FALSE(loc->lightmaps.hasSharedBlack);
    // The size with no records and no sheets.
    EXPECT_EQ(loc->lightmaps.DataSize(), 18u);
}

// ---- the "HLLM" chunk ----

TEST(LightmapChunk, WriteThenRead) {
    SceneRecipe scene;
    scene.boxes = 6;
    auto loc = Baked(GenerateScene(scene), 0.2f);
    const Lightmapper& a = loc->lightmaps;
    const std::vector<uint8_t> chunk = EncodeLightmapChunk(a);
    // DataSize must foretell the encoded length exactly.
    EXPECT_EQ(chunk.size(), a.DataSize());
    auto copy = std::make_unique<Lightmapper>();
    // A value unlike the baked store's 0.2, so that the check below notices if reading changes it.
    copy->quality = 0.7f;
    // On success the return value is the number of bytes read, here the whole chunk.
    EXPECT_EQ(copy->ReadChunk(chunk.data(), static_cast<uint32_t>(chunk.size())), chunk.size());
    EXPECT_EQ(copy->sheetCount, a.sheetCount);
    EXPECT_EQ(copy->regionCount, a.regionCount);
    // The chunk carries no lights, so a store that was read has none until they are gathered.
    EXPECT_EQ(copy->lightCount, 0u);
    EXPECT_FLOAT_EQ(copy->quality, 0.7f);
    EXPECT_EQ(copy->DataSize(), a.DataSize());
    for (int i = 0; i < kMaxLocationObjects; ++i) {
        ASSERT_EQ(copy->corners[i].size(), a.corners[i].size()) << i;
        if (!a.corners[i].empty()) {  // an empty vector has no data pointer for memcmp
            EXPECT_EQ(std::memcmp(copy->corners[i].data(), a.corners[i].data(),
                                  a.corners[i].size() * sizeof(LightmapCorner)),
                      0);
        }
    }
    for (uint32_t s = 0; s < a.sheetCount; ++s) {
        EXPECT_EQ(copy->sheetImages[s], a.sheetImages[s]) << s;
    }
    // Encoding the copy again covers what the checks above do not compare one by one.
    EXPECT_EQ(EncodeLightmapChunk(*copy), chunk);
}

struct ChunkCase {
    const char* label;
    // Damages a valid chunk in place. It may change bytes or cut the end off.
    std::function<void(std::vector<uint8_t>*)> edit;
};

class LightmapChunkMalformed : public ::testing::TestWithParam<ChunkCase> {};

// Overwrites four bytes, lowest first: 129 is stored as 0x81, 0, 0, 0. The vector must already
// reach at least to at + 4.
void PutU32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        (*b)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
}

TEST_P(LightmapChunkMalformed, FailsAndLeavesTheStoreEmpty) {
    LocationData d;
    d.objects = {Triangles({FloorTriangle(0, 0, 80, 80)})};
    d.entities = {Light(Vec3{0, 10, 0}, "dist=40")};
    // One lit triangle gives a chunk with one sheet and one object's record, the layout that the
    // edits below count on.
    auto loc = Baked(d, 0.1f);
    std::vector<uint8_t> chunk = EncodeLightmapChunk(loc->lightmaps);
    GetParam().edit(&chunk);
    // A fresh vector holds just the edited bytes, while a shortened one keeps its old capacity,
    // where a read past the end would still land in memory it owns.
    const std::vector<uint8_t> exact(chunk.begin(), chunk.end());
    auto store = std::make_unique<Lightmapper>();
    EXPECT_EQ(store->ReadChunk(exact.empty() ? nullptr : exact.data(),
                               static_cast<uint32_t>(exact.size())),
              0u);
    // After a failed read the store must look like an empty one, with nothing left of the parts
    // read before the fault was met.
    EXPECT_EQ(store->sheetCount, 0u);
    EXPECT_EQ(store->Corners(0), nullptr);
    EXPECT_EQ(store->DataSize(), 18u);
}

// The sheet count is at byte 8, the first record at byte 18: a two-byte object index, the corner
// count at 20 and the first corner's sheet at 24. Bytes 0x00, 0x02 make object 512. With one sheet
// in the chunk, only sheet 0 exists, so a corner naming sheet 2 must be refused. Cutting at 30
// ends inside the first corner, and cutting at 12 ends before the records begin.
INSTANTIATE_TEST_SUITE_P(
    Cases, LightmapChunkMalformed,
    ::testing::Values(
        ChunkCase{"wrongMagic", [](std::vector<uint8_t>* b) { (*b)[0] = 'X'; }},
        ChunkCase{"tooManySheets", [](std::vector<uint8_t>* b) { PutU32(b, 8, 129); }},
        ChunkCase{"sheetsMissing", [](std::vector<uint8_t>* b) { PutU32(b, 8, 2); }},
        ChunkCase{"objectIndexBeyondTable",
                  [](std::vector<uint8_t>* b) {
                      (*b)[18] = 0x00;
                      (*b)[19] = 0x02;
                  }},
        ChunkCase{"cornerCountPastEnd", [](std::vector<uint8_t>* b) { PutU32(b, 20, 0x10000000); }},
        ChunkCase{"cornerNamesASheetTheChunkLacks",
                  [](std::vector<uint8_t>* b) { PutU32(b, 24, (*b)[8] + 1u); }},
        ChunkCase{"cutInTheRecords", [](std::vector<uint8_t>* b) { b->resize(30); }},
        ChunkCase{"cutInTheSheet", [](std::vector<uint8_t>* b) { b->pop_back(); }},
        ChunkCase{"headerOnly", [](std::vector<uint8_t>* b) { b->resize(12); }}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
