// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line, as the games people know take it: options first (--help,
// --version), then any number of "+COMMAND ARGUMENT..." groups, each run as a console command
// once start-up is done, after autoexec.hbt. A group runs from its "+" word up to the next
// word beginning with "+"; its words are joined with single spaces.
//
//     halvek2 +VID_SIZE 1024,768 +VID_RESTART
#pragma once

#include "core/Commands.h"

#include <cstdint>

constexpr int kMaxLineCommands = 32;
constexpr int kCommandLineErrorBytes = 512;
constexpr int kOptionArgumentBytes = 4096;

struct CommandLine {
    char commands[kMaxLineCommands][kCommandLineBytes] = {};
    int count = 0;
    // --pack DIR [OUT] and --install PACK [--downgrade]: the paths, and the downgrade asked for.
    char paths[2][kOptionArgumentBytes] = {};
    uint8_t downgrade = 0;
};

extern CommandLine commandLine;

// What the command line asks for.
enum CommandLineAction {
    CL_RUN = 0,      // start the game (with the commands, if any)
    CL_HELP = 1,     // print the help and exit 0
    CL_VERSION = 2,  // print the version and exit 0
    CL_BAD = 3,      // print error and usage, exit 2
    CL_PACK = 4,     // make a level pack from a folder (core/PackCommands.h) and exit
    CL_INSTALL = 5,  // install a level pack and exit
};

// Reads the arguments (argv[0] is the program) into line. With CL_BAD, error holds one line
// saying what is wrong: an unknown option, a "+" without a command, a command longer than a
// console line, or more commands than the table holds.
int ParseCommandLine(int argc, const char* const* argv, CommandLine* line,
                     char (&error)[kCommandLineErrorBytes]);

// Answers CL_HELP and CL_VERSION on standard output and CL_BAD (the error, then the usage) on
// standard error; returns the exit status: 0, or 2 for a bad command line.
int AnswerCommandLine(int action, const char* error);

// Runs the commands of commandLine through RunCommand, in their order.
void RunCommandLine();
