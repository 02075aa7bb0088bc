// SPDX-License-Identifier: GPL-3.0-or-later
// The shot tool run as a program under the test display: a small scene written with the
// format writers is drawn from chosen eyes, and the PNG it writes is read back with libpng to
// find each object's colour where the view puts it: base textures, baked lightmaps, models at
// entities with their skins, frames and lights. Bad arguments, a missing location or entity
// and a missing display end with a message and a non-zero status.
#include <gtest/gtest.h>
#include "tests/PngFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/ByteWriter.h"
#include "formats/LocationWriter.h"
#include "formats/ModelWriter.h"
#include "formats/TgaWriter.h"
#include "tests/tools/ToolRun.h"
#include "tests/DisplayGuard.h"

namespace {

namespace fs = std::filesystem;

// The tool as built beside the tests; the tests run in the build folder.
const char* const kShot = "tools/shot/shot";
constexpr int kWidth = 320;
constexpr int kHeight = 240;

ToolRun RunShot(const std::string& arguments) {
    return RunTool(std::string(kShot) + " " + arguments);
}

// Where a point lands for the tool's default eye: at the origin looking along -z, 60 degrees
// of vertical view, the game's 4:3 projection over the picture.
void Project(float x, float y, float z, int* column, int* row) {
    const float halfHeight = -z * std::tan(30.0f * 3.14159265f / 180.0f);
    const float halfWidth = halfHeight * 4.0f / 3.0f;
    *column = static_cast<int>(kWidth * (0.5f + 0.5f * x / halfWidth));
    *row = static_cast<int>(kHeight * (0.5f - 0.5f * y / halfHeight));
}

void WriteFlatTexture(const std::string& path, uint8_t r, uint8_t g, uint8_t b) {
    TgaImage image;
    image.width = 4;
    image.height = 4;
    image.bitsPerPixel = 24;
    for (int i = 0; i < 16; ++i) {
        image.pixels.insert(image.pixels.end(), {r, g, b});
    }
    ASSERT_TRUE(WriteTga(path, image, false));
}

// The scene: a red wall left of the view's centre facing the eye, a yellow wall behind the
// eye, entities "prop" right of centre and "crate_a"/"crate_b" above and below it.
LocationData Scene() {
    LocationData scene;
    scene.name = "shot test";
    scene.objects.push_back({"wall", "red.tga", BoxModel({-150, -100, -201}, {-5, 100, -199})});
    scene.objects.push_back({"back", "yellow.tga", BoxModel({-400, -300, 399}, {400, 300, 401})});
    scene.entities.push_back({"prop", {60, 0, -200}, {0, 0, 0}, ""});
    scene.entities.push_back({"crate_a", {60, 50, -200}, {0, 0, 0}, ""});
    scene.entities.push_back({"crate_b", {60, -50, -200}, {0, 0, 0}, ""});
    // For --actors: a key (its model is in the data) and an enemy whose model is not.
    scene.entities.push_back({"key1", {120, 0, -200}, {0, 0, 0}, ""});
    scene.entities.push_back({"enemy_bat", {0, 0, -300}, {0, 0, 0}, ""});
    // Without a camera the eye stands 420 behind and 120 above the player and looks at 20 above
    // it: the centre of the view meets the red wall at y = 90.
    scene.entities.push_back({"player", {-77, -20, -579}, {0, 0, 0}, ""});
    return scene;
}

// The scene with its wall white and a green light in front of the wall.
LocationData LitScene() {
    LocationData scene = Scene();
    scene.objects[0].textureName = "white.tga";
    scene.entities.push_back({"light1", {-77, 0, -100}, {0, 0, 0}, "color=0,1,0\r\ndist=500"});
    return scene;
}

// A box 30 units across; frame 1 stands 1000 units higher, out of view.
ModelData TwoFrameBox() {
    ModelData box = BoxModel({-15, -15, -15}, {15, 15, 15});
    MeshData high;
    high.name = "high";
    for (const Vec3& p : box.frames[0].positions) {
        high.positions.push_back({p.x, p.y + 1000.0f, p.z});
    }
    box.frames.push_back(high);
    return box;
}

// Each test has its own folder, since CTest runs the tests side by side.
class Shot : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kShot)) << "build the shot tool first";
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        work = std::string("shottest_") + info->test_suite_name() + "_" + info->name();
        for (char& c : work) {
            if (c == '/') {
                c = '_';
            }
        }
        fs::remove_all(work);
        fs::create_directories(fs::path(work) / "data/levels");
        WriteFlatTexture(Data("red.tga"), 255, 0, 0);
        WriteFlatTexture(Data("yellow.tga"), 255, 255, 0);
        WriteFlatTexture(Data("blue.tga"), 0, 0, 255);
        WriteFlatTexture(Data("box.tga"), 255, 0, 255);
        WriteFlatTexture(Data("white.tga"), 255, 255, 255);
        WriteFlatTexture(Data("key_duvir.tga"), 0, 255, 255);
        ASSERT_TRUE(WriteLocation(Data("levels/scene.hlc"), Scene()));
        ASSERT_TRUE(WriteLocation(Data("levels/white.hlc"), LitScene()));
        const std::vector<uint8_t> baked = EncodeBakedLocation(LitScene(), 0.1f);
        ASSERT_FALSE(baked.empty());
        ASSERT_TRUE(WriteFileBytes(Data("levels/baked.hlc"), baked));
        ASSERT_TRUE(WriteModel(Data("box.hmd"), TwoFrameBox()));
        ASSERT_TRUE(WriteModel(Data("keys.hmd"), TwoFrameBox()));
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(work, error);
    }
    std::string Data(const std::string& name) const {
        return (fs::path(work) / "data" / name).string();
    }
    // Runs the tool with --data set to this test's data folder.
    ToolRun RunInWork(const std::string& arguments) const {
        return RunShot("--data " + work + "/data " + arguments);
    }
    std::string Png(const std::string& name) const {
        return (fs::path(work) / (name + ".png")).string();
    }

    std::string work;
};

