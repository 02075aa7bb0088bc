// SPDX-License-Identifier: GPL-3.0-or-later
// A data folder of the game's own made in the test: small box models under the names the
// per-kind table loads, and levels written with the location writer. The game reads it
// through the package system with no window and no GL, as a headless player would. Every
// test starts from the game's state at program start.
#pragma once

#include <gtest/gtest.h>

#include "base/ByteWriter.h"
#include "base/Console.h"
#include "base/DebugSwitches.h"
#include "formats/LocationWriter.h"
#include "formats/ModelWriter.h"
#include "game/Actor.h"
#include "game/GameFlow.h"
#include "game/GameGlobals.h"
#include "game/GameHooks.h"
#include "game/LevelLoad.h"
#include "game/ParticleSystem.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "resources/PackageSystem.h"
#include "world/CollisionSet.h"
#include "world/Location.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace gamefixture {

namespace fs = std::filesystem;

// The player's model spans 20 x 40 x 20 units standing on its origin.
const Vec3 kPlayerMin = {-10, 0, -10};
const Vec3 kPlayerMax = {10, 40, 10};
const Vec3 kPropMin = {-4, 0, -4};
const Vec3 kPropMax = {4, 8, 4};

inline fs::path Folder() {
    static const fs::path folder = "gamedata_" + std::to_string(getpid());
    return folder;
}

inline void WriteBoxModel(const std::string& name, const Vec3& lo, const Vec3& hi) {
    const fs::path path = Folder() / name;
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(WriteModel(path.string(), BoxModel(lo, hi)));
}

inline LocationEntityData Entity(const std::string& name, Vec3 position = {},
                                 Vec3 rotation = {}) {
    LocationEntityData e;
    e.name = name;
    e.position = position;
    e.rotation = rotation;
    return e;
}

// A level with `objects` solid floor tiles (each with its own texture name) and the entities.
inline LocationData Level(const std::string& name, std::vector<LocationEntityData> entities,
                          int objects = 1) {
    LocationData level;
    level.name = name;
    for (int i = 0; i < objects; ++i) {
        LocationObjectData object;
        object.name = "floor" + std::to_string(i);
        object.textureName = "textures\\tile" + std::to_string(i) + ".tga";
        const float x = 100.0f * static_cast<float>(i);
        object.model = BoxModel({x - 50, -10, -50}, {x + 50, 0, 50}, MF_SOLID);
        level.objects.push_back(object);
    }
    level.entities = std::move(entities);
    return level;
}

// levels\<file>.hlc, e.g. "01" or "end".
inline void WriteLevel(const std::string& file, const LocationData& level) {
    fs::create_directories(Folder() / "levels");
    ASSERT_TRUE(WriteLocation((Folder() / "levels" / (file + ".hlc")).string(), level));
}

inline void RemoveLevel(const std::string& file) {
    fs::remove(Folder() / "levels" / (file + ".hlc"));
}

// The models every kind of the table loads, except the enemy named enemy_bat.
inline void WriteModels() {
    for (const char* name : {"tunnik.hmd", "logo/tunnik.hmd", "foot.hmd"}) {
        WriteBoxModel(name, kPlayerMin, kPlayerMax);
    }
    for (const char* name : {"light.hmd", "keys.hmd", "door.hmd", "spikes.hmd", "platform.hmd",
                             "platform_collapse.hmd", "enemy_ant.hmd"}) {
        WriteBoxModel(name, kPropMin, kPropMax);
    }
}

// The game's globals as at program start, and nothing loaded.
inline void ResetGame() {
    DeleteAllActors();
    levelLocation.Clear();
    endLocation.Clear();
    titleLocation.Clear();
    particleSystem.Clear();
    gameState = GAME_TITLE;
    levelNumber = 0;
    loadedLevel = 0;
    lives = 3;
    score = 0;
    highScore = 0;
    air = 100.0f;
    levelComplete = 0;
    blipCountdown = 0;
    sceneClock = 0.0f;
    orbitMode = 0;
    orbitClock = 0.0f;
    playerSlot = 0;
    onGround = 0;
    lastGround = {};
    GameInit();
    camera = Camera();
    renderer.fadeAlpha = 0.0f;
    for (uint8_t& key : renderer.input.keys) {
        key = 0;
    }
    debugSwitches = DebugSwitches();
    gameHooks = GameHooks();
}

class GameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fs::remove_all(Folder());
        WriteModels();
        std::snprintf(previousFolder, sizeof previousFolder, "%s", packageSystem.folder);
        std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "%s",
                      Folder().string().c_str());
        levelNamePanel.Clear();
        scorePanel.Clear();
        completedPanel.Clear();
        LoadGameAssets();
    }

    // The tests after these in the same program find the data folder they started with.
    static void TearDownTestSuite() {
        ResetGame();
        fs::remove_all(Folder());
        std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "%s", previousFolder);
    }

    void SetUp() override {
        fs::remove_all(Folder() / "levels");
        ResetGame();
        console.Clear();
    }

    static inline char previousFolder[sizeof packageSystem.folder] = {};
};

// The text of a panel's label, read back from its font cells.
inline std::string LabelText(const TextPanel& panel, int label) {
    std::string text;
    const TextLabel& l = panel.labels[label];
    for (int i = 0; i < l.length; ++i) {
        text += static_cast<char>(kFontCellOrder[l.glyphs[i]]);
    }
    return text;
}

// The actors of a kind, in slot order.
inline std::vector<int> SlotsOfKind(const char* kind) {
    std::vector<int> slots;
    for (int i = 0; i < kMaxActors; ++i) {
        const Actor* a = actorTable.slots[i].get();
        if (a != nullptr && std::string(a->kind) == kind) {
            slots.push_back(i);
        }
    }
    return slots;
}

}  // namespace gamefixture
