// SPDX-License-Identifier: GPL-3.0-or-later
// Installed level packs in the live game: the "Level packs" page of the level select (the
// packs, each one's levels with their records, install from the user's packs/incoming/ folder
// with a progress bar while the proofs play in the background, remove), and playing a pack:
// while one of its levels is played its folder is searched before the data (its numbered levels
// replace the game's), its progress is its own file and its time-attack records its own folder;
// back at the title the game's own levels, progress and records return.
#pragma once

#include "game/Pack.h"

#include <cstdint>
#include <string>

struct GameState;

// Where packs live, set at start-up from the user's folders (core/PackCommands.h).
struct LivePackPlaces {
    PackPlaces places;
    std::string incomingFolder;      // <packs>/incoming/: packs offered to the menu's install
    std::string recordsFolder;       // the game's own time-attack records ("" = none kept)
    std::string progressFile;        // the game's own progress.txt ("" = none kept)
};
extern LivePackPlaces livePackPlaces;

// The id of the pack being played, "" when the game's own levels are.
const std::string& ActivePack();
// Makes the pack's levels the live game's: its folder searched first, its progress and
// records in use. False (with a console line) when it is not installed.
bool ActivatePack(const std::string& id);
// Back to the game's own levels, progress and records (nothing when none is active).
void LeavePack();
// Starts the pack's level (a time attack when timeAttack is set), the pack made active first.
bool PlayPackLevel(const std::string& id, uint32_t level, bool timeAttack);

// The menu page's items and picks (screens/Menus.cpp's page table holds them).
struct MenuList;
void PackMenuItems(MenuList* list);
// The page's title as its view stands: "Level packs", "Install a pack", or the pack's own title.
const char* PackMenuTitle();
void PackMenuPick(int id);
void PackMenuAdjust(int id, int step);
// Back (Escape): from one of the page's views to its list, from the list to the level select.
void PackMenuBack();
// Opens the page at its list of packs.
void OpenPackMenu();
// Once after every live tick: an install that ended is reported, and the game's own levels
// come back once the live game is at the title.
void PackMenusAfterTick(const GameState& g);

// Installs in the background (the menu's install): false when one is under way already.
bool StartPackInstall(const std::string& path, bool allowLower);
// The install under way: true while it runs, with the proofs played and their count.
bool PackInstallRunning(uint32_t* done, uint32_t* total);
// Waits for the background install to end and reports it (tests; the program's end).
void FinishPackInstall();
