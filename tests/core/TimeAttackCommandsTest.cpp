// SPDX-License-Identifier: GPL-3.0-or-later
// Time attack in the whole program, in a real window with the game's own data: TIME_ATTACK
// starts a run of the level that the timer follows, R pressed on the keyboard starts it again
// at once, GHOST <name> races a demo of the demo folder beside the live game, GHOST 0 is saved
// in config.hbt, TIME_ATTACK_BACK goes back to the title with the high score as it was; bad
// levels, names and files are refused with one console line each.
#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "core/ConfigWriter.h"
#include "core/MainLoop.h"
#include "game/Demo.h"
#include "platform/Renderer.h"
#include "platform/System.h"
#include "screens/LiveGame.h"
#include "screens/TimeAttackPlay.h"
#include "tests/DisplayGuard.h"
#include "tests/KeyEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

template <typename Condition>
bool RunPassesUntil(Condition done) {
    for (int i = 0; i < 10000 && !done(); ++i) {
        if (RunPass()) {
            SDL_Delay(1);
        }
    }
    return done();
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TimeAttackInTheGame, RunsRetriesGhostsAndRefusals) {
    REQUIRE_DISPLAY();
    messageBoxesShown = false;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    char folder[] = "/tmp/halvek2_timeattack_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    struct Restore {
        const char* previous;
        const char* folder;
        ~Restore() {
            StopTimeAttack(timeAttack, liveGame, false);
            timeAttack.ghostShown = 1;
            if (chdir(previous) != 0) {
                std::perror("chdir");
            }
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } restore{previous, folder};
    ASSERT_EQ(symlink((std::string(previous) + "/data").c_str(), (std::string(folder) + "/data").c_str()), 0);
    ASSERT_EQ(chdir(folder), 0);
    ASSERT_EQ(StartUp(), 1);
    mainLoop.quitRequested = 0;
    EXPECT_TRUE(RunPassesUntil([] { return renderer.frameCount >= 3; }));
    liveGame.highScore = 4321;

    RunCommand("TIME_ATTACK 2");
    ASSERT_EQ(timeAttack.phase, ATTACK_RACING);
    EXPECT_EQ(liveGame.gameState, GAME_PLAY);
    EXPECT_EQ(liveGame.levelNumber, 2u);
    EXPECT_EQ(timeAttack.recordsFolder, "demos/records/");
    EXPECT_TRUE(fs::is_directory("demos/records"));
    ASSERT_TRUE(RunPassesUntil([] { return timeAttack.timer.ticks >= 30; }));

    // R on the keyboard: the run from the start again.
    const uint32_t startsBefore = liveGame.levelStarts;
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_R);
    ASSERT_TRUE(RunPassesUntil([&] { return liveGame.levelStarts != startsBefore; }));
    PushKey(SDL_KEYUP, SDL_SCANCODE_R);
    EXPECT_EQ(timeAttack.phase, ATTACK_RACING);
    EXPECT_LT(timeAttack.timer.ticks, 30u);

    // A demo of the demo folder raced as a ghost: the shipped proof of level 3.
    fs::create_directories("demos");
    fs::copy_file(std::string(HALVEK_SOURCE_DIR) + "/content/levels/03.hdm", "demos/friend.hdm");
    RunCommand("GHOST friend");
    ASSERT_EQ(timeAttack.phase, ATTACK_RACING);
    EXPECT_EQ(liveGame.levelNumber, 3u);
    EXPECT_EQ(timeAttack.ghost.present, 1);
    EXPECT_STREQ(timeAttack.ghost.name, "friend");
    ASSERT_TRUE(RunPassesUntil([] { return timeAttack.ghost.timer.ticks >= 20; }));
    ASSERT_NE(GhostHero(timeAttack), nullptr);

    // Back to the title: the high score as it was before the runs.
    RunCommand("TIME_ATTACK_BACK");
    EXPECT_EQ(timeAttack.phase, ATTACK_OFF);
    ASSERT_TRUE(RunPassesUntil([] { return liveGame.gameState == GAME_TITLE; }));
    EXPECT_EQ(liveGame.highScore, 4321u);

    // The ghost setting is saved when off.
    RunCommand("GHOST 0");
    EXPECT_EQ(timeAttack.ghostShown, 0);
    SaveConfiguration();
    EXPECT_NE(ReadText("config.hbt").find("GHOST 0"), std::string::npos);

    std::ofstream("demos/bad.hdm") << "HALVEK2 DEMO 1\nlevel 1\nlives three\n";
    struct Case {
        const char* command;
        const char* line;
    } cases[] = {
        {"TIME_ATTACK 0", "Time attack: \"0\" is not a level number"},
        {"TIME_ATTACK two", "Time attack: \"two\" is not a level number"},
        {"TIME_ATTACK 99999", "Time attack: \"99999\" is not a level number"},
        {"TIME_ATTACK_RETRY", "Time attack: no run to retry"},
        {"TIME_ATTACK_BACK", "Time attack: no run to leave"},
        {"GHOST ../friend", "Ghost: demo names are plain file names: letters, digits, '_', '-' and '.'"},
        {"GHOST none", "Ghost none: demos/none.hdm is missing"},
        {"GHOST bad", "Ghost bad: line 3: lives \"three\" is not a number from 1 to 999"},
    };
    for (const Case& c : cases) {
        RunCommand(c.command);
        EXPECT_STREQ(console.log[0], c.line) << c.command;
        EXPECT_EQ(timeAttack.phase, ATTACK_OFF) << c.command;
    }

    ShutDown();
    renderer.Destroy();
}

}  // namespace
