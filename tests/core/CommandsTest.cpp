// SPDX-License-Identifier: GPL-3.0-or-later
// Command lines: tokenising, number conversions, usage lines, effects, unknown words, scripts.
// Commands that recreate the window are checked in the windowed tests.
#include "base/CommandRegistry.h"
#include "base/DebugSwitches.h"
#include "core/CommandTargets.h"
#include "base/CommandTokeniser.h"
#include "core/Commands.h"
#include "core/ConfigWriter.h"
#include "base/Console.h"
#include "core/MainLoop.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "render/TextureCache.h"
#include "screens/LiveGame.h"
#include "render/View.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// ---- Tokenising -------------------------------------------------------------------------------

struct TokenCase {
    const char* label;
    const char* line;
    // An empty set takes the rest of the line as it stands: "LOCATION_LOAD a b  c" with " " and
    // then "" gives "a b  c" for the second token.
    std::vector<const char*> delimiters;  // one set per token taken
    // Needs one entry for each delimiter set, because the test indexes both lists with the same
    // counter.
    std::vector<const char*> expected;    // null: the token is missing
};

void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << c.label;
}

class CommandTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(CommandTokens, TakesEachTokenWithItsDelimiters) {
    const TokenCase& tc = GetParam();
    // The case's text is a string literal, so the tokeniser gets a writable array of its own. The
    // copy holds at most 255 characters and the closing null.
    char buffer[256] = {};
    std::snprintf(buffer, sizeof(buffer), "%s", tc.line);
    CommandTokeniser tokens(buffer);
    for (size_t i = 0; i < tc.delimiters.size(); ++i) {
        const char* token = tokens.Take(tc.delimiters[i]);
        // A missing token does not end the loop. For "CAMERA_POS ,,5" the third and fourth takes
        // must both give null, so asking again after the end of the line is checked too.
        if (tc.expected[i] == nullptr) {
            EXPECT_EQ(token, nullptr) << "token " << i;
        } else {
            ASSERT_NE(token, nullptr) << "token " << i;
            EXPECT_STREQ(token, tc.expected[i]) << "token " << i;
        }
    }
}

// Delimiters before a token are skipped, and the one that ends it is used up. So "LMAP_QUALITY "
// leaves nothing for the rest, while a second space is left over and becomes the rest. In
// "VID_SIZE 1024 ,x. 768" the space ends 1024, and the next take skips ",x. " before it reaches
// 768.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandTokens,
    ::testing::Values(
        TokenCase{"WordOnly", "VID_RESTART", {" ", " "}, {"VID_RESTART", nullptr}},
        TokenCase{"LeadingSpacesSkipped", "   VID_FOV   45", {" ", " "}, {"VID_FOV", "45"}},
        TokenCase{"RestKeepsSecondSpace", "LOCATION_LOAD  name", {" ", ""},
                  {"LOCATION_LOAD", " name"}},
        TokenCase{"RestKeepsInnerSpaces", "LOCATION_LOAD a b  c", {" ", ""},
                  {"LOCATION_LOAD", "a b  c"}},
        TokenCase{"RestMissingAfterSingleSpace", "LMAP_QUALITY ", {" ", ""},
                  {"LMAP_QUALITY", nullptr}},
        TokenCase{"RestAfterTwoSpacesIsOneSpace", "LMAP_QUALITY  ", {" ", ""},
                  {"LMAP_QUALITY", " "}},
        TokenCase{"ThreeComponents", "CAMERA_POS 1,2,3", {" ", ",", ",", ""},
                  {"CAMERA_POS", "1", "2", "3"}},
        TokenCase{"TwoComponents", "CAMERA_POS 1,2", {" ", ",", ",", ""},
                  {"CAMERA_POS", "1", "2", nullptr}},
        TokenCase{"TrailingCommaEndsComponents", "CAMERA_POS 1,2,", {" ", ",", ",", ""},
                  {"CAMERA_POS", "1", "2", nullptr}},
        TokenCase{"LeadingCommasSkipped", "CAMERA_POS ,,5", {" ", ",", ",", ""},
                  {"CAMERA_POS", "5", nullptr, nullptr}},
        TokenCase{"SizeWithRunOfSeparators", "VID_SIZE 1024 ,x. 768", {" ", " ,.x", ", .x"},
                  {"VID_SIZE", "1024", "768"}},
        TokenCase{"SizeWidthOnly", "VID_SIZE 1024", {" ", " ,.x", ", .x"},
                  {"VID_SIZE", "1024", nullptr}},
        TokenCase{"OnlyDelimiters", "    ", {" "}, {nullptr}},
        TokenCase{"Empty", "", {" ", ""}, {nullptr, nullptr}}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Number conversions -----------------------------------------------------------------------

struct IntegerCase {
    const char* text;
    int expected;
};

void PrintTo(const IntegerCase& c, std::ostream* os) {
    *os << c.text;
}

class CommandIntegers : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(CommandIntegers, Converts) {
    EXPECT_EQ(CommandInteger(GetParam().text), GetParam().expected) << GetParam().text;
}

// Leading blanks and one sign are accepted, and reading stops at the first character that is not a
// digit, so "1.9" gives 1. In "- 5" a space follows the sign, which leaves no number and gives 0.
// Values outside the range of int stop at its ends instead of wrapping: 99999999999 gives INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Texts, CommandIntegers,
    ::testing::Values(IntegerCase{"", 0}, IntegerCase{"42", 42}, IntegerCase{"  \t42", 42},
                      IntegerCase{"-7", -7}, IntegerCase{"+3", 3}, IntegerCase{"12abc", 12},
                      IntegerCase{"1.9", 1}, IntegerCase{"abc", 0}, IntegerCase{"- 5", 0},
                      IntegerCase{"99999999999", INT_MAX},
                      IntegerCase{"-99999999999", INT_MIN},
                      IntegerCase{"-2147483648", INT_MIN}));

