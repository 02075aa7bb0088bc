// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the command line: options before any command, "+" groups with their words joined,
// every fault a CL_BAD with its reason, and the commands run in their order.
#include "core/CommandLine.h"

#include "screens/LiveGame.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Checks how a program's arguments turn into an action code, a list of command strings, or an
// error text. A table of cases feeds one parameterised test, which builds the argument array,
// parses it, and then compares either part of the error or the whole command list. Two plain tests
// cover the limit on the number of commands and the running of parsed commands. The running test
// works through the globals commandLine and liveGame, so it puts both back at the end.
struct ParseCase {
    const char* label;
    std::vector<const char*> words;   // after the program's name
    int action;
    std::vector<std::string> commands;
    const char* error;                // part of the error line for CL_BAD
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.label; }

class CommandLineParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParse, GivesTheActionAndTheCommands) {
    const ParseCase& c = GetParam();
    // The program's name takes index 0, so the case's words start at index 1.
    std::vector<const char*> argv = {"halvek2"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    CommandLine line;
    char error[kCommandLineErrorBytes];
    const int action = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &line, error);
    EXPECT_EQ(action, c.action) << error;
    // After a fault the contents of line are not compared. CL_HELP and CL_VERSION do go on to the
    // comparison, so "--help +QUIT" must leave no command behind.
    if (c.action == CL_BAD) {
        EXPECT_NE(std::string(error).find(c.error), std::string::npos) << error;
        return;
    }
    // A fatal check, because the loop below indexes c.commands up to line.count and a larger count
    // would read past its end.
    ASSERT_EQ(line.count, static_cast<int>(c.commands.size()));
    for (int i = 0; i < line.count; ++i) {
        EXPECT_EQ(line.commands[i], c.commands[i]);
    }
}

const std::string kLongWord(250, 'A');     // with " 1234" exactly 255 characters
// The cases keep the raw pointer from c_str(), so this string must live until the tests have run.
// The "+" is not part of the command's length: 250 letters, a space and "1234" make 255, and
// "12345" makes one too many.
const std::string kLongCommand = "+" + kLongWord;

// The last argument names each case by its label, so labels must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParse,
    ::testing::Values(
        ParseCase{"Nothing", {}, CL_RUN, {}, ""},
        ParseCase{"OneCommand", {"+QUIT"}, CL_RUN, {"QUIT"}, ""},
        ParseCase{"WordsJoined",
                  {"+VID_SIZE", "1024,768", "+DEMO_PLAY", "best", "run"},
                  CL_RUN,
                  {"VID_SIZE 1024,768", "DEMO_PLAY best run"},
                  ""},
        ParseCase{"DashWordsAfterACommandAreArguments",
                  {"+CAMERA_POS", "-5,0,2", "--help"},
                  CL_RUN,
                  {"CAMERA_POS -5,0,2 --help"},
                  ""},
        ParseCase{"OneWordWithSpaces", {"+LOCATION_LOAD  levels\\01.hlc"}, CL_RUN,
                  {"LOCATION_LOAD  levels\\01.hlc"}, ""},
        ParseCase{"Help", {"--help", "+QUIT"}, CL_HELP, {}, ""},
        ParseCase{"ShortHelp", {"-h"}, CL_HELP, {}, ""},
        ParseCase{"Version", {"--version"}, CL_VERSION, {}, ""},
        ParseCase{"UnknownOption", {"--window"}, CL_BAD, {}, "unknown option '--window'"},
        ParseCase{"BareWord", {"levels"}, CL_BAD, {}, "unknown option 'levels'"},
        ParseCase{"EmptyWord", {""}, CL_BAD, {}, "unknown option ''"},
        ParseCase{"PlusAlone", {"+QUIT", "+"}, CL_BAD, {}, "'+' must be followed"},
        ParseCase{"LongestLineFits",
                  {kLongCommand.c_str(), "1234"},
                  CL_RUN,
                  {kLongWord + " 1234"},
                  ""},
        ParseCase{"LineTooLong", {kLongCommand.c_str(), "12345"}, CL_BAD, {},
                  "command too long"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CommandLineParse, HoldsThirtyTwoCommandsAndRefusesMore) {
    std::vector<const char*> argv = {"halvek2"};
    for (int i = 0; i < kMaxLineCommands; ++i) {
        argv.push_back("+CLS");
    }
    CommandLine line;
    char error[kCommandLineErrorBytes];
    EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &line, error), CL_RUN);
    EXPECT_EQ(line.count, kMaxLineCommands);
    // One command past kMaxLineCommands, parsed into the same line and error buffers that the
    // accepted parse has just used.
    argv.push_back("+QUIT");
    EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &line, error), CL_BAD);
    EXPECT_NE(std::string(error).find("too many commands"), std::string::npos) << error;
}

TEST(CommandLineRun, RunsTheCommandsInTheirOrder) {
    const char* argv[] = {"halvek2", "+HIGHSCORE", "4", "+HIGHSCORE", "12"};
    char error[kCommandLineErrorBytes];
    // Parses into the global commandLine because RunCommandLine takes no argument. The count 5
    // covers the name, two command words and their two numbers.
    ASSERT_EQ(ParseCommandLine(5, argv, &commandLine, error), CL_RUN);
    liveGame.highScore = 0;
    RunCommandLine();
    // Both commands set the same field, so 12 shows that the second ran last; the reverse order
    // would leave 4.
    EXPECT_EQ(liveGame.highScore, 12u);
    commandLine = CommandLine();
    liveGame.highScore = 0;
}

}  // namespace
