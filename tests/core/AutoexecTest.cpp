// SPDX-License-Identifier: GPL-3.0-or-later
// The whole start-up with its two scripts in a real window: "config.hbt" runs before the
// window exists, "autoexec.hbt" after start-up; its QUIT ends the loop, and the configuration
// written at exit holds what the scripts changed.
#include "base/DebugSwitches.h"
#include "base/Console.h"
#include "core/MainLoop.h"
#include "platform/Renderer.h"
#include "platform/System.h"
#include "screens/LiveGame.h"
#include "tests/DisplayGuard.h"
#include "render/View.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StartUpScripts, AutoexecTakesEffectAndQuitWritesTheConfig) {
    REQUIRE_DISPLAY();
    messageBoxesShown = false;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    char folder[] = "/tmp/halvek2_scripts_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    // The game's data stays reachable from the new working directory.
    EXPECT_EQ(symlink((std::string(previous) + "/data").c_str(), (dir + "/data").c_str()), 0);
    WriteFile(dir + "/config.hbt", "// saved\r\nVID_SIZE 800,600\r\nHIGHSCORE 77\r\n");
    WriteFile(dir + "/autoexec.hbt", "VID_FOV 45\nDEBUG 1\nQUIT\n");
    ASSERT_EQ(chdir(folder), 0);

    ASSERT_EQ(StartUp(), 1);
    EXPECT_FLOAT_EQ(viewState.fieldOfView, 45.0f);
    EXPECT_EQ(debugSwitches.overlay, 1);
    EXPECT_EQ(liveGame.highScore, 77u);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(renderer.window, &width, &height);
    EXPECT_EQ(width, 800);   // config.hbt ran before the window was made
    EXPECT_EQ(height, 600);

    RunLoop();  // returns once QUIT's event is taken
    ShutDown();
    const std::string config = ReadFile("config.hbt");
    renderer.Destroy();
    ASSERT_EQ(chdir(previous), 0);

    EXPECT_NE(config.find("VID_SIZE 800,600\r\n"), std::string::npos) << config;
    // The overlay autoexec.hbt turned on is for this run only.
    EXPECT_EQ(config.find("DEBUG"), std::string::npos) << config;
    EXPECT_NE(config.find("HIGHSCORE 77\r\n"), std::string::npos) << config;
    for (const char* name : {"/config.hbt", "/autoexec.hbt", "/data"}) {
        std::remove((dir + name).c_str());
    }
    rmdir(folder);
}

}  // namespace