// Counts (level numbers, ranks): digits only, 1 to the limit, nothing else taken.
TEST(CommandCounts, TakeOnlyDigitsFromOneToTheLimit) {
    const struct {
        const char* text;
        bool taken;
        // Compared only when the text is taken; the 0 in the refused rows is a filler.
        uint32_t value;
    } cases[] = {
        {"1", true, 1},     {"20", true, 20},  {"0005", true, 5},  {"21", false, 0},
        {"0", false, 0},    {"", false, 0},    {"-1", false, 0},   {"+3", false, 0},
        {" 7", false, 0},   {"7 ", false, 0},  {"1a", false, 0},   {"1.5", false, 0},
        {"9999999999", false, 0},
    };
    for (const auto& c : cases) {
        // 77 lies above the limit of 20 and so cannot be a valid result. Finding it unchanged
        // after a refusal shows that the output was left alone.
        uint32_t value = 77;
        EXPECT_EQ(CommandCount(c.text, 20, &value), c.taken) << c.text;
        EXPECT_EQ(value, c.taken ? c.value : 77u) << c.text;
    }
    uint32_t value = 0;
    // A missing argument arrives as null, which the tokeniser returns when the line has run out,
    // and must be refused like any other bad text.
    EXPECT_FALSE(CommandCount(nullptr, 20, &value));
}

struct FloatCase {
    const char* text;
    float expected;
};

void PrintTo(const FloatCase& c, std::ostream* os) {
    *os << c.text;
}

class CommandFloats : public ::testing::TestWithParam<FloatCase> {};

TEST_P(CommandFloats, Converts) {
    // Compares with gtest's small tolerance for rounding, unlike the snapshots further down, which
    // compare floats exactly.
    EXPECT_FLOAT_EQ(CommandFloat(GetParam().text), GetParam().expected) << GetParam().text;
}

// An exponent counts only when a digit follows it, so "1e" and "1e+" both keep the 1. A comma ends
// the number, which makes "3,5" give 3. Hexadecimal, "inf" and "nan", which the standard strtof
// accepts, are expected to give 0 here; "0x10" stops at the x.
INSTANTIATE_TEST_SUITE_P(
    Texts, CommandFloats,
    ::testing::Values(FloatCase{"1.5", 1.5f}, FloatCase{"  -2.25", -2.25f}, FloatCase{".5", 0.5f},
                      FloatCase{"5.", 5.0f}, FloatCase{"1e2", 100.0f}, FloatCase{"2.5E-1", 0.25f},
                      FloatCase{"1e", 1.0f}, FloatCase{"1e+", 1.0f}, FloatCase{"3,5", 3.0f},
                      FloatCase{"45x", 45.0f}, FloatCase{"", 0.0f}, FloatCase{"abc", 0.0f},
                      FloatCase{".", 0.0f}, FloatCase{"-", 0.0f}, FloatCase{"0x10", 0.0f},
                      FloatCase{"inf", 0.0f}, FloatCase{"nan", 0.0f}));

// ---- Commands ---------------------------------------------------------------------------------

// Every value a command of the table may change.
struct Settings {
    int32_t width, height;
    uint8_t fullScreen, vsync, showNormals, updateFrustum;
    int32_t screenEffect;
    float lightScale, fieldOfView, fogStart, fogEnd, lightmapQuality;
    uint32_t highScore;
    uint8_t debugOverlay, debugPage;
    float position[3], rotation[3];  // the camera

    // Compares member by member, arrays included, and floats exactly. A field added to the struct
    // joins the comparison by itself, but it must also be filled in Snapshot and printed below.
    bool operator==(const Settings&) const = default;
};

