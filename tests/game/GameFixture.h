// SPDX-License-Identifier: GPL-3.0-or-later
// A data folder of the game's own made in the test: small box models under the names the
// per-kind table loads, and levels written with the location writer. The game reads it
// through the package system with no window and no GL, as a headless player would. Tests of
// the rules play a simulation of their own; tests of the live game (its HUD, its commands, its
// screens, the main loop's demo session) play the live game. Every test starts from the state
// at program start.
#pragma once

#include <gtest/gtest.h>

#include "base/ByteWriter.h"
#include "base/Console.h"
#include "base/DebugSwitches.h"
#include "formats/LocationWriter.h"
#include "formats/ModelWriter.h"
#include "game/Actor.h"
#include "game/DemoSession.h"
#include "game/FlowLines.h"
#include "game/GameFlow.h"
#include "game/GameHooks.h"
#include "game/GameState.h"
#include "game/LevelLoad.h"
#include "game/ParticleSystem.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "resources/PackageSystem.h"
#include "screens/LiveGame.h"
#include "world/CollisionSet.h"
#include "world/Location.h"
#include "render/View.h"

#include <cstdio>
#include <filesystem>
#include <memory>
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

// A state as a new simulation has it, made in place (tests hold on to it), reading through
// the same files; the locations it had go with it.
inline void ResetState(GameState& g) {
    PackageSystem* files = g.files;
    const auto fresh = std::make_unique<GameState>();
    g = *fresh;
    g.files = files;
    g.WritableLevel();
    g.WritableEndScene();
}

// The live game as at program start, with nothing loaded, no hooks, no key flags, the debug
// switches, the view and the demo session at their defaults. It plays in the program's own
// locations again; only its count of level starts runs on, as the HUD follows that count.
inline void ResetLiveGame() {
    DeleteAllActors(liveGame);
    levelLocation.Clear();
    endLocation.Clear();
    titleLocation.Clear();
    liveGame.Reset();
    gameHooks = GameHooks();
    camera = Camera();
    inputState = InputState();
    viewState.fieldOfView = ViewState().fieldOfView;
    debugSwitches = DebugSwitches();
    demoSession = DemoSession();
    liveGameView = LiveGameView();
}

// The test's data folder is the game's data folder while the suite runs, and the live game's
// assets (its samples, the HUD panels' labels, the player's light) come from it.
class GameDataSuite : public ::testing::Test {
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
        LoadLiveGameAssets();
    }

    // The tests after these in the same program find the data folder they started with.
    static void TearDownTestSuite() {
        ResetLiveGame();
        fs::remove_all(Folder());
        std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "%s", previousFolder);
    }

    static inline char previousFolder[sizeof packageSystem.folder] = {};
};

// The rules on a simulation of the test's own, reading the test's data folder.
class GameTest : public GameDataSuite {
protected:
    GameTest() : sim(&packageSystem), g(sim.state) {}

    void SetUp() override {
        fs::remove_all(Folder() / "levels");
        ResetState(g);
        ResetLiveGame();
        console.Clear();
    }
    void TearDown() override { ResetLiveGame(); }

    Simulation sim;
    GameState& g;
};

// The live game: the state the window plays, with its HUD, commands, screens and demo session.
class LiveGameTest : public GameDataSuite {
protected:
    // The live arrow keys in these tests mean what the demo keys U, D, L and R mean.
    void SetUp() override {
        fs::remove_all(Folder() / "levels");
        ResetLiveGame();
        console.Clear();
        controlSettings.style = CONTROL_CLASSIC;
    }
    void TearDown() override {
        ResetLiveGame();
        controlSettings = ControlSettings();
    }

    GameState& g = liveGame;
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
inline std::vector<int> SlotsOfKind(const GameState& g, const char* kind) {
    std::vector<int> slots;
    for (int i = 0; i < kMaxActors; ++i) {
        const Actor* a = g.actors.slots[i].get();
        if (a != nullptr && std::string(a->kind) == kind) {
            slots.push_back(i);
        }
    }
    return slots;
}

// A tick of the state as the live loop runs one: the input from the key flags (the debug keys
// only with the debug overlay on), the state's tick, the flags of the keys it took cleared, its
// flow lines printed to the console and its events dropped.
inline void LiveKeysTick(GameState& g) {
    const TickInput input = LiveTickInput();
    if (g.gameState == GAME_END) {
        EndSequenceTick(g, input);
    } else {
        PlayTick(g, input);
    }
    ClearTakenKeys(g);
    PrintFlowLines(g);
    g.events.Clear();
}

// A play tick with no key held, its flow lines printed and its events dropped.
inline void QuietTick(GameState& g) {
    PlayTick(g, TickInput{});
    PrintFlowLines(g);
    g.events.Clear();
}

}  // namespace gamefixture
