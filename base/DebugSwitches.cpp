// SPDX-License-Identifier: GPL-3.0-or-later
// The one instance of the developer switches and their commands.
#include "base/DebugSwitches.h"

#include "base/CommandRegistry.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"

#include <cstdio>

DebugSwitches debugSwitches;

namespace {

void UsageDebug() {
    console.Print("DEBUG <1/0>");
}

void RunDebug(const CommandArguments& args) {
    debugSwitches.overlay = static_cast<uint8_t>(CommandInteger(args.value[0]));
}

// Saved only while the overlay is on.
int ArchiveDebug(char* text, int capacity) {
    if (debugSwitches.overlay == 0) {
        return 0;
    }
    return std::snprintf(text, capacity, "%i", static_cast<int>(debugSwitches.overlay));
}

void UsageDebugMode() {
    console.Printf("DEBUG_MODE <1/0> (%i)", static_cast<int>(debugSwitches.page));
}

void RunDebugMode(const CommandArguments& args) {
    debugSwitches.page = static_cast<uint8_t>(CommandInteger(args.value[0]));
}

// Saved with the overlay only: the page means nothing without it.
int ArchiveDebugMode(char* text, int capacity) {
    if (debugSwitches.overlay == 0) {
        return 0;
    }
    return std::snprintf(text, capacity, "%i", static_cast<int>(debugSwitches.page));
}

constexpr CommandRow kRows[] = {
    {"DEBUG", {" "}, RunDebug, UsageDebug, ArchiveDebug, 0},
    {"DEBUG_MODE", {" "}, RunDebugMode, UsageDebugMode, ArchiveDebugMode, 0},
};

}  // namespace

const CommandTable debugSwitchCommands = TableOf(kRows);
