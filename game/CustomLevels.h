// SPDX-License-Identifier: GPL-3.0-or-later
// The player's own levels, made in the level editor: each in a folder of its own under the
// user's data folder, $XDG_DATA_HOME/halvek2/levels/<name>/ (by default
// ~/.local/share/halvek2/levels/<name>/), holding
//   level.json   the description the forge reads (content/levels/NN.json's format)
//   level.hlc    the compiled location with its lightmaps baked
//   proof.hdm    a completed play of it, checked before it was kept (only once proved)
//   level.json.autosave   the editor's last autosave while unsaved changes were open
// Names are plain: letters, digits, '_' and '-', 1 to 32 of them, so a name is never a path.
#pragma once

#include "base/VectorMath.h"

#include <cstdint>
#include <string>
#include <vector>

struct Demo;
struct GameState;
struct PackageSystem;

constexpr int kMaxCustomLevelName = 32;
// A custom level plays as level 1 (its rules and its world's music); its demos name the file
// "level.hlc" with the hash of the level file's bytes.
constexpr uint32_t kCustomLevelNumber = 1;
constexpr const char* kCustomLevelDemoFile = "level.hlc";

// Why the name cannot be a custom level's ("is empty", "may hold only letters, digits, '_'
// and '-'"), or null when it can.
const char* CustomLevelNameFault(const char* name);
// The folder that holds the custom levels, ending in '/': from $XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share; "" when neither can be used.
std::string CustomLevelsFolder();
// The path of one of a level's files ("level.json", "level.hlc", "proof.hdm"); "" when the
// name is refused or there is no folder.
std::string CustomLevelFile(const char* name, const char* file);
// The custom levels there, by name in name order (folders with a valid name holding a
// level.json or its autosave).
std::vector<std::string> CustomLevelNames();
// An autosave newer than the level's file (or with no file) waits to be recovered.
bool CustomLevelHasAutosave(const char* name);
// The level has a proof made on its current level.hlc (the proof's file hash is the hash of
// the level file's bytes as they are now).
bool CustomLevelProved(const char* name);

// Starts a custom level's location file in the state (files and hooks as set) as a demo starts
// a level: 3 lives, score 0, the pause off, the camera turned to yaw 0. With from, the player
// starts there instead of at its entity. False with a reason when the file does not read or
// has no player start.
bool StartCustomLevel(GameState& g, const std::vector<uint8_t>& bytes, const Vec3* from, std::string* error);
// Plays the demo headless on the custom level's file in a fresh state, comparing every hash
// line: true when it plays to its end with its expect met, else false with why.
bool CheckCustomLevelDemo(const Demo& demo, const std::vector<uint8_t>& levelBytes, PackageSystem* files,
                          std::string* error);
