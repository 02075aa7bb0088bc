// SPDX-License-Identifier: GPL-3.0-or-later
// Making the folders the player's files go into.
#pragma once

// Creates a folder and its missing parents, each new one with mode 0700 (only the user), as
// the user's XDG folders want; 1 when the folder exists afterwards.
int MakeFolders(const char* path);
