// SPDX-License-Identifier: GPL-3.0-or-later
// The game against a real leaderboard: the board program (halvek2-board) started on a loopback
// port inside the test's own folder, the whole game in a real window. The board's address and
// the player's name are set by their commands (refused ones named, the settings kept) and
// saved in config.hbt; the level's time-attack record is submitted and the board's verdict
// comes back; the board's top ten for the level lists it; Race fetches the board's best and
// races it as the ghost; with the board gone a request ends in one console line while the
// frames go on.
#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "core/ConfigWriter.h"
#include "core/MainLoop.h"
#include "game/Demo.h"
#include "game/TimeAttack.h"
#include "platform/Renderer.h"
#include "platform/Screenshot.h"
#include "platform/System.h"
#include "resources/PackageSystem.h"
#include "screens/LiveGame.h"
#include "screens/Menus.h"
#include "screens/OnlineBoard.h"
#include "screens/TimeAttackPlay.h"
#include "tests/DisplayGuard.h"
#include "tests/KeyEvents.h"
#include "tests/server/BoardProcess.h"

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

template <typename Condition>
bool RunPassesUntil(Condition done) {
    for (int i = 0; i < 20000 && !done(); ++i) {
        if (RunPass()) {
            SDL_Delay(1);
        }
    }
    return done();
}

// The newest console line that begins with text, or "".
std::string ConsoleLine(const char* begins) {
    for (const char* line : console.log) {
        if (std::strncmp(line, begins, std::strlen(begins)) == 0) {
            return line;
        }
    }
    return "";
}

// The newest log lines joined, oldest first: a line longer than the console's width is
// wrapped onto several.
std::string Newest(int lines) {
    std::string text;
    for (int i = lines - 1; i >= 0; --i) {
        text += console.log[i];
    }
    return text;
}

// Whether text holds the line (ended by CR or LF).
bool HasLine(const std::string& text, const std::string& line) {
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        const bool starts = at == 0 || text[at - 1] == '\n';
        const size_t end = at + line.size();
        if (starts && end < text.size() && (text[end] == '\r' || text[end] == '\n')) {
            return true;
        }
    }
    return false;
}

// With HALVEK_ONLINE_SHOTS set to a folder, the next frame saved there as name.png (the
// pictures of docs/screenshots).
void Shot(const char* name) {
    const char* shots = std::getenv("HALVEK_ONLINE_SHOTS");
    if (shots == nullptr) {
        return;
    }
    const std::string before = screenshot.lastFile;
    RunCommand("SCREENSHOT");
    ASSERT_TRUE(RunPassesUntil([&] { return before != screenshot.lastFile; }));
    const std::string made = screenshot.lastFile;
    fs::copy_file(made, fs::path(shots) / (std::string(name) + ".png"), fs::copy_options::overwrite_existing);
}

bool MenuHas(uint8_t page, const std::string& label, const std::string& value) {
    MenuList list;
    MenuItems(page, &list);
    for (int i = 0; i < list.count; ++i) {
        if (label == list.items[i].label && (value.empty() || value == list.items[i].value)) {
            return true;
        }
    }
    return false;
}

