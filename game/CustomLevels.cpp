// SPDX-License-Identifier: GPL-3.0-or-later
// The custom levels' folder and names.
#include "game/CustomLevels.h"

#include "base/BoundedRead.h"
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "resources/DataFiles.h"
#include "world/Location.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

// Finds, checks and starts the levels kept in named folders under the user's data folder. Paths to
// a level's files come from CustomLevelFile, which gives an empty string unless the name passes
// CustomLevelNameFault and a folder is known; the listing, autosave and proof checks take that as
// no file. CustomLevelProved compares only a stored hash and outcome, while CheckCustomLevelDemo
// replays the demo on a state set up by StartCustomLevel.
const char* CustomLevelNameFault(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return "is empty";
    }
    if (std::strlen(name) > static_cast<size_t>(kMaxCustomLevelName)) {
        return "is longer than 32 characters";
    }
    for (const char* c = name; *c != '\0'; ++c) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                           *c == '_' || *c == '-';
        if (!plain) {
            return "may hold only letters, digits, '_' and '-'";
        }
    }
    return nullptr;
}

std::string CustomLevelsFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over and HOME tried instead, so the folder does not depend on the
    // working directory.
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::string(dataHome) + "/halvek2/levels/";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/halvek2/levels/";
    }
    return "";
}

std::string CustomLevelFile(const char* name, const char* file) {
    const std::string folder = CustomLevelsFolder();
    if (folder.empty() || CustomLevelNameFault(name) != nullptr) {
        return "";
    }
    return folder + name + "/" + file;
}

namespace {

bool RegularFile(const std::string& path, struct stat* st) {
    // lstat reports on a link itself, so a symbolic link named level.json fails S_ISREG and counts
    // as absent.
    return !path.empty() && lstat(path.c_str(), st) == 0 && S_ISREG(st->st_mode);
}

}  // namespace

std::vector<std::string> CustomLevelNames() {
    std::vector<std::string> names;
    const std::string folder = CustomLevelsFolder();
    std::error_code ec;
    if (folder.empty()) {
        return names;
    }
    // With ec given, a folder that cannot be opened yields an empty range, so a player without
    // levels gets an empty list and not an exception.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        struct stat st {};
        if (CustomLevelNameFault(name.c_str()) == nullptr &&
            (RegularFile(CustomLevelFile(name.c_str(), "level.json"), &st) ||
             RegularFile(CustomLevelFile(name.c_str(), "level.json.autosave"), &st))) {
            names.push_back(name);
        }
    }
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

bool CustomLevelHasAutosave(const char* name) {
    struct stat autosave {};
    struct stat saved {};
    if (!RegularFile(CustomLevelFile(name, "level.json.autosave"), &autosave)) {
        return false;
    }
    if (!RegularFile(CustomLevelFile(name, "level.json"), &saved)) {
        return true;
    }
    // Equal times count as newer: an autosave at 100 s 5 ns against a save at 100 s 5 ns is
    // offered, one at 100 s 4 ns is not.
    return autosave.st_mtim.tv_sec > saved.st_mtim.tv_sec ||
           (autosave.st_mtim.tv_sec == saved.st_mtim.tv_sec && autosave.st_mtim.tv_nsec >= saved.st_mtim.tv_nsec);
}

bool CustomLevelProved(const char* name) {
    const std::string proofPath = CustomLevelFile(name, "proof.hdm");
    const std::string levelPath = CustomLevelFile(name, "level.hlc");
    if (proofPath.empty()) {
        return false;
    }
    Demo proof;
    DemoError error;
    std::vector<uint8_t> level;
    if (!LoadDemo(proofPath.c_str(), &proof, &error) ||
        !ReadBoundedFile(levelPath.c_str(), kMaxLocationFileBytes, FILE_NO_LINKS, &level).Ok()) {
        return false;
    }
    // Nothing is replayed here, which keeps the check cheap: only the hash and the expected
    // outcome are compared.
    return proof.fileHash == Fnv1a64(level.data(), level.size()) && proof.expect == DEMO_EXPECT_COMPLETED;
}

bool StartCustomLevel(GameState& g, const std::vector<uint8_t>& bytes, const Vec3* from, std::string* error) {
    // The state's former own level is let go before the new bytes are parsed, so after a false
    // return the state cannot go on with it.
    g.ownLevel = std::make_shared<Location>();
    g.level = g.ownLevel.get();
    g.levelBorrowed.borrowed = 0;
    Location& level = *g.level;
    if (bytes.empty() || level.Parse(bytes.data(), static_cast<uint32_t>(bytes.size())) == 0) {
        *error = "the level's location does not read";
        return false;
    }
    const int player = level.FindEntity("player");
    if (player < 0) {
        *error = "the level has no player start";
        return false;
    }
    if (from != nullptr) {
        // Only the parsed copy is changed, so the caller's bytes and their hash stay as they were.
        level.entities[player]->position = *from;
    }
    level.lightmaps.Build(level, true);
    g.lives = 3;
    g.score = 0;
    g.levelNumber = kCustomLevelNumber;
    g.loadedLevel = kCustomLevelNumber;
    g.gameState = GAME_PLAY;
    g.orbitMode = 0;
    g.orbitClock = 0.0f;
    g.stickSteering = 0;
    g.camera.rotation = Vec3{};
    ++g.cameraMoves;
    StartLevel(g);
    // StartLevel's success is read from the state it leaves behind.
    return g.gameState == GAME_PLAY && g.Player() != nullptr;
}

bool CheckCustomLevelDemo(const Demo& demo, const std::vector<uint8_t>& levelBytes, PackageSystem* files,
                   std::string* error) {
    // Compared before any state is built, since a play made on other bytes proves nothing about
    // these.
    if (demo.fileHash != Fnv1a64(levelBytes.data(), levelBytes.size())) {
        *error = "the play was made on another version of the level";
        return false;
    }
    GameState g;
    g.files = files;
    if (!StartCustomLevel(g, levelBytes, nullptr, error)) {
        return false;
    }
    DemoSession s;
    s.quiet = 1;
    if (!ContinueWithDemo(s, g, demo, "proof")) {
        *error = "the play does not start on the level";
        return false;
    }
    PlayDemoHeadless(s, g, nullptr, nullptr);
    if (s.result == DEMO_RESULT_DIFFERS) {
        char text[96];
        std::snprintf(text, sizeof text, "the play differs from the game at tick %u", s.differsAt);
        *error = text;
        return false;
    }
    // Matching hashes are not enough: a demo that expects completion but ends with a lost life is
    // refused here.
    if (s.result != DEMO_RESULT_ENDED || s.outcome != demo.expect) {
        *error = "the play does not end as it did";
        return false;
    }
    return true;
}
