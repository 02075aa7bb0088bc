// SPDX-License-Identifier: GPL-3.0-or-later
// The sound's commands: SND_VOLUME and MUSIC_VOLUME, 0 to 100, saved when below 100.
#pragma once

struct CommandTable;

extern const CommandTable audioCommands;
