// SPDX-License-Identifier: GPL-3.0-or-later
// The live game's commands: HIGHSCORE, saved to config.hbt when non-zero.
#pragma once

struct CommandTable;

extern const CommandTable gameCommands;
