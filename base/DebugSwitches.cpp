// SPDX-License-Identifier: GPL-3.0-or-later
// The one instance of the developer switches and their commands.
#include "base/DebugSwitches.h"

#include "base/CommandRegistry.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"


DebugSwitches debugSwitches;

namespace {

void UsageDebug() {
    console.Print("DEBUG <1/0>");
}

void RunDebug(const CommandArguments& args) {
    debugSwitches.overlay = static_cast<uint8_t>(CommandInteger(args.value[0]));
}

void UsageDebugMode() {
    console.Printf("DEBUG_MODE <1/0> (%i)", static_cast<int>(debugSwitches.page));
}

void RunDebugMode(const CommandArguments& args) {
    debugSwitches.page = static_cast<uint8_t>(CommandInteger(args.value[0]));
}

// The switches are for the run they are given in (`./play +DEBUG 1`, the console): config.hbt
// does not save them, so a later start never comes up with the overlay on.
constexpr CommandRow kRows[] = {
    {"DEBUG", {" "}, RunDebug, UsageDebug, nullptr, 0},
    {"DEBUG_MODE", {" "}, RunDebugMode, UsageDebugMode, nullptr, 0},
};

}  // namespace

const CommandTable debugSwitchCommands = TableOf(kRows);
