// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the command line, its help and version texts, and running its commands.
#include "core/CommandLine.h"

#include <cstdio>
#include <cstring>

#ifndef HALVEK_VERSION
// Fallback for a build that passes no version: --version then prints "halvek2 unknown".
#define HALVEK_VERSION "unknown"
#endif

CommandLine commandLine;

namespace {

// Shared by the help on standard output and the bad-line answer on standard error, so a new
// option's syntax goes here and its explanation in kHelp.
constexpr const char* kUsage =
    "Usage: halvek2 [--help] [--version] [+COMMAND [ARGUMENT...]]...\n"
    "       halvek2 --pack DIR [OUT.hpk]\n"
    "       halvek2 --install PACK.hpk [--downgrade]\n";

constexpr const char* kHelp =
    "A 3D platform game: collect every key before the air runs out.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "      --pack DIR [OUT.hpk]\n"
    "                 make a level pack of the levels in DIR (a pack.json naming\n"
    "                 their files, or one folder per custom level) and exit\n"
    "      --install PACK.hpk [--downgrade]\n"
    "                 install a level pack once every level's proof plays to the\n"
    "                 finish; --downgrade lets it replace a higher version\n"
    "  +COMMAND ...   run a console command once the game has started, after\n"
    "                 autoexec.hbt; the words up to the next + are its arguments:\n"
    "                   halvek2 +VID_SIZE 1024,768 +VID_FULL 1 +VID_RESTART\n"
    "\n"
    "Settings (config.hbt), your commands (autoexec.hbt) and demos live in the game's\n"
    "folder when it is writable, else in $XDG_CONFIG_HOME/halvek2/ (~/.config/halvek2/);\n"
    "screenshots (F12) in screenshots/ there, or in $XDG_DATA_HOME/halvek2/screenshots/\n"
    "(~/.local/share/halvek2/screenshots/). The console's first lines name them.\n"
    "See halvek2(6).\n";

struct Option {
    const char* name;
    int action;
};

// Only options that stand alone belong here. --pack and --install read further words, so
// ParseCommandLine catches them before it searches this table.
constexpr Option kOptions[] = {
    {"-h", CL_HELP},
    {"--help", CL_HELP},
    {"--version", CL_VERSION},
};

// Appends " word" (or "word" to an empty command); false when the result would not fit a
// console line.
bool AppendWord(char (&command)[kCommandLineBytes], const char* word) {
    const size_t used = std::strlen(command);
    const size_t gap = used > 0 ? 1 : 0;
    const size_t length = std::strlen(word);
    // The >= keeps a byte for the terminator: "VID_SIZE" plus "1024,768" is 8 + 1 + 8 = 17
    // characters and needs 18 bytes. On failure the command is left as it was.
    if (used + gap + length >= sizeof(command)) {
        return false;
    }
    if (gap != 0) {
        command[used] = ' ';
    }
    // The space has overwritten the old terminator; copying length + 1 bytes brings the word's
    // own.
    std::memcpy(command + used + gap, word, length + 1);
    return true;
}

// The format must hold exactly one %s, for word. A long word is cut to fit error, which stays
// terminated.
int Bad(char (&error)[kCommandLineErrorBytes], const char* format, const char* word) {
    std::snprintf(error, sizeof(error), format, word);
    return CL_BAD;
}

bool CopyPath(char (&out)[kOptionArgumentBytes], const char* word) {
    const size_t length = std::strlen(word);
    if (length == 0 || length >= sizeof out) {
        return false;
    }
    std::memcpy(out, word, length + 1);
    return true;
}

// "--pack DIR [OUT]" or "--install PACK [--downgrade]", alone on the line from argv[at].
int ParsePackOptions(int argc, const char* const* argv, int at, CommandLine* line,
                     char (&error)[kCommandLineErrorBytes]) {
    const bool pack = std::strcmp(argv[at], "--pack") == 0;
    int paths = 0;
    for (int i = at + 1; i < argc; ++i) {
        const char* word = argv[i] != nullptr ? argv[i] : "";
        // Accepted before or after the path. With --pack it falls through to the error below,
        // because it begins with '-'.
        if (!pack && std::strcmp(word, "--downgrade") == 0) {
            line->downgrade = 1;
        } else if (paths < (pack ? 2 : 1) && word[0] != '-' && word[0] != '+') {
            // DIR or PACK lands in paths[0] and OUT in paths[1], which stays empty when OUT is
            // omitted. The limit of 2 or 1 keeps the index inside the array. An empty word gets
            // this far and is refused by CopyPath.
            if (!CopyPath(line->paths[paths++], word)) {
                return Bad(error, "halvek2: path too long or empty: '%s'", word);
            }
        } else {
            return Bad(error, "halvek2: unexpected '%s'", word);
        }
    }
    if (paths == 0) {
        return Bad(error, "halvek2: %s needs a path", argv[at]);
    }
    return pack ? CL_PACK : CL_INSTALL;
}

}  // namespace