// Gathers the values from several globals into one copy, so a test can compare the state before
// and after a command. The braces fill the fields by position, so their order here must match the
// order of declaration in Settings.
Settings Snapshot() {
    const VideoSettings& v = renderer.video;
    const ViewState& view = viewState;
    return Settings{v.width,        v.height,        v.fullScreen,     v.vsync,
                    v.showNormals,  view.updateFrustum, renderer.screenEffect,
                    renderer.lightScale, view.fieldOfView, view.fogStart, view.fogEnd,
                    LightmapQuality(), liveGame.highScore,   debugSwitches.overlay, debugSwitches.page,
                    {camera.position.x, camera.position.y, camera.position.z},
                    {camera.rotation.x, camera.rotation.y, camera.rotation.z}};
}

// gtest uses this to print both sides of a failed comparison. The one-byte fields are cast to int
// because a stream would otherwise write them as characters.
std::ostream& operator<<(std::ostream& os, const Settings& s) {
    return os << s.width << "x" << s.height << " full " << int(s.fullScreen) << " vsync "
              << int(s.vsync) << " normals " << int(s.showNormals) << " frustum "
              << int(s.updateFrustum) << " effect " << s.screenEffect << " light "
              << s.lightScale << " fov " << s.fieldOfView << " fog " << s.fogStart << "-"
              << s.fogEnd << " lmap " << s.lightmapQuality << " high " << s.highScore
              << " overlay " << int(s.debugOverlay) << " page " << int(s.debugPage)
              << " camera " << s.position[0] << "," << s.position[1] << "," << s.position[2]
              << " rotation " << s.rotation[0] << "," << s.rotation[1] << "," << s.rotation[2];
}

// A known state that differs from the defaults, so a usage line shows values it really read.
void SetKnownState() {
    // The usage cases rely on the defaults left in place here and in ViewState: the size 800, 600,
    // full screen 0, the field of view 60.00 and the fog from 1.00 to 100.00. Changing a default
    // means changing those expected lines.
    renderer.video = VideoSettings{};
    renderer.video.vsync = 1;
    renderer.video.showNormals = 1;
    viewState = ViewState{};
    // The view and the camera further down get different numbers on purpose. The usage lines of
    // CAMERA_POS and CAMERA_ROT show these view values, while the effect cases expect the commands
    // to change the camera.
    viewState.position[0] = 1.5f;
    viewState.position[1] = -2.0f;
    viewState.position[2] = 3.25f;
    viewState.pitch = 10.0f;
    viewState.yaw = 180.0f;
    viewState.roll = -5.0f;
    renderer.screenEffect = 1;
    renderer.lightScale = 1.0f;
    // The setter takes the quality itself, so the usage line shows 0.25. The LMAP_QUALITY command
    // takes tenths instead: 5 becomes 0.5.
    SetLightmapQuality(0.25f);
    liveGame.highScore = 1234;
    debugSwitches.overlay = 0;
    debugSwitches.page = 3;
    camera.position = Vec3{7.0f, 8.0f, 9.0f};
    camera.rotation = Vec3{-1.0f, -2.0f, -3.0f};
    console.Clear();
    // The newest line is log[0], so the place of this marker tells how many lines a command
    // printed: at log[0] none, at log[1] exactly one.
    console.Print("marker");
}

class CommandTest : public ::testing::Test {
protected:
    // The commands work on globals that outlive a test, so the state is set again before each one.
    // Tests built on this fixture therefore need not undo their changes to these values.
    void SetUp() override { SetKnownState(); }
};

struct UsageCase {
    const char* line;
    const char* usage;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.line;
}

// WithParamInterface adds GetParam to a fixture that already derives from Test. TestWithParam
// would bring in a second Test base.
class CommandUsage : public CommandTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CommandUsage, PrintsUsageAndChangesNothing) {
    const Settings before = Snapshot();
    RunCommand(GetParam().line);
    EXPECT_STREQ(console.log[0], GetParam().usage);
    // The marker directly below the usage line shows that nothing else was printed.
    EXPECT_STREQ(console.log[1], "marker");
    EXPECT_EQ(Snapshot(), before);
}