// A colour that a pixel must show, within a tolerance per channel.
struct Expected {
    float x, y, z;        // world point, projected for the default eye
    int r, g, b;
    int tolerance;
};

struct PictureCase {
    const char* label;
    std::string arguments;           // the location and options, after --data and --size
    std::vector<Expected> pixels;    // with the default eye
    std::vector<Expected> centre;    // the picture's centre pixel, for turned eyes (x,y,z unused)
};

void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.label;
}

class ShotPictures : public Shot, public ::testing::WithParamInterface<PictureCase> {};

constexpr int kExact = 3;
// The eye Project assumes.
const std::string kEye = "--camera 0,0,0,0,180,0 --fov 60 ";
const Expected kRedWall = {-77, 0, -199, 255, 0, 0, kExact};
const Expected kBackground = {60, 0, -185, 1, 1, 1, kExact};  // the game's clear colour

TEST_P(ShotPictures, ObjectsShowTheirColourWhereTheViewPutsThem) {
    REQUIRE_DISPLAY();
    const PictureCase& c = GetParam();
    const std::string png = Png(c.label);
    std::string arguments = c.arguments;
    const size_t at = arguments.find("@WORK@");
    if (at != std::string::npos) {
        arguments.replace(at, 6, work);
    }
    const ToolRun run = RunInWork("--size 320x240 -o " + png + " " + arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    Picture picture;
    ASSERT_TRUE(ReadPng(png, &picture));
    ASSERT_EQ(picture.width, kWidth);
    ASSERT_EQ(picture.height, kHeight);
    auto check = [&](const Expected& e, int column, int row) {
        const uint8_t* p = picture.At(column, row);
        EXPECT_NEAR(p[0], e.r, e.tolerance) << "red at " << column << "," << row;
        EXPECT_NEAR(p[1], e.g, e.tolerance) << "green at " << column << "," << row;
        EXPECT_NEAR(p[2], e.b, e.tolerance) << "blue at " << column << "," << row;
    };
    for (const Expected& e : c.pixels) {
        int column = 0;
        int row = 0;
        Project(e.x, e.y, e.z, &column, &row);
        check(e, column, row);
    }
    for (const Expected& e : c.centre) {
        check(e, kWidth / 2, kHeight / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ShotPictures,
    ::testing::Values(
        PictureCase{"base_texture_unlit", kEye + "levels\\\\scene.hlc", {kRedWall, kBackground}, {}},
        PictureCase{"location_by_path", kEye + "@WORK@/data/levels/scene.hlc", {kRedWall}, {}},
        // Without lightmaps the white wall is drawn unlit; with them the green light shows.
        PictureCase{"no_lightmaps_white", kEye + "levels/white.hlc", {{-77, 0, -199, 255, 255, 255, kExact}}, {}},
        PictureCase{"stored_lightmaps", kEye + "levels/baked.hlc", {{-77, 0, -199, 0, 200, 0, 60}}, {}},
        PictureCase{"baked_by_the_tool", kEye + "--bake levels/white.hlc",
                    {{-77, 0, -199, 0, 200, 0, 60}}, {}},
        // Models at entities: the location has no lights, so the actor pass draws them unlit.
        // Above the centre, not below: the picture's rows run top to bottom.
        PictureCase{"model_with_skin", kEye + "levels/scene.hlc --model crate_a=box.hmd:blue.tga",
                    {kRedWall, {60, 50, -185, 0, 0, 255, kExact}, {60, -50, -185, 1, 1, 1, kExact},
                     kBackground}, {}},
        PictureCase{"model_default_skin", kEye + "levels/scene.hlc --model prop=box.hmd",
                    {{60, 0, -185, 255, 0, 255, kExact}}, {}},
        PictureCase{"model_at_every_prefixed_entity", kEye + "levels/scene.hlc --model crate*=box.hmd:blue.tga",
                    {{60, 50, -185, 0, 0, 255, kExact}, {60, -50, -185, 0, 0, 255, kExact},
                     kBackground}, {}},
        PictureCase{"model_frame_out_of_view", kEye + "levels/scene.hlc --model prop=box.hmd:blue.tga:1",
                    {kBackground}, {}},
        // With a light in the location the model is lit by it (white skin, green light; GL's
        // default material: ambient 0.2 x 0.2, diffuse 0.8 x fall-off 0.66 x cos 58 degrees),
        // and so is the wall drawn without lightmap after it, by the lights the actor pass left
        // (colour material on: ambient 0.2, diffuse 0.66 x cos 51 degrees at every corner).
        PictureCase{"model_under_location_light", kEye + "levels/white.hlc --model prop=box.hmd:white.tga",
                    {{60, 0, -185, 10, 81, 10, 12}, {-77, 0, -199, 51, 157, 51, 12}}, {}},
        // The studio rig's light from +z lights the front face fully; at intensity 0 only the
        // GL ambient term is left.
        PictureCase{"studio_lights", kEye + "levels/scene.hlc --model prop=box.hmd:blue.tga --studio 1",
                    {{60, 0, -185, 0, 0, 230, 30}}, {}},
        PictureCase{"studio_lights_off", kEye + "levels/scene.hlc --model prop=box.hmd:blue.tga --studio 0",
                    {{60, 0, -185, 0, 0, 10, 12}}, {}},
        // The game's models for its entities: the key with its skin; its frame 1 is out of view.
        PictureCase{"game_actors", kEye + "levels/scene.hlc --actors",
                    {{120, 0, -185, 0, 255, 255, kExact}, kBackground}, {}},
        PictureCase{"game_actors_frame", kEye + "levels/scene.hlc --actors --frame 1",
                    {{120, 0, -185, 1, 1, 1, kExact}}, {}},
        // A position alone keeps the default angles; angles given on their own.
        PictureCase{"camera_position_only", "--fov 60 --camera 0,0,0 levels/scene.hlc", {kRedWall}, {}},
        PictureCase{"angles_on_their_own", "--fov 60 --camera 0,0,0 --angles 0,0,0 levels/scene.hlc",
                    {}, {{0, 0, 0, 255, 255, 0, kExact}}},
        PictureCase{"default_eye_behind_the_player", "levels/scene.hlc", {},
                    {{0, 0, 0, 255, 0, 0, kExact}}},
        // Eyes turned: yaw 0 faces +z (the yellow wall); looking down at the red wall from above.
        PictureCase{"turned_round", kEye + "levels/scene.hlc --camera 0,0,0,0,0,0", {},
                    {{0, 0, 0, 255, 255, 0, kExact}}},
        PictureCase{"look_at_from_above", kEye + "levels/scene.hlc --camera 0,200,0,0,0,0 --look-at -77,0,-199",
                    {}, {{0, 0, 0, 255, 0, 0, kExact}}},
        PictureCase{"clear_colour", kEye + "levels/scene.hlc --clear 0,0,1 --camera 0,0,0,-60,180,0", {},
                    {{0, 0, 0, 0, 0, 255, kExact}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Shot, PictureSizeFollowsTheOptionAndTheOutputName) {
    REQUIRE_DISPLAY();
    const std::string png = Png("wide");
    // The output named after the location, without -o.
    const ToolRun run = RunInWork("--size 200x100 levels/scene.hlc " + png);
    ASSERT_EQ(run.status, 0) << run.output;
    Picture picture;
    ASSERT_TRUE(ReadPng(png, &picture));
    EXPECT_EQ(picture.width, 200);
    EXPECT_EQ(picture.height, 100);
}

struct FailureCase {
    const char* label;
    std::string arguments;
    int status;
    const char* message;  // part of the output
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.label;
}

class ShotFailures : public Shot, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ShotFailures, EndWithAMessageAndNoPicture) {
    REQUIRE_DISPLAY();
    const FailureCase& c = GetParam();
    const std::string png = Png(c.label);
    const ToolRun run = RunInWork("-o " + png + " " + c.arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(png));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ShotFailures,
    ::testing::Values(
        FailureCase{"no_location", "", 2, "no location given"},
        FailureCase{"three_names", "a.hlc b.png c", 2, "too many names"},
        FailureCase{"unknown_option", "--zoom 2 levels/scene.hlc", 2, "unknown option --zoom"},
        FailureCase{"option_without_value", "levels/scene.hlc --fov", 2, "--fov needs a value"},
        FailureCase{"camera_five_values", "--camera 0,0,0,0,0 levels/scene.hlc", 2, "bad value"},
        FailureCase{"camera_seven_values", "--camera 0,0,0,0,0,0,0 levels/scene.hlc", 2, "bad value"},
        FailureCase{"camera_not_a_number", "--camera 0,0,x,0,0,0 levels/scene.hlc", 2, "bad value"},
        FailureCase{"zero_size", "--size 0x100 levels/scene.hlc", 2, "bad value"},
        FailureCase{"size_without_x", "--size 640 levels/scene.hlc", 2, "bad value"},
        FailureCase{"flat_field_of_view", "--fov 180 levels/scene.hlc", 2, "bad value"},
        FailureCase{"camera_four_values", "--camera 0,0,0,0 levels/scene.hlc", 2, "bad value"},
        FailureCase{"negative_frame", "--actors --frame -1 levels/scene.hlc", 2, "bad value"},
        FailureCase{"look_at_the_eye", "--camera 1,2,3 --look-at 1,2,3 levels/scene.hlc", 1,
                    "is the eye position"},
        FailureCase{"model_without_file", "--model prop= levels/scene.hlc", 2, "ENTITY=MODEL"},
        FailureCase{"model_three_names", "--model prop=a.hmd:b.tga:c.tga levels/scene.hlc", 2,
                    "ENTITY=MODEL"},
        FailureCase{"missing_location", "levels/none.hlc", 1, "cannot load the location"},
        FailureCase{"missing_entity", "--model ghost=box.hmd levels/scene.hlc", 1,
                    "no entity named \"ghost\""},
        FailureCase{"missing_model", "--model prop=none.hmd levels/scene.hlc", 1,
                    "cannot load the model \"none.hmd\""},
        FailureCase{"frame_beyond_the_model", "--model prop=box.hmd:2 levels/scene.hlc", 1,
                    "has 2 frames, no frame 2"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Shot, HelpPrintsTheUsage) {
    const ToolRun run = RunShot("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.rfind("usage: shot [options] LOCATION", 0), 0u) << run.output;
}

TEST_F(Shot, WithoutADisplayItSaysSo) {
    const std::string png = Png("nodisplay");
    const ToolRun run = RunTool("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " +
                                   std::string(kShot) + " --data " + work + "/data -o " + png +
                                   " levels/scene.hlc");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot open a GL window"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(png));
}

}  // namespace
