// SPDX-License-Identifier: GPL-3.0-or-later
// The command registry: tables are added once and searched in order, names are unique across
// every table the program registers, and rows that take arguments can print their usage.
#include "base/CommandRegistry.h"

#include "base/Console.h"
#include "core/Commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

int runs = 0;

void CountRun(const CommandArguments&) {
    ++runs;
}

constexpr CommandRow kRows[] = {
    {"TEST_WORD", {" "}, CountRun, nullptr, nullptr, 0},
    {"TEST_ALONE", {}, CountRun, nullptr, nullptr, CMD_WHOLE_LINE},
};
constexpr CommandTable kTable = TableOf(kRows);

// Every row of the program's tables, as the test program registered them.
template <typename Visit>
void ForEachRow(Visit visit) {
    for (int t = 0; t < commandRegistry.tableCount; ++t) {
        for (int r = 0; r < commandRegistry.tables[t]->count; ++r) {
            visit(commandRegistry.tables[t]->rows[r]);
        }
    }
}

TEST(CommandRegistry, EveryNameIsRegisteredOnce) {
    std::set<std::string> names;
    int rows = 0;
    ForEachRow([&](const CommandRow& row) {
        std::string upper = row.name;
        for (char& c : upper) {
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        }
        EXPECT_TRUE(names.insert(upper).second) << row.name << " is registered twice";
        ++rows;
    });
    EXPECT_GT(rows, 0);
}

TEST(CommandRegistry, RowsTakingArgumentsHaveAUsageLine) {
    ForEachRow([](const CommandRow& row) {
        EXPECT_NE(row.run, nullptr) << row.name;
        if (row.delimiters[0] != nullptr) {
            EXPECT_NE(row.usage, nullptr) << row.name;
        }
        if ((row.flags & CMD_WHOLE_LINE) != 0) {
            EXPECT_EQ(row.delimiters[0], nullptr) << row.name << " takes no arguments";
        }
    });
}

// HELP and CMDLIST (any letter case) list every registered command, each on a line that
// begins with its name: the usage line where it has one.
TEST(CommandRegistry, HelpListsEveryCommandWithItsUsage) {
    for (const char* line : {"HELP", "help", "CMDLIST"}) {
        console.Clear();
        RunCommand(line);
        std::set<std::string> listed;
        int lines = 0;
        for (int i = kConsoleLines - 1; i >= 0; --i) {
            const std::string text = console.log[i];
            if (!text.empty()) {
                ++lines;
                // A usage line names its command first (some say "Usage: " before it).
                const std::string named = text.rfind("Usage: ", 0) == 0 ? text.substr(7) : text;
                listed.insert(named.substr(0, named.find_first_of(" <")));
            }
        }
        EXPECT_EQ(listed.count("Unknown"), 0u) << line;
        int rows = 0;
        ForEachRow([&](const CommandRow& row) {
            ++rows;
            EXPECT_EQ(listed.count(row.name), 1u) << line << " leaves out " << row.name;
        });
        EXPECT_GE(lines, rows + 1) << line;
        EXPECT_STREQ(console.log[kConsoleLines - 1], "") << "the log overflowed";
    }
}

TEST(CommandRegistry, RegisteringAgainChangesNothing) {
    const int before = commandRegistry.tableCount;
    RegisterCommands();
    EXPECT_EQ(commandRegistry.tableCount, before);
}

TEST(CommandRegistry, AddedTableRunsAndIsAddedOnce) {
    const CommandRegistry saved = commandRegistry;
    ASSERT_TRUE(commandRegistry.Add(&kTable));
    ASSERT_TRUE(commandRegistry.Add(&kTable));
    EXPECT_EQ(commandRegistry.tableCount, saved.tableCount + 1);
    runs = 0;
    RunCommand("test_word 1");
    RunCommand("TEST_ALONE");
    console.Clear();
    RunCommand("TEST_ALONE now");  // a whole-line command with more on the line is unknown
    EXPECT_EQ(runs, 2);
    EXPECT_STREQ(console.log[0], "Unknown Command \"TEST_ALONE\"");
    commandRegistry = saved;
}

TEST(CommandRegistry, FullRegistryRefusesATable) {
    const CommandRegistry saved = commandRegistry;
    CommandRow rows[kMaxCommandTables + 1][1] = {};
    CommandTable tables[kMaxCommandTables + 1] = {};
    commandRegistry = CommandRegistry();
    for (int i = 0; i < kMaxCommandTables; ++i) {
        tables[i] = CommandTable{rows[i], 1};
        EXPECT_TRUE(commandRegistry.Add(&tables[i])) << i;
    }
    tables[kMaxCommandTables] = CommandTable{rows[kMaxCommandTables], 1};
    EXPECT_FALSE(commandRegistry.Add(&tables[kMaxCommandTables]));
    EXPECT_EQ(commandRegistry.tableCount, kMaxCommandTables);
    commandRegistry = saved;
}

}  // namespace
