// SPDX-License-Identifier: GPL-3.0-or-later
// The main loop's parts of a game as players run it: minimising the window pauses the music
// and restoring it lets the music go on (a loss of focus alone does not), and F12 and the
// SCREENSHOT command each save the next frame as the next picture, of the window's size.
#include "core/MainLoop.h"

#include "tests/FakeClock.h"
#include "core/Commands.h"
#include "audio/MusicStream.h"
#include "platform/Renderer.h"
#include "platform/Screenshot.h"
#include "render/GlTestWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include "tests/PngFile.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

SDL_Event WindowEvent(Uint8 kind) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.windowID = renderer.windowId;
    return event;
}

TEST(ShippedLoop, MinimisingPausesTheMusicAndRestoringResumesIt) {
    REQUIRE_WINDOW(320, 240);
    FakeClockScope scope;
    timer.Init(TIMER_TICK_COUNT);
    timer.SetInterval(kGameTickSlot, kGameTickMs);
    const RenderCallback previous = renderer.renderCallback;
    renderer.renderCallback = nullptr;
    struct Step {
        Uint8 event;
        uint8_t minimised;
    };
    const Step steps[] = {
        {SDL_WINDOWEVENT_MINIMIZED, 1}, {SDL_WINDOWEVENT_FOCUS_LOST, 1},
        {SDL_WINDOWEVENT_RESTORED, 0},  {SDL_WINDOWEVENT_FOCUS_LOST, 0},
        {SDL_WINDOWEVENT_MINIMIZED, 1}, {SDL_WINDOWEVENT_MAXIMIZED, 0},
    };
    for (const Step& step : steps) {
        WindowProc(WindowEvent(step.event));
        EXPECT_EQ(renderer.video.minimised, step.minimised) << int(step.event);
        // The pass does its frame work only when no event is pending.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        scope.clock.Advance(20);
        RunPass();
        EXPECT_EQ(musicStream.paused, step.minimised) << int(step.event);
    }
    musicStream = MusicStream();
    renderer.video.minimised = 0;
    renderer.renderCallback = previous;
}

void DrawGrey() {
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

TEST(ShippedLoop, F12AndTheCommandEachSaveTheNextFrame) {
    REQUIRE_WINDOW(400, 300);
    FakeClockScope scope;
    timer.Init(TIMER_TICK_COUNT);
    timer.SetInterval(kGameTickSlot, kGameTickMs);
    char name[] = "/tmp/halvek2_f12_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string folder = std::string(name) + "/screenshots/";
    screenshot.SetFolder(folder.c_str());
    // The frame function, the screenshot folder and the scratch folder as they were, however
    // the test ends.
    struct Restore {
        RenderCallback previous = renderer.renderCallback;
        std::string scratch;
        ~Restore() {
            renderer.renderCallback = previous;
            screenshot.SetFolder("screenshots/");
            std::error_code ignored;
            std::filesystem::remove_all(scratch, ignored);
        }
    } restore{renderer.renderCallback, name};
    renderer.renderCallback = DrawGrey;
    // One tick's time, then passes until a frame is drawn: a pass that takes an event (the
    // shared display may send one at any moment) draws nothing, so a busy machine needs more.
    auto frame = [&scope]() {
        scope.clock.Advance(20);
        const uint32_t before = renderer.frameCount;
        for (int i = 0; i < 1000 && renderer.frameCount == before; ++i) {
            SDL_PumpEvents();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            RunPass();
        }
        EXPECT_NE(renderer.frameCount, before) << "no frame was drawn";
    };

    inputState.keys[0x7B] = 1;  // F12
    frame();
    EXPECT_EQ(inputState.keys[0x7B], 0);
    frame();  // held or not, one press is one picture
    RunCommand("SCREENSHOT");
    frame();

    for (const char* file : {"halvek2-0001.png", "halvek2-0002.png"}) {
        int width = 0;
        int height = 0;
        ASSERT_TRUE(PngSize(folder + file, &width, &height)) << file;
        EXPECT_EQ(width, 400) << file;
        EXPECT_EQ(height, 300) << file;
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "halvek2-0003.png"));
}

}  // namespace
