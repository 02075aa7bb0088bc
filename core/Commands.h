// SPDX-License-Identifier: GPL-3.0-or-later
// The program's commands: RegisterCommands hands every subsystem's command table to the
// command processor (base/CommandRegistry.h, which also says how a subsystem adds a command).
#pragma once

#include "base/CommandRegistry.h"

constexpr const char* kAutoexecFile = "autoexec.hbt";  // the player's commands, run after start-up

// Registers every table; registering again changes nothing. Start-up calls it before the
// first script runs.
void RegisterCommands();
