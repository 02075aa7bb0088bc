// SPDX-License-Identifier: GPL-3.0-or-later
// The player's own files: the configuration script, the start-up script, demos and
// screenshots, and the folders that hold them.
//
// A game started in a folder it can write to (dist/, a developer's build) keeps them in that
// working folder under their plain names ("config.hbt", "screenshots/"), as it always has. An
// installed copy (its data found in the installed tree beside the program) and a game whose
// working folder is not writable keep them in the user's folders instead:
// $XDG_CONFIG_HOME/halvek2/ (by default ~/.config/halvek2/) for config.hbt, autoexec.hbt and
// demos/, $XDG_STATE_HOME/halvek2/ (by default ~/.local/state/halvek2/) for progress.txt, and $XDG_DATA_HOME/halvek2/screenshots/ (by default ~/.local/share/halvek2/...) for
// screenshots. A script left in the working folder is run while the user's folder has none
// of its own yet, so settings saved there before carry over. When the user's folders are
// needed but none can be named (no home folder, a path too long for the buffers), or the
// configuration folder cannot be made, the names of what would be written are empty: nothing
// is saved, and nothing is ever written beside the program instead.
#pragma once

#include <cstdint>

constexpr int kUserPathBytes = 4096;

struct UserFiles {
    uint8_t installedCopy = 0;    // the program found its data in the installed tree
    uint8_t inWorkingFolder = 1;  // 1: every file in the working folder under its plain name
    char configFolder[kUserPathBytes] = "";  // folder of the scripts and demos ("" = working)
    char configScript[kUserPathBytes] = "config.hbt";      // written at exit; "" = not saved
    char autoexecScript[kUserPathBytes] = "autoexec.hbt";  // where the player writes theirs
    char configToRun[kUserPathBytes] = "config.hbt";       // run at start-up
    char autoexecToRun[kUserPathBytes] = "autoexec.hbt";
    char demoFolder[kUserPathBytes] = "demos/";              // "" = demos cannot be kept
    char screenshotFolder[kUserPathBytes] = "screenshots/";  // "" = screenshots are not saved
    char stateFolder[kUserPathBytes] = "";                   // of the progress ("" = working)
    char progressFile[kUserPathBytes] = "progress.txt";      // "" = progress is not kept
};

extern UserFiles userFiles;

// What the choice of folders depends on.
struct UserFolderInputs {
    bool workingFolderWritable = true;
    bool installedCopy = false;
    const char* configHome = nullptr;  // $XDG_CONFIG_HOME (ignored unless absolute)
    const char* dataHome = nullptr;    // $XDG_DATA_HOME (ignored unless absolute)
    const char* stateHome = nullptr;   // $XDG_STATE_HOME (ignored unless absolute)
    const char* home = nullptr;        // the user's home folder
};

// The inputs as this process has them: its working folder, the XDG variables and the home.
UserFolderInputs UserFolderInputsNow();

// Sets the folders and script names for the inputs. The user's folders are used for an
// installed copy or an unwritable working folder; they need an absolute home or XDG folder
// and paths that fit. Without them nothing is to be written (the script names to write, the
// demo and screenshot folders are empty; the scripts to run are the working folder's) and 0
// is returned; else 1.
int ChooseUserFolders(const UserFolderInputs& in, UserFiles* files);

// Looks for the installed tree's data from the program's own place; when it is there, makes
// that folder the working folder and sets userFiles.installedCopy. 1 when found.
int FindInstalledData();

// Start-up, before any script runs: chooses the folders from the environment, creates the
// configuration folder when it is the user's, runs a script left in the working folder while
// the user's folder has none, and writes the first console lines, which name the folders.
void SetUpUserFiles();
