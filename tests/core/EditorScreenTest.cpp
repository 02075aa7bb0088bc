// SPDX-License-Identifier: GPL-3.0-or-later
// Edit mode in the whole program, in a real window with the game's own data: EDIT opens a
// shipped level that the main loop then ticks and draws as the editor, its background bake
// lights it, keys pressed on the keyboard select, move and undo, F5 starts a play-test that is
// a state of its own (the document and the live game stay as they were), Escape comes back at
// the same camera, and Escape with unsaved changes asks before leaving.
#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "core/MainLoop.h"
#include "editor/EditorScreen.h"
#include "editor/EditorSession.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "platform/System.h"
#include "screens/LiveGame.h"
#include "tests/DisplayGuard.h"
#include "tests/KeyEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the loop until the condition holds; gives up after two minutes, however fast or slow
// the machine.
template <typename Condition>
bool RunPassesUntil(Condition done) {
    const Uint64 until = SDL_GetTicks64() + 120000;
    while (!done() && SDL_GetTicks64() < until) {
        RunPass();
        SDL_Delay(1);
    }
    return done();
}

bool Said(const char* text) {
    for (const auto& line : console.log) {
        if (std::strstr(line, text) != nullptr) {
            return true;
        }
    }
    return false;
}

// A key held long enough for a game tick to see it, then let go.
void Tap(SDL_Scancode key, Uint16 mod = KMOD_NONE) {
    SDL_Event down = KeyEvent(SDL_KEYDOWN, key, mod);
    SDL_PushEvent(&down);
    const uint64_t ticks = editorScreenCounts.ticks;
    RunPassesUntil([&] { return editorScreenCounts.ticks >= ticks + 2; });
    SDL_Event up = KeyEvent(SDL_KEYUP, key, mod);
    SDL_PushEvent(&up);
    RunPassesUntil([&] { return editorScreenCounts.ticks >= ticks + 3; });
}

TEST(EditorScreen, EditsPlayTestsAndComesBack) {
    REQUIRE_DISPLAY();
    messageBoxesShown = false;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    char folder[] = "/tmp/halvek2_editorscreen_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string previousDataHome = dataHome != nullptr ? dataHome : "";
    struct Restore {
        const char* previous;
        const char* folder;
        bool hadDataHome;
        std::string dataHome;
        ~Restore() {
            if (editorSession.open != 0) {
                CloseEditor(true);
            }
            ReleaseEditorScreen();
            editorSession = EditorSession{};
            if (hadDataHome) {
                setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            } else {
                unsetenv("XDG_DATA_HOME");
            }
            if (chdir(previous) != 0) {
                std::perror("chdir");
            }
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } restore{previous, folder, dataHome != nullptr, previousDataHome};
    setenv("XDG_DATA_HOME", (std::string(folder) + "/xdg").c_str(), 1);
    ASSERT_EQ(symlink((std::string(previous) + "/data").c_str(), (std::string(folder) + "/data").c_str()), 0);
    ASSERT_EQ(chdir(folder), 0);
    ASSERT_EQ(StartUp(), 1);
    mainLoop.quitRequested = 0;
    EXPECT_TRUE(RunPassesUntil([] { return renderer.frameCount >= 3; }));

    RunCommand("EDIT 10");
    ASSERT_EQ(editorSession.open, 1);
    const uint64_t frames = editorScreenCounts.frames;
    // The editor's frames are drawn, and the bake in the background comes in meanwhile.
    ASSERT_TRUE(RunPassesUntil([] { return std::strcmp(EditorRelightState(), "baked") == 0; }));
    ASSERT_TRUE(RunPassesUntil([&] { return editorScreenCounts.frames >= frames + 3; }));

    // Keys: the selection moves one grid step up (Page Up) and Ctrl+Z takes it back.
    RunCommand("EDIT_SELECT belt");
    const std::string before = editorSession.doc.Save();
    Tap(SDL_SCANCODE_PAGEUP);
    EXPECT_EQ(editorSession.doc.undo.size(), 1u);
    EXPECT_NE(editorSession.doc.Save(), before);
    SDL_Event ctrl = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
    SDL_PushEvent(&ctrl);
    Tap(SDL_SCANCODE_Z);
    ctrl = KeyEvent(SDL_KEYUP, SDL_SCANCODE_LCTRL);
    SDL_PushEvent(&ctrl);
    ASSERT_TRUE(RunPassesUntil([&] { return editorSession.doc.Save() == before; }));
    // The grid steps through its sizes.
    const int grid = editorSession.grid;
    Tap(SDL_SCANCODE_G);
    EXPECT_NE(editorSession.grid, grid);

    // F5: a play-test from the start, its own state; the live game stays at the title.
    camera.position = Vec3{100, 300, 400};
    const Vec3 eye = camera.position;
    Tap(SDL_SCANCODE_F5);
    ASSERT_EQ(editorSession.playing, 1);
    ASSERT_NE(editorSession.play.state, nullptr);
    EXPECT_EQ(liveGame.gameState, GAME_TITLE);
    ASSERT_TRUE(RunPassesUntil([] { return editorSession.play.demo.end >= 25; }));
    EXPECT_EQ(editorSession.play.state->hasPlayer, 1);
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(editorSession.playing, 0);
    EXPECT_EQ(camera.position.x, eye.x);
    EXPECT_EQ(camera.position.y, eye.y);
    EXPECT_EQ(editorSession.doc.Save(), before);

    // Escape with unsaved changes asks first; a second Escape leaves without them.
    RunCommand("EDIT_SELECT belt");
    RunCommand("EDIT_MOVE 0 16 0");
    console.Clear();
    Tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(editorSession.open, 1);
    EXPECT_TRUE(Said("unsaved changes"));
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(RunPassesUntil([] { return editorSession.open == 0; }));
    PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    // The game's own screens again: the editor's frames stop.
    const uint64_t after = editorScreenCounts.frames;
    RunPass();
    EXPECT_EQ(editorScreenCounts.frames, after);

    ShutDown();
    renderer.Destroy();
}

}  // namespace
