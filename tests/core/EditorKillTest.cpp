// SPDX-License-Identifier: GPL-3.0-or-later
// The level editor in the real program killed without warning: the level saved before stays
// as it was saved, and the changes made after it come back from the autosave the editor wrote
// beside it (every 30 seconds of editing), offered at the next open of the level.
#include "tests/core/GameProcess.h"

#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "editor/EditorCommands.h"
#include "editor/EditorSession.h"
#include "game/CustomLevels.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

using namespace gameprocess;

constexpr double kAutosaveBound = 150.0;  // seconds: the first autosave comes after 30

TEST(EditorKill, AKilledEditorLosesNoMoreThanItsLastAutosave) {
    GameFolder folder;
    ASSERT_FALSE(folder.root.empty());
    const fs::path dataHome = folder.root / "xdg";
    const char* had = std::getenv("XDG_DATA_HOME");
    const std::string previous = had != nullptr ? had : "";
    struct Restore {
        bool had;
        std::string previous;
        ~Restore() {
            if (editorSession.open != 0) {
                CloseEditor(true);
            }
            editorSession = EditorSession{};
            if (had) {
                setenv("XDG_DATA_HOME", previous.c_str(), 1);
            } else {
                unsetenv("XDG_DATA_HOME");
            }
        }
    } restore{had != nullptr, previous};
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);  // the game inherits it
    // Few frames: the test waits half a minute of ticks and need not load the machine meanwhile.
    WriteWhole(folder.root / "config.hbt", "VID_SIZE 640,480\r\nVID_MAXFPS 10\r\n");
    WriteWhole(folder.root / "autoexec.hbt",
               "EDIT killed\r\nEDIT_BOX_ADD 0 0 0 64 16 64\r\nEDIT_ENTITY player 8 16 8 0\r\nEDIT_SAVE\r\n"
               "EDIT_SELECT box\r\nEDIT_MOVE 0 32 0\r\n");
    PrivateDisplay display;
    ASSERT_TRUE(display.Start("640x480x24"));
    GameProcess game;
    ASSERT_TRUE(game.Start(folder.root, display.name));
    const fs::path levelFolder = dataHome / "halvek2" / "levels" / "killed";
    const Clock::time_point start = Clock::now();
    while (!fs::exists(levelFolder / "level.json.autosave") && game.Running() && SecondsSince(start) < kAutosaveBound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(fs::exists(levelFolder / "level.json.autosave")) << ReadWhole(game.errorFile);
    kill(game.pid, SIGKILL);
    ASSERT_TRUE(game.WaitForEnd(30.0));

    // The saved level is the one saved; the autosave holds the move made after it.
    commandRegistry.Add(&editorCommands);
    ASSERT_TRUE(CustomLevelHasAutosave("killed"));
    RunCommand("EDIT killed");
    ASSERT_EQ(editorSession.open, 1);
    EXPECT_EQ(editorSession.doc.Objects()[0]["min"], LevelJson::parse("[0, 0, 0]"));
    RunCommand("EDIT_RECOVER killed");
    EXPECT_EQ(editorSession.doc.Objects()[0]["min"], LevelJson::parse("[0, 32, 0]"));
    EXPECT_TRUE(editorSession.doc.Unsaved());
}

}  // namespace
