// SPDX-License-Identifier: GPL-3.0-or-later
// The edited level made into a location in process, with the forge's own scene compiler, and
// kept as a custom level (game/CustomLevels.h): level.json and level.hlc written aside and
// renamed, so a save cut short keeps the files that were there.
#pragma once

#include "editor/LevelDocument.h"
#include "formats/LocationWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// The location the forge would make of the document (no lightmaps); false with a reason.
bool CompileLevel(const LevelDocument& doc, LocationData* out, float* quality, std::string* error);
// The location file: baked at the level's quality when bake is set. Empty with a reason when
// the level cannot be compiled.
std::vector<uint8_t> BuildLevelFile(const LevelDocument& doc, bool bake, std::string* error);

// Writes level.json (and, when built, level.hlc, baked) into the custom level's folder, making
// the folders it needs. On success the document counts as saved and any autosave is removed;
// false with a reason (the files there stay as they were).
bool SaveCustomLevel(LevelDocument& doc, const char* name, std::string* error);
// Writes the document beside the level as level.json.autosave; false with a reason.
bool AutosaveCustomLevel(const LevelDocument& doc, const char* name, std::string* error);
// Reads a custom level's level.json (or, with autosave, level.json.autosave).
bool LoadCustomLevel(LevelDocument& doc, const char* name, bool autosave, std::string* error);
// Writes bytes to path aside with the player's file mode; false with the reason.
bool WriteAside(const std::string& path, const std::string& bytes, std::string* error);
