// SPDX-License-Identifier: GPL-3.0-or-later
// Level packs from the command line and the console: `halvek2 --pack DIR [OUT.hpk]` makes a
// pack, `halvek2 --install PACK [--downgrade]` installs one (both without a window, and exit),
// and the console's PACK_LIST, PACK_INSTALL <file in packs/incoming/>, PACK_REMOVE <id> and
// PACK_PLAY <id> <level> do what the menu's page does. Packs are installed where the player's
// other files are: in packs/ of a game folder it can write, else in $XDG_DATA_HOME/halvek2/packs/
// (~/.local/share/halvek2/packs/); the menu offers the files of its incoming/ folder. Each
// pack's progress is kept beside progress.txt, in pack-progress/<id>.txt.
#pragma once

#include "core/CommandLine.h"
#include "game/Pack.h"

struct CommandTable;
struct UserFiles;

extern const CommandTable packCommands;

// The places for the given user folders and environment (dataHome: $XDG_DATA_HOME, used when
// absolute; home: the home folder). An empty packsFolder when no user folder can be used.
PackPlaces ChoosePackPlaces(const UserFiles& files, const char* dataFolder, const char* dataHome, const char* home);

// Start-up, once the user's folders and the time attack's are known: the live game's places.
void SetUpPackPlaces();

// Runs --pack or --install (CL_PACK, CL_INSTALL) and returns the exit status: 0 done, 1
// refused (one line on standard error says why), 2 nothing could be tried.
int RunPackCommandLine(int action, const CommandLine& line);