// VID_SIZE is refused below 320 by 240 and above 16384: 319,240 and 320,200 fail, while 320,240
// appears among the accepted lines further down. 1e39 is beyond the largest float, about 3.4e38.
// One such component refuses the whole line, so "CAMERA_POS 1,1e39,2" must not store the 1 either.
// A name typed in lower case still prints its usage in capitals.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandUsage,
    ::testing::Values(
        UsageCase{"LOCATION_LOAD", "LOCATION_LOAD <NAME>"},
        UsageCase{"LOCATION_LOAD ", "LOCATION_LOAD <NAME>"},
        UsageCase{"LMAP_QUALITY", "LMAP_QUALITY <VALUE> (0.25)"},
        UsageCase{"CONTROL_STYLE", "CONTROL_STYLE <direct|classic> (direct)"},
        UsageCase{"CONTROL_STYLE tank", "CONTROL_STYLE <direct|classic> (direct)"},
        UsageCase{"VID_SETTING", "VID_SETTING <1-6>"},
        UsageCase{"VID_SETTING 7", "VID_SETTING <1-6>"},
        UsageCase{"VID_SETTING 0", "VID_SETTING <1-6>"},
        UsageCase{"VID_SETTING six", "VID_SETTING <1-6>"},
        UsageCase{"VID_QUALITY", "VID_QUALITY <0/1/2> (1)"},
        UsageCase{"VID_NORMALS", "VID_NORMALS <1/0> (1)"},
        UsageCase{"VID_FULL", "VID_FULL <1/0> (0)"},
        UsageCase{"HIGHSCORE", "HIGHSCORE <score> (1234)"},
        UsageCase{"CAMERA_POS", "CAMERA_POS <X,Y,Z> (1.50,-2.00,3.25)"},
        UsageCase{"CAMERA_ROT", "CAMERA_ROT <X,Y,Z> (10.00,180.00,-5.00)"},
        UsageCase{"LOCATION_FOG_END", "LOCATION_FOG_END <END> (100.00)"},
        UsageCase{"LOCATION_FOG_START", "LOCATION_FOG_START <START> (1.00)"},
        UsageCase{"VID_FOV", "VID_FOV <FOV> (60.00)"},
        UsageCase{"VID_FOV    ", "VID_FOV <FOV> (60.00)"},
        UsageCase{"VID_VSYNC", "VID_VSYNC <1/0> (1)"},
        UsageCase{"VID_SIZE", "VID_SIZE <WIDTH>,<HEIGHT> (800, 600)"},
        UsageCase{"VID_SIZE 1024", "VID_SIZE <WIDTH>,<HEIGHT> (800, 600)"},
        UsageCase{"VID_SIZE 1024,", "VID_SIZE <WIDTH>,<HEIGHT> (800, 600)"},
        UsageCase{"VID_SIZE a,b", "VID_SIZE <WIDTH>,<HEIGHT> (800, 600)"},
        UsageCase{"VID_SIZE 0,0", "VID_SIZE <WIDTH>,<HEIGHT> (800, 600)"},
        UsageCase{"VID_SIZE -640,480", "VID_SIZE <WIDTH>,<HEIGHT> (800, 600)"},
        UsageCase{"VID_SIZE 1,1", "VID_SIZE <WIDTH>,<HEIGHT> (800, 600)"},
        UsageCase{"VID_SIZE 319,240", "VID_SIZE <WIDTH>,<HEIGHT> (800, 600)"},
        UsageCase{"VID_SIZE 320 ,x. 200", "VID_SIZE <WIDTH>,<HEIGHT> (800, 600)"},
        UsageCase{"VID_SIZE 1024,1", "VID_SIZE <WIDTH>,<HEIGHT> (800, 600)"},
        // Sizes no display shows and numbers that do not fit a float are refused alike.
        UsageCase{"VID_SIZE 2147483647,2147483647", "VID_SIZE <WIDTH>,<HEIGHT> (800, 600)"},
        UsageCase{"VID_SIZE 16385,768", "VID_SIZE <WIDTH>,<HEIGHT> (800, 600)"},
        UsageCase{"LMAP_QUALITY 1e39", "LMAP_QUALITY <VALUE> (0.25)"},
        UsageCase{"VID_FOV 1e39", "VID_FOV <FOV> (60.00)"},
        UsageCase{"LOCATION_FOG_END -1e39", "LOCATION_FOG_END <END> (100.00)"},
        UsageCase{"LOCATION_FOG_START 1e40", "LOCATION_FOG_START <START> (1.00)"},
        UsageCase{"CAMERA_POS 1,1e39,2", "CAMERA_POS <X,Y,Z> (1.50,-2.00,3.25)"},
        UsageCase{"CAMERA_ROT 1e39", "CAMERA_ROT <X,Y,Z> (10.00,180.00,-5.00)"},
        UsageCase{"DEBUG", "DEBUG <1/0>"},
        UsageCase{"DEBUG_MODE", "DEBUG_MODE <1/0> (3)"},
        UsageCase{"DEBUG_FRUSTUM", "DEBUG_FRUSTUM <1/0> (1)"},
        UsageCase{"vid_fov", "VID_FOV <FOV> (60.00)"}));

struct EffectCase {
    const char* line;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*expect)(Settings&);  // applies the expected change to the snapshot taken before
};

void PrintTo(const EffectCase& c, std::ostream* os) {
    *os << c.line;
}

class CommandEffect : public CommandTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(CommandEffect, ChangesOnlyItsTarget) {
    Settings expected = Snapshot();
    // The change is applied to a copy taken before the command runs. Every field the case does not
    // mention keeps its old value, so an unwanted side effect fails the comparison as well.
    GetParam().expect(expected);
    RunCommand(GetParam().line);
    EXPECT_EQ(Snapshot(), expected) << GetParam().line;
}

