// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration written at exit, run as a script at the next start, restores the settings
// it saved: full screen, vsync, size, quality, camera, debug switches and the high score.
#include "base/DebugSwitches.h"
#include "core/Commands.h"
#include "base/Console.h"
#include "core/MainLoop.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "screens/LiveGame.h"
#include "core/ConfigSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

// One file per test process: ctest runs the cases in parallel in the same folder.
std::string ScriptName() {
    return "config_roundtrip_" + std::to_string(getpid()) + ".hbt";
}

// What a fresh program holds before its configuration runs.
void FreshStart() {
    renderer.video = VideoSettings{};
    renderer.video.width = kStartWidth;
    renderer.video.height = kStartHeight;
    renderer.screenEffect = 0;
    debugSwitches.overlay = 0;
    debugSwitches.page = 0;
    liveGame.highScore = 0;
    camera.position = Vec3{};
    camera.rotation = Vec3{};
}

void ExpectSame(const ConfigSettings& a, const ConfigSettings& b) {
    EXPECT_EQ(a.fullScreen, b.fullScreen);
    EXPECT_EQ(a.vsync, b.vsync);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.screenEffect, b.screenEffect);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(a.cameraPosition[i], b.cameraPosition[i]) << "position " << i;
        EXPECT_FLOAT_EQ(a.cameraRotation[i], b.cameraRotation[i]) << "rotation " << i;
    }
    EXPECT_EQ(a.debugOverlay, b.debugOverlay);
    EXPECT_EQ(a.debugPage, b.debugPage);
    EXPECT_EQ(a.highScore, b.highScore);
}

struct RoundTripCase {
    const char* label;
    ConfigSettings saved;
    ConfigSettings restored;  // what the next start holds after running the script
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.label;
}

ConfigSettings Make(int full, int vsync, int width, int height, int effect, int debug, int page,
                    uint32_t high, Vec3 position = {}, Vec3 rotation = {}) {
    ConfigSettings s;
    s.cameraPosition[0] = position.x;
    s.cameraPosition[1] = position.y;
    s.cameraPosition[2] = position.z;
    s.cameraRotation[0] = rotation.x;
    s.cameraRotation[1] = rotation.y;
    s.cameraRotation[2] = rotation.z;
    s.fullScreen = full;
    s.vsync = vsync;
    s.width = width;
    s.height = height;
    s.screenEffect = effect;
    s.debugOverlay = debug;
    s.debugPage = page;
    s.highScore = high;
    return s;
}

class ConfigRoundTrip : public ::testing::TestWithParam<RoundTripCase> {
protected:
    void TearDown() override { std::remove(ScriptName().c_str()); }
};

TEST_P(ConfigRoundTrip, RunningTheWrittenScriptRestoresTheSettings) {
    ApplyConfigSettings(GetParam().saved);
    ConfigSettings written;
    GatherConfigSettings(&written);
    const std::string script = ScriptName();
    ASSERT_EQ(WriteConfigFile(script.c_str(), written), 1);

    FreshStart();
    console.Clear();
    RunScript(script.c_str(), 0);
    ConfigSettings restored;
    GatherConfigSettings(&restored);
    ExpectSame(restored, GetParam().restored);
    // Every line is a command the processor accepts: no usage or unknown-command lines.
    EXPECT_EQ(std::string(console.log[0]),
              "Script '" + script + "' completed successfully");
    EXPECT_STREQ(console.log[1], "");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ConfigRoundTrip,
    ::testing::Values(
        RoundTripCase{"Defaults", Make(0, 0, 640, 480, 0, 0, 0, 0), Make(0, 0, 640, 480, 0, 0, 0, 0)},
        RoundTripCase{"Everything",
                      Make(1, 1, 1024, 768, 2, 1, 3, 4321, {1.5f, -20.25f, 300.0f},
                           {12.5f, 270.0f, -3.75f}),
                      // The debug switches are not saved: the next start has them off.
                      Make(1, 1, 1024, 768, 2, 0, 0, 4321, {1.5f, -20.25f, 300.0f},
                           {12.5f, 270.0f, -3.75f})},
        // The camera is saved with two decimals.
        RoundTripCase{"CameraRounded",
                      Make(0, 0, 640, 480, 0, 0, 0, 0, {0.126f, -7.001f, 2.0f}, {-0.004f, 0, 0}),
                      Make(0, 0, 640, 480, 0, 0, 0, 0, {0.13f, -7.0f, 2.0f}, {0, 0, 0})},
        // The desktop full screen the player chose comes back as such.
        RoundTripCase{"DesktopFullScreen", Make(2, 0, 1280, 720, 0, 0, 0, 0),
                      Make(2, 0, 1280, 720, 0, 0, 0, 0)},
        RoundTripCase{"OddValues", Make(0, 1, 1600, 1200, 1, 2, 0, 99999),
                      Make(0, 1, 1600, 1200, 1, 0, 0, 99999)},
        // Nor is the page.
        RoundTripCase{"PageWithoutOverlay", Make(0, 0, 800, 600, 0, 0, 4, 0),
                      Make(0, 0, 800, 600, 0, 0, 0, 0)}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
