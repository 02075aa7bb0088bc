// SPDX-License-Identifier: GPL-3.0-or-later
// The registered command tables, RunCommand and RunScript.
#include "base/CommandRegistry.h"

#include "base/BoundedRead.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

// Looks up text commands in registered tables and runs them, one line at a time or from a script
// file. RunScript loads the file and passes its lines to RunCommand, which tries the whole line as
// a name first and then its first word, with the rest split into arguments. Both lookups go
// through this one shared registry, so a table has to be added before its commands can be found.
// HELP and CMDLIST are themselves rows of such a table and list the same registry.
CommandRegistry commandRegistry;

// Adding a table twice is harmless and succeeds even when the registry is full, because the
// duplicate check comes first. Only the pointer is kept, so the table must outlive its use here.
bool CommandRegistry::Add(const CommandTable* table) {
    for (int i = 0; i < tableCount; ++i) {
        if (tables[i] == table) {
            return true;
        }
    }
    if (table == nullptr || tableCount >= kMaxCommandTables) {
        return false;
    }
    tables[tableCount++] = table;
    return true;
}

// Ignores case and returns the first match in registration order, so an earlier table hides a
// later row of the same name and kind. The two kinds never match each other's lookup.
const CommandRow* CommandRegistry::Find(const char* word, bool wholeLine) const {
    for (int t = 0; t < tableCount; ++t) {
        for (int r = 0; r < tables[t]->count; ++r) {
            const CommandRow& row = tables[t]->rows[r];
            const bool rowIsWholeLine = (row.flags & CMD_WHOLE_LINE) != 0;
            if (rowIsWholeLine == wholeLine && strcasecmp(word, row.name) == 0) {
                return &row;
            }
        }
    }
    return nullptr;
}

namespace {

// The row's delimiters are used in order, one per argument, and a null one ends the list. Running
// out of text early is no error: count then says how many values were found.
CommandArguments TakeArguments(const CommandRow& row, CommandTokeniser& tokens) {
    CommandArguments args;
    for (int i = 0; i < kMaxCommandArguments && row.delimiters[i] != nullptr; ++i) {
        const char* value = tokens.Take(row.delimiters[i]);
        if (value == nullptr) {
            break;
        }
        args.value[i] = value;
        args.count = i + 1;
    }
    return args;
}

void Execute(const CommandRow& row, const CommandArguments& args) {
    const bool takesArguments = row.delimiters[0] != nullptr;
    // Only a complete lack of arguments shows the usage. A partial set still reaches run, which
    // has to check args.count itself.
    if (takesArguments && args.count == 0) {
        if (row.usage != nullptr) {
            row.usage();
        }
        return;
    }
    row.run(args);
}

}  // namespace

void RunCommand(const char* line) {
    if (line == nullptr) {
        return;
    }
    char buffer[kCommandLineBytes] = {};
    // Cuts a longer line to fit the buffer; everything below, the error messages included, sees
    // the cut text.
    std::snprintf(buffer, sizeof(buffer), "%s", line);
    if (buffer[0] == '\0' || std::strncmp(buffer, "//", 2) == 0) {
        return;
    }
    // This must precede the split into words, so that a whole-line name may contain spaces. Such a
    // row matches only when nothing else is on the line: "HELP me" does not match the HELP row.
    const CommandRow* wholeLine = commandRegistry.Find(buffer, true);
    if (wholeLine != nullptr) {
        wholeLine->run(CommandArguments());
        return;
    }
    CommandTokeniser tokens(buffer);
    const char* word = tokens.Take(" ");
    if (word == nullptr) {
        console.Printf("Unknown Command \"%s\"", buffer);
        return;
    }
    const CommandRow* row = commandRegistry.Find(word, false);
    if (row == nullptr) {
        console.Printf("Unknown Command \"%s\"", word);
        return;
    }
    Execute(*row, TakeArguments(*row, tokens));
}

namespace {

// Runs each line of the script's text, after skipping some: its trailing CR and LF removed,
// a line longer than a script line may be dropped whole with one console line.
void RunScriptLines(const char* fileName, const std::vector<uint8_t>& text, int linesToSkip) {
    const char* p = reinterpret_cast<const char*>(text.data());
    const char* end = p + text.size();
    int number = 0;
    while (p < end) {
        // The text has no terminating NUL, so the search is bounded by end; a last line without a
        // newline runs up to end.
        const char* newline = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* next = newline != nullptr ? newline + 1 : end;
        size_t length = static_cast<size_t>((newline != nullptr ? newline : end) - p);
        while (length > 0 && (p[length - 1] == '\r' || p[length - 1] == '\n')) {
            --length;
        }
        ++number;
        if (number > linesToSkip) {
            if (length > kScriptLineMax) {
                console.Printf("Script '%s': line %d is over %d characters: skipped",
                               fileName, number, kScriptLineMax);
            } else {
                char line[kScriptReadBytes];
                // Relies on kScriptReadBytes being greater than kScriptLineMax, which leaves room
                // for the NUL.
                std::memcpy(line, p, length);
                line[length] = '\0';
                RunCommand(line);
            }
        }
        p = next;
    }
}

}  // namespace

void RunScript(const char* fileName, int linesToSkip, unsigned readFlags) {
    if (fileName == nullptr) {
        return;
    }
    std::vector<uint8_t> text;
    // The whole file is in memory before the first command runs, so a command that changes the
    // file does not affect this run.
    const FileReadResult read = ReadBoundedFile(fileName, kMaxScriptFileBytes, readFlags, &text);
    // A missing script is skipped silently; other read failures are reported.
    if (read.status == FILE_READ_MISSING) {
        return;
    }
    if (!read.Ok()) {
        char why[128];
        console.Printf("Script '%s' not run: it %s", fileName, read.Text(why, sizeof why));
        return;
    }
    RunScriptLines(fileName, text, linesToSkip);
    // Means that the lines have been gone through: RunCommand returns no result, so unknown
    // commands do not change this message.
    console.Printf("Script '%s' completed successfully", fileName);
}

// ---- HELP and CMDLIST ------------------------------------------------------------------------

namespace {

// Every registered command, in registration order, one line each: its usage line (with the
// values it would change) or, for a command without arguments, its name.
void RunCommandList(const CommandArguments&) {
    // Counted in a pass of its own because the total is printed ahead of the list.
    int count = 0;
    for (int t = 0; t < commandRegistry.tableCount; ++t) {
        count += commandRegistry.tables[t]->count;
    }
    console.Printf("%d commands:", count);
    for (int t = 0; t < commandRegistry.tableCount; ++t) {
        const CommandTable& table = *commandRegistry.tables[t];
        for (int r = 0; r < table.count; ++r) {
            const CommandRow& row = table.rows[r];
            if (row.usage != nullptr) {
                row.usage();
            } else {
                console.Print(row.name);
            }
        }
    }
}

// Both names share one function, and the empty delimiters mean that neither takes arguments.
constexpr CommandRow kRegistryRows[] = {
    {"HELP", {}, RunCommandList, nullptr, nullptr, CMD_WHOLE_LINE},
    {"CMDLIST", {}, RunCommandList, nullptr, nullptr, CMD_WHOLE_LINE},
};

}  // namespace

const CommandTable registryCommands = TableOf(kRegistryRows);
