// SPDX-License-Identifier: GPL-3.0-or-later
// The developer switches every layer may read: the debug overlay (DEBUG) and the statistics
// page shown with it (DEBUG_MODE). Both are saved to the configuration at exit. They live at
// the bottom so the drawing passes and the game's debug keys can read them without reaching
// up to the main loop.
#pragma once

#include <cstdint>

struct DebugSwitches {
    uint8_t overlay = 0;   // DEBUG; non-zero shows the debug panels and enables debug keys
    uint8_t page = 0;      // DEBUG_MODE; statistics page 0 to 4
};

extern DebugSwitches debugSwitches;

struct CommandTable;
// DEBUG and DEBUG_MODE, both saved to config.hbt (DEBUG_MODE only with the overlay on).
extern const CommandTable debugSwitchCommands;