// VID_FULL keeps 2 as it is and turns the other nonzero values here into 1. A plain cut of 256 to
// one byte would give 0, so the expected 1 rules that out. Components missing from CAMERA_POS stay
// as they were: "1,2" leaves z at 9, and ",,5" sets x because leading commas are skipped. Text
// that is no number counts as 0 for VID_FOV, whereas VID_SIZE refuses it.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandEffect,
    ::testing::Values(
        EffectCase{"VID_QUALITY 2", [](Settings& s) { s.screenEffect = 2, s.lightScale = 0.4f; }},
        EffectCase{"VID_QUALITY 0", [](Settings& s) { s.screenEffect = 0, s.lightScale = 0.6f; }},
        EffectCase{"vid_quality -1",
                   [](Settings& s) { s.screenEffect = -1, s.lightScale = 0.4f; }},
        EffectCase{"VID_QUALITY x", [](Settings& s) { s.screenEffect = 0, s.lightScale = 0.6f; }},
        EffectCase{"VID_NORMALS 0", [](Settings& s) { s.showNormals = 0; }},
        EffectCase{"VID_NORMALS 7", [](Settings& s) { s.showNormals = 1; }},
        EffectCase{"VID_FULL 1", [](Settings& s) { s.fullScreen = 1; }},
        EffectCase{"VID_FULL 256", [](Settings& s) { s.fullScreen = 1; }},
        EffectCase{"VID_FULL 2", [](Settings& s) { s.fullScreen = 2; }},
        EffectCase{"VID_FULL 3", [](Settings& s) { s.fullScreen = 1; }},
        EffectCase{"VID_SIZE 16384,16384", [](Settings& s) { s.width = 16384, s.height = 16384; }},
        EffectCase{"VID_VSYNC 0", [](Settings& s) { s.vsync = 0; }},
        EffectCase{"VID_VSYNC off", [](Settings& s) { s.vsync = 0; }},
        EffectCase{"HIGHSCORE 5000", [](Settings& s) { s.highScore = 5000; }},
        EffectCase{"HIGHSCORE 5000 extra", [](Settings& s) { s.highScore = 5000; }},
        EffectCase{"LOCATION_FOG_END 250.5", [](Settings& s) { s.fogEnd = 250.5f; }},
        EffectCase{"LOCATION_FOG_START  7", [](Settings& s) { s.fogStart = 7.0f; }},
        EffectCase{"VID_FOV 45", [](Settings& s) { s.fieldOfView = 45.0f; }},
        EffectCase{"VID_FOV abc", [](Settings& s) { s.fieldOfView = 0.0f; }},
        EffectCase{"VID_FOV -1e1", [](Settings& s) { s.fieldOfView = -10.0f; }},
        EffectCase{"VID_SIZE 1024,768", [](Settings& s) { s.width = 1024, s.height = 768; }},
        EffectCase{"VID_SIZE 1024x768", [](Settings& s) { s.width = 1024, s.height = 768; }},
        EffectCase{"VID_SIZE 1024 768", [](Settings& s) { s.width = 1024, s.height = 768; }},
        EffectCase{"VID_SIZE 1024.768", [](Settings& s) { s.width = 1024, s.height = 768; }},
        EffectCase{"VID_SIZE 320 ,x. 240", [](Settings& s) { s.width = 320, s.height = 240; }},
        EffectCase{"LMAP_QUALITY 5", [](Settings& s) { s.lightmapQuality = 0.5f; }},
        EffectCase{"LMAP_QUALITY  16", [](Settings& s) { s.lightmapQuality = 1.6f; }},
        EffectCase{"CAMERA_POS 1,2,3",
                   [](Settings& s) { s.position[0] = 1, s.position[1] = 2, s.position[2] = 3; }},
        EffectCase{"CAMERA_POS 1,2", [](Settings& s) { s.position[0] = 1, s.position[1] = 2; }},
        EffectCase{"CAMERA_POS -4.5", [](Settings& s) { s.position[0] = -4.5f; }},
        EffectCase{"CAMERA_POS ,,5", [](Settings& s) { s.position[0] = 5; }},
        EffectCase{"CAMERA_POS 1,2, 3.5",
                   [](Settings& s) { s.position[0] = 1, s.position[1] = 2, s.position[2] = 3.5f; }},
        EffectCase{"CAMERA_ROT 10,20,30",
                   [](Settings& s) { s.rotation[0] = 10, s.rotation[1] = 20, s.rotation[2] = 30; }},
        EffectCase{"CAMERA_ROT 15", [](Settings& s) { s.rotation[0] = 15; }},
        EffectCase{"DEBUG 1", [](Settings& s) { s.debugOverlay = 1; }},
        EffectCase{"debug 2", [](Settings& s) { s.debugOverlay = 2; }},
        EffectCase{"DEBUG_MODE 2", [](Settings& s) { s.debugPage = 2; }},
        EffectCase{"DEBUG_FRUSTUM 0", [](Settings& s) { s.updateFrustum = 0; }},
        EffectCase{"DEBUG_FRUSTUM 3", [](Settings& s) { s.updateFrustum = 1; }},
        EffectCase{"// VID_FOV 10", [](Settings&) {}}));