// Each word either extends a command group or, before the first group, decides the result at once.
// So "+A --help" gives the single command "A --help" and returns CL_RUN.
int ParseCommandLine(int argc, const char* const* argv, CommandLine* line,
                     char (&error)[kCommandLineErrorBytes]) {
    *line = CommandLine();
    error[0] = '\0';
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i] != nullptr ? argv[i] : "";
        if (word[0] == '+') {
            if (word[1] == '\0') {
                return Bad(error, "halvek2: '%s' must be followed by a command", word);
            }
            // Checked before count grows, since count is the index of the next free row. The
            // message spells out 32, so it must change together with kMaxLineCommands.
            if (line->count == kMaxLineCommands) {
                return Bad(error, "halvek2: too many commands at '%s' (at most 32)", word);
            }
            // Skips the '+' and opens a new row: "+VID_SIZE 1024,768 +VID_RESTART" ends as
            // "VID_SIZE 1024,768" and "VID_RESTART", with count 2.
            if (!AppendWord(line->commands[line->count++], word + 1)) {
                return Bad(error, "halvek2: command too long: '%s'", word);
            }
            continue;
        }
        if (line->count > 0) {
            // An argument of the command before it.
            if (!AppendWord(line->commands[line->count - 1], word)) {
                return Bad(error, "halvek2: command too long at '%s'", word);
            }
            continue;
        }
        if (std::strcmp(word, "--pack") == 0 || std::strcmp(word, "--install") == 0) {
            // The remaining words all belong to the pack option, so no command group can follow
            // it.
            return ParsePackOptions(argc, argv, i, line, error);
        }
        const Option* option = nullptr;
        for (const Option& candidate : kOptions) {
            if (std::strcmp(word, candidate.name) == 0) {
                option = &candidate;
            }
        }
        if (option == nullptr) {
            return Bad(error, "halvek2: unknown option '%s'", word);
        }
        // The first option wins and later words are not read: "--version junk" still prints the
        // version.
        return option->action;
    }
    return CL_RUN;
}

int AnswerCommandLine(int action, const char* error) {
    switch (action) {
    case CL_HELP:
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    case CL_VERSION:
        std::printf("halvek2 %s\n", HALVEK_VERSION);
        return 0;
    case CL_BAD:
        std::fprintf(stderr, "%s\n%s", error != nullptr ? error : "", kUsage);
        std::fputs("Try 'halvek2 --help' for more.\n", stderr);
        return 2;
    // CL_RUN, CL_PACK and CL_INSTALL print nothing here and give 0.
    default:
        return 0;
    }
}

// Reads the global commandLine, so only commands parsed into that object are run.
void RunCommandLine() {
    for (int i = 0; i < commandLine.count; ++i) {
        RunCommand(commandLine.commands[i]);
    }
}
