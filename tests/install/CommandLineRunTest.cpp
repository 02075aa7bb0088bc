// SPDX-License-Identifier: GPL-3.0-or-later
// The game program's command line and where a run from a writable folder keeps its files:
// --help and --version answer and exit 0, a bad command line prints the usage and exits 2,
// "+" commands run in their order after autoexec.hbt (a +QUIT ends the game the normal way),
// and a game started in a folder it can write keeps config.hbt there and nothing in the
// user's folders.
#include "tests/install/ProgramRun.h"
#include "tests/tools/ToolRun.h"
#include "tests/DisplayGuard.h"

#include <algorithm>
#include <ostream>

namespace {

struct AnswerCase {
    const char* label;
    const char* arguments;
    int status;
    const char* printed;  // must appear in what it printed
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.label; }

class CommandLineAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(CommandLineAnswer, PrintsAndExitsWithoutAWindow) {
    const AnswerCase& c = GetParam();
    // No display: answering must not need one.
    const ToolRun run = RunTool("env -u DISPLAY " + kGame + " " + c.arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.printed), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineAnswer,
    ::testing::Values(
        AnswerCase{"Help", "--help", 0, "Usage: halvek2 [--help] [--version] [+COMMAND"},
        AnswerCase{"ShortHelp", "-h", 0, "+COMMAND ...   run a console command"},
        AnswerCase{"Version", "--version", 0, "halvek2 " HALVEK_VERSION "\n"},
        AnswerCase{"UnknownOption", "--fullscreen", 2, "unknown option '--fullscreen'"},
        AnswerCase{"UnknownWord", "levels/01.hlc", 2, "Usage: halvek2"},
        AnswerCase{"PlusAlone", "+ QUIT", 2, "'+' must be followed by a command"},
        AnswerCase{"OptionBeforeBad", "--bogus --help", 2, "unknown option '--bogus'"}),
    [](const auto& info) { return std::string(info.param.label); });

// A folder of the player's own: the game's data linked in, as dist/ has it.
struct GameFolder {
    Scratch scratch;
    std::string folder = scratch / "game";
    std::string home = scratch / "home";
    GameFolder() {
        fs::create_directories(folder);
        fs::create_directories(home);
        fs::create_directory_symlink(kBuild + "/data", folder + "/data");
    }
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), kGame);
        return RunProgram(args, folder,
                          {{"HOME", home.c_str()},
                           {"XDG_CONFIG_HOME", nullptr},
                           {"XDG_DATA_HOME", nullptr}},
                          scratch / "log");
    }
    std::string Log() const { return ReadText(scratch / "log"); }
};

TEST(CommandLineCommands, RunInTheirOrderAfterAutoexecAndQuitWritesTheConfig) {
    REQUIRE_DISPLAY();
    GameFolder game;
    WriteText(game.folder + "/autoexec.hbt", "HIGHSCORE 5\r\nVID_FOV 33\r\nDEBUG 1\r\n");
    const int status = game.Run({"+HIGHSCORE", "7", "+VID_SIZE", "1024,", "768", "+DEBUG_MODE",
                                 "3", "+HIGHSCORE", "9", "+QUIT"});
    ASSERT_EQ(status, 0) << game.Log();
    const std::string config = ReadText(game.folder + "/config.hbt");
    // The arguments of a command are its words joined by spaces ("1024, 768").
    EXPECT_NE(config.find("VID_SIZE 1024,768\r\n"), std::string::npos) << config;
    // Debug switches given for a run (./play +DEBUG 1) are not saved for the next ones.
    EXPECT_EQ(config.find("DEBUG"), std::string::npos) << config;
    // The last of autoexec's 5, then 7, then 9.
    EXPECT_NE(config.find("HIGHSCORE 9\r\n"), std::string::npos) << config;
}

TEST(UserFolders, AWritableFolderKeepsEverythingWhereItWas) {
    REQUIRE_DISPLAY();
    GameFolder game;
    WriteText(game.folder + "/config.hbt", "VID_SIZE 800,600\r\n");
    ASSERT_EQ(game.Run({"+QUIT"}), 0) << game.Log();
    const std::vector<std::string> config = Lines(ReadText(game.folder + "/config.hbt"));
    ASSERT_EQ(config.size(), 9u);
    EXPECT_EQ(config[5], "VID_SIZE 800,600");
    // Nothing else in the folder but what was there, and nothing in the home folder.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(game.folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"config.hbt", "data"}));
    EXPECT_TRUE(fs::is_empty(game.home));
}

}  // namespace