TEST_F(CommandTest, PurgeEmptiesTheTextureCache) {
    // Writing a name straight into the first slot makes it look used without loading a texture.
    std::snprintf(textureCache.names[0], sizeof(textureCache.names[0]), "missing.tga");
    RunCommand("VID_PURGE");
    EXPECT_STREQ(textureCache.names[0], "");
    EXPECT_STREQ(console.log[0], "marker");
}

TEST_F(CommandTest, LightmapQualityReportsNewValue) {
    // The report gives the value as stored, 0.50, and not the 5 that was typed.
    RunCommand("LMAP_QUALITY 5");
    EXPECT_STREQ(console.log[0], "Lightmap quality set to 0.50");
}

struct MessageCase {
    const char* line;
    const char* message;  // null: nothing is printed
};

void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.line;
}

class CommandMessages : public CommandTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(CommandMessages, PrintsExpectedLine) {
    const Settings before = Snapshot();
    RunCommand(GetParam().line);
    if (GetParam().message == nullptr) {
        EXPECT_STREQ(console.log[0], "marker");
    } else {
        EXPECT_STREQ(console.log[0], GetParam().message);
        EXPECT_STREQ(console.log[1], "marker");
    }
    // A line that is not recognised, or is a comment, must leave the settings alone whether or not
    // it prints a message.
    EXPECT_EQ(Snapshot(), before);
}

// CLS and QUIT match only as the whole line, so a further word or a leading space makes them
// unknown. The message quotes the first word without the spaces before it, but a line of spaces
// has no word and is quoted whole. A comment needs both slashes at the start: "/ CLS" is an
// unknown command named "/".
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandMessages,
    ::testing::Values(MessageCase{"CLS now", "Unknown Command \"CLS\""},
                      MessageCase{"QUIT now", "Unknown Command \"QUIT\""},
                      MessageCase{"FOO 1 2", "Unknown Command \"FOO\""},
                      MessageCase{" cls", "Unknown Command \"cls\""},
                      MessageCase{"VID_FOV10", "Unknown Command \"VID_FOV10\""},
                      MessageCase{"   ", "Unknown Command \"   \""},
                      MessageCase{"", nullptr}, MessageCase{"//", nullptr},
                      MessageCase{"// CLS", nullptr}, MessageCase{"/ CLS", "Unknown Command \"/\""}));

TEST_F(CommandTest, ClsClearsLogAndInputInAnyCase) {
    for (const char* line : {"cls", "CLS", "Cls"}) {
        // Filled again in each round, because the round before has emptied the log and the input
        // line.
        console.Print("something");
        std::snprintf(console.inputLine, sizeof(console.inputLine), "typed");
        // CLS must leave the previously entered line alone, so this text has to survive the
        // command.
        std::snprintf(console.previousLine, sizeof(console.previousLine), "earlier");
        RunCommand(line);
        EXPECT_STREQ(console.log[0], "") << line;
        EXPECT_STREQ(console.log[1], "") << line;
        EXPECT_STREQ(console.inputLine, "") << line;
        EXPECT_STREQ(console.previousLine, "earlier") << line;
    }
}

TEST_F(CommandTest, OverlongLineIsCutTo255Characters) {
    const std::string word(300, 'A');
    RunCommand(word.c_str());
    // "Unknown Command \"" + 255 letters + "\"" = 273 characters: 3 full lines and 24.
    EXPECT_EQ(std::strlen(console.log[0]), 273u - 3u * 83u);
    // The message takes up log[3] to log[0], with its oldest piece at the highest index, so the
    // marker has moved up by four.
    EXPECT_STREQ(console.log[4], "marker");
    // Joined from the oldest piece to the newest to restore the reading order. The comparison then
    // shows that no character was lost or doubled where the line was broken.
    std::string printed = std::string(console.log[3]) + console.log[2] + console.log[1] +
                          console.log[0];
    EXPECT_EQ(printed, "Unknown Command \"" + std::string(255, 'A') + "\"");
}

TEST_F(CommandTest, NullLineDoesNothing) {
    RunCommand(nullptr);
    EXPECT_STREQ(console.log[0], "marker");
}

// ---- Scripts ----------------------------------------------------------------------------------

// The completion line, with the script's name filled in by the test.
const std::string kDone = "Script '%s' completed successfully";

// Works on its own copy of the lines, so the table of cases stays unchanged. A line without "%s",
// such as an unknown command message, passes through as it is.
std::vector<std::string> WithName(std::vector<std::string> lines, const std::string& name) {
    for (std::string& line : lines) {
        const size_t at = line.find("%s");
        if (at != std::string::npos) {
            line.replace(at, 2, name);
        }
    }
    return lines;
}

