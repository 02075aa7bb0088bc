// SPDX-License-Identifier: GPL-3.0-or-later
// The time attack commands: TIME_ATTACK <level> races the level against its record (and the
// record's ghost), TIME_ATTACK_RETRY and TIME_ATTACK_BACK are the R and Escape of a run, and
// GHOST 1/0 shows or hides the record's ghost (saved in config.hbt when off), while GHOST
// <name> races the demo <name>.hdm of the player's demo folder, a run anyone may have sent.
// Records are kept in the demo folder's records/ (NN.hdm, one per level).
#pragma once

struct CommandTable;

extern const CommandTable timeAttackCommands;

// Once the player's folders are known: where the records are kept.
void SetUpTimeAttackFolder();
