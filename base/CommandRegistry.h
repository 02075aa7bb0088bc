// SPDX-License-Identifier: GPL-3.0-or-later
// The command processor: every setting of the engine is changed by a command line. Lines come
// from the console, from the scripts "config.hbt" and "autoexec.hbt", from the debug menu and
// from the main loop itself (Alt+Enter sends "VID_RESTART"). RunCommand executes one line;
// RunScript executes a text file of the working directory line by line. Neither keeps state
// between lines; results are changes of state and console lines.
//
// The commands are not known here: each subsystem owns the rows of what it changes and the
// program registers those tables at start-up (core/Commands.cpp, RegisterCommands).
//
// Adding a command:
//   1. In the .cpp of the subsystem that owns what the command changes, write its handler
//      (takes the arguments, changes the state), its usage printer when it takes arguments
//      (prints the usage line with console.Printf and a literal format, so the compiler
//      checks the format against the values) and, for a setting config.hbt saves, its archive
//      writer (the arguments of the saved line, written with snprintf and a literal format).
//   2. Add one row to that subsystem's table: name, argument delimiters, handler, usage,
//      archive, flags. A subsystem without a table yet defines `const CommandTable
//      <owner>Commands` in its .cpp, declares it in its header, and adds it to
//      RegisterCommands.
//   config.hbt lists the archived rows in registration order, each table in row order.
#pragma once

#include <cstdint>

constexpr int kCommandLineBytes = 256;  // working copy of a line: at most 255 characters
constexpr int kScriptReadBytes = 199;   // one script line: at most 198 characters
constexpr int kScriptLineMax = kScriptReadBytes - 1;
constexpr uint32_t kMaxScriptFileBytes = 1u << 20;  // a larger script is not run at all
constexpr int kMaxCommandArguments = 3;
constexpr int kMaxCommandTables = 32;
constexpr int kArchiveTextBytes = 256;  // room for the arguments of one saved line

// Delimiter set of an argument that takes the whole rest of the line, spaces included.
constexpr const char* kRestOfLine = "";

// The arguments of one command line: the first `count` are present.
struct CommandArguments {
    const char* value[kMaxCommandArguments] = {};
    int count = 0;
};

// Runs the command; called only when its first argument is present (or it takes none).
using CommandHandler = void (*)(const CommandArguments& args);
// Prints the usage line, with the current values the command would change.
using CommandUsage = void (*)();
// Writes the arguments config.hbt saves (such as "1024,768") into text and returns their
// length as snprintf does; 0 saves no line this time.
using CommandArchive = int (*)(char* text, int capacity);

enum CommandFlag : uint8_t {
    CMD_WHOLE_LINE = 1,  // runs only when the whole line is its name ("CLS", not "CLS now")
};

struct CommandRow {
    const char* name;                                // matched with letter case ignored
    const char* delimiters[kMaxCommandArguments];    // per argument; nullptr: no further one
    CommandHandler run;
    CommandUsage usage;      // printed when the first argument is missing; nullptr: none
    CommandArchive archive;  // nullptr: config.hbt does not save it
    uint8_t flags;           // CommandFlag bits
};

// One subsystem's rows.
struct CommandTable {
    const CommandRow* rows;
    int count;
};

// The table of a fixed array of rows.
template <int N>
constexpr CommandTable TableOf(const CommandRow (&rows)[N]) {
    return CommandTable{rows, N};
}

// The registered tables, searched in registration order.
struct CommandRegistry {
    const CommandTable* tables[kMaxCommandTables] = {};
    int tableCount = 0;

    // Adds a table; a table already registered is not added again. False when full.
    bool Add(const CommandTable* table);
    // The row whose name equals word, letter case ignored; whole-line rows are searched when
    // wholeLine is set, the others otherwise. Null when none matches.
    const CommandRow* Find(const char* word, bool wholeLine) const;
};

extern CommandRegistry commandRegistry;

// HELP and CMDLIST: both list every registered command with its usage line.
extern const CommandTable registryCommands;

// Executes one command line. A line longer than 255 characters is cut to its first 255.
void RunCommand(const char* line);

// Executes each line of the file through RunCommand, after skipping the given number of lines,
// and then prints "Script '<name>' completed successfully". A null name or a missing file does
// nothing and prints nothing. The file is read whole first through the bounded reader
// (base/BoundedRead.h; readFlags FILE_NO_LINKS for the game's own script): a script that is
// not a regular file, is larger than kMaxScriptFileBytes or cannot be read is not run, with
// one console line saying why. A line longer than kScriptLineMax characters is not run in
// pieces: it is skipped whole, with one console line naming its number.
void RunScript(const char* fileName, int linesToSkip, unsigned readFlags = 0);