class ScriptTest : public CommandTest {
protected:
    // One file per test process: ctest runs the cases in parallel in the same folder.
    const std::string fileName = "script_test_" + std::to_string(getpid()) + ".hbt";
    // Points into fileName, so it must be declared after it: members are initialised in the order
    // of their declaration.
    const char* name = fileName.c_str();

    void Write(const std::string& bytes) {
        // Binary mode keeps "\r\n" and a missing last newline exactly as the case gives them.
        FILE* file = std::fopen(name, "wb");
        // A fatal failure here leaves only this function; the calling test carries on.
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    // Also runs for tests that wrote no file; the failed removal is simply ignored.
    void TearDown() override { std::remove(name); }

    // The log lines from newest to the marker, newest first.
    std::vector<std::string> LinesSinceMarker() {
        std::vector<std::string> lines;
        // The bound on i matters when the marker is gone, for example after a CLS or when many
        // lines have pushed it out of the log.
        for (int i = 0; i < kConsoleLines && std::strcmp(console.log[i], "marker") != 0; ++i) {
            lines.push_back(console.log[i]);
        }
        return lines;
    }
};

struct ScriptCase {
    const char* label;
    std::string bytes;
    // Number of lines at the start of the file to pass over without running them.
    int skip;
    void (*expect)(Settings&);
    std::vector<std::string> lines;  // console lines the script adds, newest first
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.label;
}

class ScriptLines : public ScriptTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptLines, RunsEachLine) {
    const ScriptCase& sc = GetParam();
    Write(sc.bytes);
    Settings expected = Snapshot();
    sc.expect(expected);
    RunScript(name, sc.skip);
    EXPECT_EQ(Snapshot(), expected);
    // The file's name depends on the process, so it is put into the expected lines here and not in
    // the table.
    EXPECT_EQ(LinesSinceMarker(), WithName(sc.lines, fileName));
}

