// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program with the game's own data in a real window: start-up shows the title, a
// press of Space (taken once the title has run for a second) reaches level 1 and its frame
// shows the level, and SIGTERM ends the loop the normal way with the configuration written.
#include "base/Console.h"
#include "core/MainLoop.h"
#include "platform/Renderer.h"
#include "platform/System.h"
#include "screens/LiveGame.h"
#include "tests/KeyEvents.h"
#include "world/Location.h"
#include "tests/DisplayGuard.h"

#include <GL/gl.h>
#include <SDL.h>
#include "screens/Menus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int framesRendered = 0;  // frames the test's passes have rendered

// One pass of the loop; a pass that ran game ticks rendered one frame. (The renderer's own
// frame count is the statistics' and starts again every 100 ms.)
void Pass() {
    mainLoop.ticksThisPass = 0;
    if (RunPass() != 0) {
        SDL_Delay(1);
    } else if (mainLoop.ticksThisPass > 0) {
        ++framesRendered;
    }
}

// Passes of the loop until the condition holds or a minute has gone by: a busy machine may
// render only a few frames a second with the software renderer.
template <typename Condition>
bool RunPassesUntil(Condition done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < end) {
        Pass();
    }
    return done();
}

// One more frame as the loop renders it, read back before it would be shown: the share of
// its pixels brighter than the near-black clear colour.
double LitShare() {
    renderer.Clear();
    renderer.renderCallback();
    glFinish();
    const int w = renderer.video.width;
    const int h = renderer.video.height;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    size_t lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 3) {
        if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 60) {
            ++lit;
        }
    }
    return static_cast<double>(lit) / (static_cast<double>(w) * h);
}

TEST(PlayStart, SpaceReachesLevelOneWhichIsDrawnAndSigtermSavesTheConfig) {
    REQUIRE_DISPLAY();
    messageBoxesShown = false;
    // As the program starts: the console closed (an open one would take the Space key).
    console.open = 0;
    console.slideOffset = kConsoleHidden;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    char folder[] = "/tmp/halvek2_play_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    ASSERT_EQ(symlink((std::string(previous) + "/data").c_str(), (dir + "/data").c_str()), 0);
    ASSERT_EQ(chdir(folder), 0);

    ASSERT_EQ(StartUp(), 1);
    mainLoop.quitRequested = 0;
    EXPECT_TRUE(RunPassesUntil([] { return framesRendered >= 5; }));
    EXPECT_EQ(liveGame.gameState, GAME_TITLE);

    // Space opens the main menu; its first item in a new folder is a new game.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    EXPECT_TRUE(RunPassesUntil([] { return MenuOpen(); }));
    PushKey(SDL_KEYUP, SDL_SCANCODE_SPACE);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    EXPECT_TRUE(RunPassesUntil([] { return liveGame.gameState == GAME_PLAY; }));
    PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
    EXPECT_EQ(liveGame.levelNumber, 1u);
    EXPECT_GT(levelLocation.objectCount, 0);
    const int frames = framesRendered;
    EXPECT_TRUE(RunPassesUntil([frames] { return framesRendered >= frames + 3; }));
    EXPECT_GT(LitShare(), 0.5);  // the level fills the picture

    std::raise(SIGTERM);
    RunLoop();
    ShutDown();
    const std::string config = ReadFile("config.hbt");
    renderer.Destroy();
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(mainLoop.quitRequested, 1u);
    EXPECT_EQ(config.rfind("//****", 0), 0u) << config;
    EXPECT_EQ(config.find("CAMERA_POS 0.00,0.00,0.00"), std::string::npos) << config;
    for (const char* name : {"/config.hbt", "/data", "/progress.txt"}) {
        std::remove((dir + name).c_str());
    }
    rmdir(folder);
}

}  // namespace
