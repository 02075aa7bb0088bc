// SPDX-License-Identifier: GPL-3.0-or-later
// The registered command tables, RunCommand and RunScript.
#include "base/CommandRegistry.h"

#include "base/CommandTokeniser.h"
#include "base/Console.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

CommandRegistry commandRegistry;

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
    std::snprintf(buffer, sizeof(buffer), "%s", line);
    if (buffer[0] == '\0' || std::strncmp(buffer, "//", 2) == 0) {
        return;
    }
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

// Reads the next piece of a line (at most 198 characters) without its trailing CR and LF
// characters; false at the end of the file.
static bool ReadScriptLine(FILE* file, char (&line)[kScriptReadBytes]) {
    if (std::fgets(line, sizeof(line), file) == nullptr) {
        return false;
    }
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n')) {
        line[--length] = '\0';
    }
    return true;
}

void RunScript(const char* fileName, int linesToSkip) {
    if (fileName == nullptr) {
        return;
    }
    FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        return;
    }
    char line[kScriptReadBytes];
    for (int i = 0; i < linesToSkip && ReadScriptLine(file, line); ++i) {
    }
    while (ReadScriptLine(file, line)) {
        RunCommand(line);
    }
    std::fclose(file);
    console.Printf("Script '%s' completed successfully", fileName);
}
