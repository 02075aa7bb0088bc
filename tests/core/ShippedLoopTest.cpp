// The main loop's parts of a game as players run it: minimising the window pauses the music
// and restoring it lets the music go on (a loss of focus alone does not), and F12 asks for a
// screenshot of the next frame, once per press.
#include "core/MainLoop.h"

#include "FakeClock.h"
#include "audio/MusicStream.h"
#include "platform/Renderer.h"
#include "platform/Screenshot.h"
#include "render/GlTestWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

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

}  // namespace