TEST(OnlineBoardInTheGame, SubmitsARecordAndRacesTheBoardsBest) {
    REQUIRE_DISPLAY();
    messageBoxesShown = false;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    board_test::Scratch scratch;
    ASSERT_FALSE(scratch.path.empty());
    struct Restore {
        const char* previous;
        ~Restore() {
            ResetOnlineBoard();
            onlineBoard.address.clear();
            onlineBoard.player.clear();
            CloseMenus();
            StopTimeAttack(timeAttack, liveGame, false);
            if (chdir(previous) != 0) {
                std::perror("chdir");
            }
        }
    } restore{previous};

    // The board, from the build folder, keeping its database in the test's folder.
    board_test::BoardProcess board;
    fs::create_directories(scratch / "board");
    ASSERT_TRUE(board.Start({"--levels", "data", "--data", scratch / "board", "--listen", "127.0.0.1:0", "--rate", "0",
                             "--submit-rate", "0"},
                            scratch / "board.log"))
        << board.Output();
    const std::string address = "http://127.0.0.1:" + std::to_string(board.port);

    // The game in the same folder, with a record of level 1 made from the proof's keys.
    const std::string game = scratch / "game";
    fs::create_directories(game + "/demos/records");
    ASSERT_EQ(symlink((std::string(previous) + "/data").c_str(), (game + "/data").c_str()), 0);
    ASSERT_EQ(chdir(game.c_str()), 0);
    ASSERT_EQ(StartUp(), 1);
    mainLoop.quitRequested = 0;
    EXPECT_TRUE(RunPassesUntil([] { return renderer.frameCount >= 3; }));
    Demo proof;
    DemoError error;
    ASSERT_TRUE(LoadDemo((std::string(HALVEK_SOURCE_DIR) + "/content/levels/01.hdm").c_str(), &proof, &error, 0));
    Demo record;
    ASSERT_TRUE(PlayKeysAsTimeAttack(&packageSystem, proof, &record));
    ASSERT_TRUE(SaveDemo("demos/records/01.hdm", record));

    // Nothing is sent while no address is set.
    EXPECT_TRUE(onlineBoard.address.empty());
    RunCommand("BOARD_TOP 1");
    EXPECT_EQ(ConsoleLine("Board: no board address"),
              "Board: no board address set (Settings > Online or BOARD_ADDRESS http://host:port)");
    EXPECT_EQ(onlineBoard.topState, TOP_NONE);

    // The settings: refused ones leave what was set.
    RunCommand(("BOARD_ADDRESS " + address).c_str());
    RunCommand("BOARD_PLAYER tester");
    const struct {
        const char* command;
        const char* line;
    } refusals[] = {
        {"BOARD_ADDRESS https://127.0.0.1:1", "Board: \"https://127.0.0.1:1\" is not a board address: the address must begin with http://"},
        {"BOARD_ADDRESS http://127.0.0.1", "Board: \"http://127.0.0.1\" is not a board address: the address needs a port: http://host:port"},
        {"BOARD_PLAYER a/b", "Board: \"a/b\" cannot be a player name: a player name has only letters, digits, '-', '_' and '.'"},
        {"BOARD_PLAYER 123456789012345678901234567890123", "Board: \"123456789012345678901234567890123\" cannot be a player name: a player name is 1 to 32 characters"},
        {"BOARD_RACE 11", "Board: \"11\" is not a rank of 1 to 10"},
        {"BOARD_SUBMIT 2", "Board: level 2 has no time-attack record to submit"},
    };
    for (const auto& r : refusals) {
        RunCommand(r.command);
        EXPECT_NE(Newest(3).find(r.line), std::string::npos) << r.command << ": " << Newest(3);
    }
    EXPECT_EQ(onlineBoard.address, address);
    EXPECT_EQ(onlineBoard.player, "tester");
    EXPECT_TRUE(MenuHas(MENU_ONLINE, "Address", address));
    EXPECT_TRUE(MenuHas(MENU_ONLINE, "Player name", "tester"));
    // Picking the address on the page opens the console with its command begun; Enter there
    // sets it, and the page stays as it was.
    OpenMenu(MENU_ONLINE);
    ASSERT_EQ(menus.highlight, 0);
    ApplyMenuInput(MENU_IN_SELECT);
    EXPECT_EQ(console.open, 1);
    EXPECT_EQ(std::string(console.inputLine), "BOARD_ADDRESS " + address);
    std::snprintf(console.inputLine, sizeof console.inputLine, "BOARD_ADDRESS http://127.0.0.1:9");
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunPassesUntil([] { return onlineBoard.address == "http://127.0.0.1:9"; }));
    PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
    const uint32_t after = onlineBoard.ticks + 5;
    EXPECT_TRUE(RunPassesUntil([&] { return onlineBoard.ticks >= after; }));
    EXPECT_EQ(console.inputLine[0], '\0');  // not begun again by the same Enter
    EXPECT_EQ(menus.page, MENU_ONLINE);
    console.open = 0;
    RunCommand(("BOARD_ADDRESS " + address).c_str());
    Shot("online-settings");
    CloseMenus();
    SaveConfiguration();
    const std::string config = board_test::ReadText("config.hbt");
    EXPECT_TRUE(HasLine(config, "BOARD_ADDRESS " + address)) << config;
    EXPECT_TRUE(HasLine(config, "BOARD_PLAYER tester")) << config;

    // The record submitted from a time-attack run of the level; the board's verdict comes back.
    RunCommand("TIME_ATTACK 1");
    ASSERT_EQ(timeAttack.phase, ATTACK_RACING);
    ASSERT_EQ(timeAttack.record.present, 1);
    const uint32_t recordTicks = timeAttack.record.ticks;
    RunCommand("BOARD_SUBMIT 1");
    EXPECT_EQ(onlineBoard.submitState, SUBMIT_SENDING);
    ASSERT_TRUE(RunPassesUntil([] {
        return onlineBoard.submitState != SUBMIT_SENDING && onlineBoard.submitState != SUBMIT_QUEUED;
    }));
    ASSERT_EQ(onlineBoard.submitState, SUBMIT_VERIFIED) << onlineBoard.submitText;
    EXPECT_EQ(onlineBoard.submitText, "Board: verified " + FormatRunTime(recordTicks));
    EXPECT_NE(Newest(3).find("Board: run " + std::to_string(onlineBoard.runId) + " verified: " +
                             FormatRunTime(recordTicks) + " (" + std::to_string(recordTicks) + " ticks)"),
              std::string::npos)
        << Newest(3);

    // The level's board page lists it.
    RunCommand("BOARD_TOP 1");
    ASSERT_TRUE(RunPassesUntil([] { return onlineBoard.topState != TOP_FETCHING; }));
    ASSERT_EQ(onlineBoard.topState, TOP_READY) << onlineBoard.topText;
    ASSERT_EQ(onlineBoard.top.size(), 1u);
    EXPECT_EQ(onlineBoard.top[0].player, "tester");
    EXPECT_EQ(onlineBoard.top[0].ticks, recordTicks);
    EXPECT_EQ(onlineBoard.top[0].id, onlineBoard.runId);
    OpenMenu(MENU_BOARD);
    EXPECT_TRUE(MenuHas(MENU_BOARD, "1. tester", FormatRunTime(recordTicks) + "  Race"));
    Shot("online-board");
    // The time attack list has a row for the board while a board is set; its page's Back
    // leads back to the list.
    OpenMenu(MENU_TIME_ATTACK);
    MenuList list;
    MenuItems(MENU_TIME_ATTACK, &list);
    int boardRow = -1;
    for (int i = 0; i < list.count; ++i) {
        if (std::string(list.items[i].label) == "Board top 10") {
            boardRow = i;
        }
    }
    ASSERT_GE(boardRow, 0);
    menus.highlight = boardRow;
    ApplyMenuInput(MENU_IN_SELECT);
    EXPECT_EQ(menus.page, MENU_BOARD);
    ApplyMenuInput(MENU_IN_BACK);
    EXPECT_EQ(menus.page, MENU_TIME_ATTACK);
    ASSERT_TRUE(RunPassesUntil([] { return onlineBoard.topState != TOP_FETCHING; }));
    CloseMenus();
    if (std::getenv("HALVEK_ONLINE_SHOTS") != nullptr) {
        // The finish screen as a new record leaves it, with the board's verdict under it.
        timeAttack.phase = ATTACK_FINISHED;
        timeAttack.newRecord = 1;
        timeAttack.finishCompared = 0;
        timeAttack.timer.finishTick = recordTicks;
        Shot("online-verdict");
    }

    // Race: the board's best fetched and raced as the ghost.
    StopTimeAttack(timeAttack, liveGame, false);
    RunCommand("BOARD_RACE 1");
    ASSERT_TRUE(RunPassesUntil([] { return onlineBoard.racing == 0; }));
    EXPECT_TRUE(onlineBoard.raceText.empty()) << onlineBoard.raceText;
    ASSERT_EQ(timeAttack.phase, ATTACK_RACING);
    EXPECT_EQ(liveGame.levelNumber, 1u);
    EXPECT_EQ(timeAttack.ghost.present, 1);
    EXPECT_STREQ(timeAttack.ghost.name, "board tester");
    EXPECT_EQ(timeAttack.ghost.ticks, recordTicks);
    ASSERT_TRUE(RunPassesUntil([] { return timeAttack.ghost.timer.ticks >= 20; }));
    ASSERT_NE(GhostHero(timeAttack), nullptr);

    // The board gone: the request ends in one line, and the frames went on meanwhile.
    EXPECT_EQ(board.Stop(), 0);
    const uint32_t raceBefore = timeAttack.ghost.timer.ticks;
    const uint32_t ticksBefore = onlineBoard.ticks;
    RunCommand("BOARD_TOP 1");
    ASSERT_TRUE(RunPassesUntil([] { return onlineBoard.topState != TOP_FETCHING; }));
    EXPECT_EQ(onlineBoard.topState, TOP_FAILED);
    EXPECT_NE(Newest(3).find("Board: the top of level 1 cannot be read: cannot connect to it"), std::string::npos)
        << Newest(3);
    EXPECT_GT(onlineBoard.ticks, ticksBefore);
    EXPECT_GE(timeAttack.ghost.timer.ticks, raceBefore);  // the race went on

    ShutDown();
    renderer.Destroy();
}

}  // namespace