// "VID_FOV 12" has 10 characters, so 188 spaces make a line of 198, which runs, and 189 make 199,
// which is dropped. The "\r" of a line ending does not count towards the limit. With a skip of 2,
// the line of 1000 letters and "VID_FOV 10" are passed over, which leaves 20; counting the long
// line in pieces would use up the skip inside it. An unknown command does not stop the lines after
// it.
INSTANTIATE_TEST_SUITE_P(
    Files, ScriptLines,
    ::testing::Values(
        ScriptCase{"CommentsAndEmptyLines", "// VID_FOV 10\n\n//\nVID_FOV 45\n", 0,
                   [](Settings& s) { s.fieldOfView = 45.0f; }, {kDone}},
        ScriptCase{"CrLfEndings", "VID_SIZE 1024,768\r\nVID_FULL 1\r\n", 0,
                   [](Settings& s) { s.width = 1024, s.height = 768, s.fullScreen = 1; }, {kDone}},
        ScriptCase{"LastLineWithoutNewline", "VID_VSYNC 0\nVID_FOV 30", 0,
                   [](Settings& s) { s.vsync = 0, s.fieldOfView = 30.0f; }, {kDone}},
        ScriptCase{"FailingLineDoesNotStop", "BOGUS\nVID_FOV 45\n", 0,
                   [](Settings& s) { s.fieldOfView = 45.0f; },
                   {kDone, "Unknown Command \"BOGUS\""}},
        ScriptCase{"SkippedLines", "VID_FOV 10\nVID_FOV 20\nVID_VSYNC 0\n", 2,
                   [](Settings& s) { s.vsync = 0; }, {kDone}},
        // A line longer than 198 characters is never run in pieces: the command hidden past
        // the 198th character stays a comment, and the line is dropped whole with one line.
        ScriptCase{"LongLineIsDroppedWhole",
                   "//" + std::string(196, 'x') + "HIGHSCORE 123\nVID_FOV 33\n", 0,
                   [](Settings& s) { s.fieldOfView = 33.0f; },
                   {kDone, "Script '%s': line 1 is over 198 characters: skipped"}},
        ScriptCase{"Line199IsDropped", "VID_FOV 12" + std::string(189, ' ') + "\nVID_FOV 45\n",
                   0, [](Settings& s) { s.fieldOfView = 45.0f; },
                   {kDone, "Script '%s': line 1 is over 198 characters: skipped"}},
        // A long line that is skipped counts as one line, not as its pieces.
        ScriptCase{"LongLineSkippedAsOne",
                   std::string(1000, 'y') + "\nVID_FOV 10\nVID_FOV 20\n", 2,
                   [](Settings& s) { s.fieldOfView = 20.0f; }, {kDone}},
        // A line of exactly 198 characters runs as it is.
        ScriptCase{"Line198", "VID_FOV 12" + std::string(188, ' ') + "\nDEBUG_MODE 1\n", 0,
                   [](Settings& s) { s.fieldOfView = 12.0f, s.debugPage = 1; }, {kDone}},
        ScriptCase{"Line198WithCrLf", "VID_FOV 14" + std::string(188, ' ') + "\r\n", 0,
                   [](Settings& s) { s.fieldOfView = 14.0f; }, {kDone}},
        ScriptCase{"EmptyFile", "", 0, [](Settings&) {}, {kDone}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ScriptTest, CrLfIsRemovedBeforeWholeLineCommands) {
    console.Print("to be cleared");
    // CLS is recognised only as a whole line, so a "\r" left at its end would turn it into an
    // unknown command.
    Write("CLS\r\n");
    RunScript(name, 0);
    // The completion line is printed after the script has cleared the log, so it stands alone,
    // with both earlier lines gone.
    EXPECT_EQ(console.log[0], WithName({kDone}, fileName)[0]);
    EXPECT_STREQ(console.log[1], "");
}

// A script larger than the limit (a 10 MB line) is not run at all, with one line, instead
// of tens of thousands of "Unknown Command" lines.
TEST_F(ScriptTest, OversizedScriptIsNotRun) {
    // The file is about ten times the limit of 1048576 bytes. The command at its end would change
    // the field of view if any of the script were run to the last line.
    Write(std::string(10 * 1024 * 1024, 'z') + "\nVID_FOV 77\n");
    const Settings before = Snapshot();
    RunScript(name, 0);
    EXPECT_EQ(Snapshot(), before);
    // Comparing the whole list also shows that no completion line follows the refusal.
    EXPECT_EQ(LinesSinceMarker(),
              WithName({"Script '%s' not run: it is larger than 1048576 bytes"}, fileName));
}

TEST_F(ScriptTest, MissingScriptIsSkippedSilently) {
    // Makes sure that no file of this name is left from elsewhere, since this test depends on its
    // absence.
    std::remove(name);
    const Settings before = Snapshot();
    RunScript(name, 0);
    // A null name must be passed over just as quietly as a missing file.
    RunScript(nullptr, 0);
    EXPECT_STREQ(console.log[0], "marker");
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace

namespace {

// CONTROL_STYLE: either word in any letter case; config.hbt keeps only classic, so a file
// without the line gives direct.
TEST(ControlStyleSetting, OnlyClassicIsSavedAndEitherComesBack) {
    char text[8192];
    // Formats the settings anew at each call, so each check sees the style set just before it.
    const auto saved = [&text]() {
        const int length = FormatConfig(text, sizeof text);
        EXPECT_GT(length, 0);
        // The check above does not stop the lambda, so a length of zero or less must not reach the
        // string as a size. It gives an empty text instead, and the test has already failed by
        // then.
        return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
    };
    RunCommand("control_style CLASSIC");
    EXPECT_EQ(controlSettings.style, CONTROL_CLASSIC);
    // The line breaks on both sides show that the setting stands on a line of its own. The word is
    // saved in lower case although it was typed in capitals.
    EXPECT_NE(saved().find("\r\nCONTROL_STYLE classic\r\n"), std::string::npos) << saved();
    RunCommand("CONTROL_STYLE direct");
    EXPECT_EQ(controlSettings.style, CONTROL_DIRECT);
    EXPECT_EQ(saved().find("CONTROL_STYLE"), std::string::npos) << saved();
    // SetKnownState does not touch controlSettings, and the CONTROL_STYLE usage cases expect
    // "(direct)", so the default has to be put back here.
    controlSettings = ControlSettings();
}

}  // namespace

// HELP lists every command by its usage line: each one's line starts with its own name, as the
// console's reader looks it up (no "Usage:" or other word in front).
TEST_F(CommandTest, EveryUsageLineStartsWithItsCommand) {
    // This test reads the registry itself without running a command first, so it fills the tables
    // explicitly.
    RegisterCommands();
    // Without this check an empty registry would pass, since the loops below would not look at a
    // single row.
    ASSERT_GT(commandRegistry.tableCount, 0);
    for (int t = 0; t < commandRegistry.tableCount; ++t) {
        const CommandTable& table = *commandRegistry.tables[t];
        for (int r = 0; r < table.count; ++r) {
            const CommandRow& row = table.rows[r];
            if (row.usage == nullptr) {
                continue;
            }
            // Empties the log for each row, so the line found below cannot come from the row
            // before.
            console.Clear();
            row.usage();
            // The first line a usage function prints ends up at the highest filled index, so the
            // search starts at the oldest slot and moves down. With two lines printed it stops at
            // log[1]. If nothing was printed it ends at log[0], whose empty text fails the
            // comparison.
            int first = kConsoleLines - 1;
            while (first > 0 && console.log[first][0] == '\0') {
                --first;
            }
            const std::string line = console.log[first];
            // Compares only as many characters as the name has, so whatever follows the name in
            // the usage line is left unchecked.
            EXPECT_EQ(line.compare(0, std::strlen(row.name), row.name), 0) << line;
        }
    }
}
