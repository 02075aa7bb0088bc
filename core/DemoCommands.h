// SPDX-License-Identifier: GPL-3.0-or-later
// The demo commands: DEMO_RECORD <name> starts the current level afresh and records its play
// to <name>.hdm in the player's demo folder (core/UserFiles.h), DEMO_PLAY <name> plays such a
// demo, DEMO_STOP ends either, DEMO_FAST <1/0> plays demos as fast as the machine allows.
// Names are plain file names (letters, digits, '_', '-', '.'; no folders), so a command can
// only ever read or write a .hdm file inside the demo folder.
#pragma once

struct CommandTable;

extern const CommandTable demoCommands;

// In a fast playback, the further game ticks of one pass: as many as 20 ms of real time
// allows, so one frame is drawn per 20 ms. Does nothing otherwise.
void RunFastDemoTicks(void (*gameTick)());
