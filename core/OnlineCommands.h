// SPDX-License-Identifier: GPL-3.0-or-later
// The leaderboard's commands: BOARD_ADDRESS and BOARD_PLAYER (saved in config.hbt),
// BOARD_SUBMIT, BOARD_TOP and BOARD_RACE.
#pragma once

#include "base/CommandRegistry.h"

extern const CommandTable onlineCommands;
