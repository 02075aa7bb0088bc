// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a level file into actors, with no window: entity names matched by the per-kind
// table, models and skins, the player's narrowed box, the first camera, collision bodies for
// slots below 128 only, and the load's own steps (the loading bar, the texture set, a failed
// load leaving the old level); in the live game, the HUD labels of a level start and the
// player's light.
#include "tests/game/GameFixture.h"

#include "base/StopRequest.h"
#include "game/EntityKinds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace gamefixture;

struct NameCase {
    const char* entity;
    const char* kind;  // null: nothing is made
    const char* skin;
};

const NameCase kNameCases[] = {
    {"player", "player", "tunnik.tga"},
    {"player_prop", "player", "tunnik.tga"},
    {"foot", "foot", "foot.tga"},
    {"spike_row", "spikes", "nettle.tga"},
    {"spike", "spikes", "nettle.tga"},
    {"keyhole", "key", "key_duvir.tga"},
    {"Key1", nullptr, nullptr},
    {"exit_door", "exit", "door.tga"},
    {"platform3", "platform", "textures\\01\\platform.tga"},
    {"enemy_ant", "enemy", "enemy_ant.tga"},
    {"enemy_bat", nullptr, nullptr},  // no enemy_bat.hmd
    {"collapse_1", "collapse", "textures\\01\\platform.tga"},
    {"player_dance", nullptr, nullptr},  // only in the end sequence
    {"players", nullptr, nullptr},
    {"light_top", nullptr, nullptr},
};

class EntityNames : public GameTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(EntityNames, BecomeTheActorsOfTheirKind) {
    const NameCase& c = GetParam();
    WriteLevel("01", Level("Names", {Entity(c.entity, {5, 6, 7})}));
    g.levelNumber = 1;
    ASSERT_EQ(LoadLevel(g), LEVEL_LOADED);
    BuildLevelActors(g);
    const Actor* actor = g.actors.slots[0].get();
    if (c.kind == nullptr) {
        EXPECT_EQ(actor, nullptr);
        return;
    }
    ASSERT_NE(actor, nullptr);
    EXPECT_STREQ(actor->kind, c.kind);
    EXPECT_STREQ(actor->name, c.entity);
    EXPECT_STREQ(actor->textureName, c.skin);
    ASSERT_NE(actor->model, nullptr);
    // Its key frames are loaded; the vertices are blended from them when it is drawn.
    EXPECT_GT(actor->model->frameCount, 0);
    EXPECT_NE(actor->model->Frame(0), nullptr);
    EXPECT_NE(g.collision.Body(0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, EntityNames, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.entity); });

TEST_F(GameTest, TwoPlayersBothActTheLaterIsThePlayer) {
    WriteLevel("01", Level("Two", {Entity("player", {0, 0, 0}), Entity("key1"),
                                   Entity("player", {50, 0, 0})}));
    g.levelNumber = 1;
    ASSERT_EQ(LoadLevel(g), LEVEL_LOADED);
    BuildLevelActors(g);
    EXPECT_EQ(SlotsOfKind(g, "player"), (std::vector<int>{0, 2}));
    EXPECT_EQ(g.playerSlot, 2u);
    EXPECT_EQ(g.Player(), g.actors.slots[2].get());
    EXPECT_FLOAT_EQ(g.lastGround.x, 50.0f);
}

// The light drawn with the player is one of the live game's assets, loaded once at start-up.
TEST_F(LiveGameTest, TheLiveAssetsHoldThePlayersLight) {
    EXPECT_GT(playerLight.frameCount, 0);
}

TEST_F(GameTest, AMissingEnemyModelFreesItsSlotForTheNextActor) {
    WriteLevel("01", Level("Bats", {Entity("enemy_bat"), Entity("key1"), Entity("enemy_ant")}));
    g.levelNumber = 1;
    ASSERT_EQ(LoadLevel(g), LEVEL_LOADED);
    BuildLevelActors(g);
    EXPECT_EQ(SlotsOfKind(g, "key"), (std::vector<int>{0}));
    EXPECT_EQ(SlotsOfKind(g, "enemy"), (std::vector<int>{1}));
    EXPECT_EQ(g.actors.slots[2], nullptr);
}

// A route point is matched as an enemy and dropped when no model has its name: that is no
// missing file, so only the enemy's own missing model is named on the console.
TEST_F(GameTest, RoutePointsWithoutModelsAreDroppedWithoutAMissingFileLine) {
    WriteLevel("01", Level("Routes", {Entity("enemy_ant"), Entity("enemy_ant_route00"),
                                      Entity("enemy_ant_route01"), Entity("enemy_bat"),
                                      Entity("enemy_bat_route00"), Entity("enemy_route7")}));
    g.levelNumber = 1;
    ASSERT_EQ(LoadLevel(g), LEVEL_LOADED);
    console.Clear();
    packageSystem.reportedNames.clear();  // each name is reported once per process
    BuildLevelActors(g);
    EXPECT_EQ(SlotsOfKind(g, "enemy"), (std::vector<int>{0}));
    std::vector<std::string> lines;
    for (const auto& line : console.log) {
        if (line[0] != '\0') {
            lines.push_back(line);
        }
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Data file enemy_bat.hmd is missing",
                                               "Data file enemy_route7.hmd is missing"}));
}

TEST_F(GameTest, AnyOtherMissingModelLeavesAnInertActor) {
    fs::remove(Folder() / "keys.hmd");
    WriteLevel("01", Level("Inert", {Entity("key1", {1, 2, 3}), Entity("spike")}));
    g.levelNumber = 1;
    ASSERT_EQ(LoadLevel(g), LEVEL_LOADED);
    BuildLevelActors(g);
    WriteModels();
    const Actor* inert = g.actors.slots[0].get();
    ASSERT_NE(inert, nullptr);
    EXPECT_STREQ(inert->kind, "");
    EXPECT_EQ(inert->model, nullptr);
    EXPECT_EQ(g.collision.Body(0), nullptr);
    EXPECT_EQ(SlotsOfKind(g, "spikes"), (std::vector<int>{1}));
}

TEST_F(GameTest, ActorsFromSlot128OnHaveNoCollisionBody) {
    std::vector<LocationEntityData> keys;
    for (int i = 0; i < 300; ++i) {
        keys.push_back(Entity("key" + std::to_string(i), {static_cast<float>(i), 0, 0}));
    }
    WriteLevel("01", Level("Many", keys));
    g.levelNumber = 1;
    ASSERT_EQ(LoadLevel(g), LEVEL_LOADED);
    BuildLevelActors(g);
    // The table holds 256; the rest are ignored.
    EXPECT_EQ(SlotsOfKind(g, "key").size(), static_cast<size_t>(kMaxActors));
    EXPECT_STREQ(g.actors.slots[255]->name, "key255");
    EXPECT_NE(g.collision.Body(127), nullptr);
    for (int slot = 128; slot < kMaxActors; ++slot) {
        ASSERT_EQ(g.collision.Body(slot), nullptr) << slot;
    }
}

TEST_F(GameTest, ThePlayersBoxIsNarrowedAndTheCameraStandsInFrontOfIt) {
    WriteLevel("01", Level("Boxes", {Entity("key1", {30, 0, 0}), Entity("player", {5, 20, -5},
                                                                          {0, 90, 0})}));
    g.levelNumber = 1;
    ASSERT_EQ(LoadLevel(g), LEVEL_LOADED);
    BuildLevelActors(g);
    ASSERT_NE(g.Player(), nullptr);
    const CollisionBox& box = g.collision.Body(1)->boxes[0];
    EXPECT_EQ(box.active, 1);
    EXPECT_FLOAT_EQ(box.minimumOffset.x, kPlayerMin.x * 0.7f);
    EXPECT_FLOAT_EQ(box.maximumOffset.z, kPlayerMax.z * 0.7f);
    EXPECT_FLOAT_EQ(box.maximumOffset.y, kPlayerMax.y);  // the height stays
    EXPECT_FLOAT_EQ(box.position.y, 20.0f);
    const CollisionBox& keyBox = g.collision.Body(0)->boxes[0];
    EXPECT_FLOAT_EQ(keyBox.minimumOffset.x, kPropMin.x);  // keys keep their width
    // Yaw 90 faces +x: the camera is 10 units along it.
    EXPECT_NEAR(g.camera.position.x, 15.0f, 1e-4f);
    EXPECT_NEAR(g.camera.position.z, -5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(g.camera.position.y, 20.0f);
}

TEST_F(GameTest, TheFootStartsHighWithItsDescent) {
    WriteLevel("01", Level("Foot", {Entity("foot", {0, 10, 0})}));
    g.levelNumber = 1;
    ASSERT_EQ(LoadLevel(g), LEVEL_LOADED);
    BuildLevelActors(g);
    const Actor* foot = g.actors.slots[0].get();
    ASSERT_NE(foot, nullptr);
    EXPECT_FLOAT_EQ(foot->position.y, 410.0f);
    EXPECT_EQ(foot->step, 66);
}

TEST_F(GameTest, LongNamesAreCutToTheirFields) {
    const std::string name = "enemy_" + std::string(40, 'x');
    WriteBoxModel(name + ".hmd", kPropMin, kPropMax);
    WriteLevel("01", Level("Long", {Entity(name)}));
    g.levelNumber = 1;
    ASSERT_EQ(LoadLevel(g), LEVEL_LOADED);
    BuildLevelActors(g);
    const Actor* enemy = g.actors.slots[0].get();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(std::string(enemy->name), name.substr(0, 19));
    EXPECT_EQ(std::string(enemy->textureName), (name + ".tga").substr(0, 49));
}

// Records what the load asks of the loading screen and the texture cache.
std::vector<float> loadingSteps;
std::vector<std::string> cachedTextures;
int purges = 0;

TEST_F(GameTest, TheLoadingBarStepsOncePerObjectAndNeverShowsFull) {
    loadingSteps.clear();
    cachedTextures.clear();
    purges = 0;
    GameHooks hooks;
    hooks.showLoading = [](float progress) { loadingSteps.push_back(progress); };
    hooks.cacheTexture = [](const char* name) { cachedTextures.push_back(name); };
    hooks.purgeTextures = [] { ++purges; };
    g.hooks = &hooks;
    WriteLevel("01", Level("Four", {Entity("player")}, 4));
    g.levelNumber = 1;
    ASSERT_EQ(LoadLevel(g), LEVEL_LOADED);
    EXPECT_EQ(loadingSteps, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(cachedTextures, (std::vector<std::string>{"textures\\tile0.tga",
                                                        "textures\\tile1.tga",
                                                        "textures\\tile2.tga",
                                                        "textures\\tile3.tga"}));
    EXPECT_EQ(purges, 1);
    g.hooks = nullptr;
}

// A stop request (the program is ending) raised while the third texture loads ends the
// preload there; the load itself still finishes.
TEST_F(GameTest, AStopRequestEndsTheTexturePreloadEarly) {
    cachedTextures.clear();
    GameHooks hooks;
    hooks.cacheTexture = [](const char* name) {
        cachedTextures.push_back(name);
        if (cachedTextures.size() == 3) {
            stopRequest.Raise();
        }
    };
    g.hooks = &hooks;
    WriteLevel("01", Level("Stopped", {Entity("player")}, 8));
    g.levelNumber = 1;
    const bool loaded = LoadLevel(g) == LEVEL_LOADED;
    stopRequest.Clear();
    g.hooks = nullptr;
    EXPECT_TRUE(loaded);
    EXPECT_EQ(cachedTextures.size(), 3u);
    EXPECT_STREQ(g.level->name, "Stopped");
}

TEST_F(GameTest, ALoadSetsTheStateAndClearsParticles) {
    WriteLevel("07", Level("Seventh", {Entity("player")}));
    g.levelNumber = 7;
    ParticleSpawn spark;
    spark.ageRate = 0.01f;
    g.particles.Spawn(spark);
    ASSERT_EQ(LoadLevel(g), LEVEL_LOADED);
    EXPECT_EQ(g.gameState, GAME_PLAY);
    EXPECT_EQ(g.loadedLevel, 7u);
    EXPECT_STREQ(g.level->name, "Seventh");
    EXPECT_EQ(g.particles.pool[0].active, 0);
}

// The live game's HUD shows a level's name and the scores when the level starts.
TEST_F(LiveGameTest, ALevelStartShowsItsNameAndTheScoresInTheHud) {
    WriteLevel("07", Level("Seventh", {Entity("player")}));
    g.levelNumber = 7;
    g.highScore = 1234;
    g.score = 56;
    StartLevel(g);
    ASSERT_EQ(g.gameState, GAME_PLAY);
    PlayLiveGameEvents();
    EXPECT_EQ(LabelText(levelNamePanel, 0), "Seventh");
    EXPECT_EQ(LabelText(scorePanel, 0), "High-score:01234");
    EXPECT_EQ(LabelText(scorePanel, 1), "Score:00056");
}

TEST_F(GameTest, AFailedLoadKeepsTheOldLevel) {
    WriteLevel("01", Level("Kept", {Entity("player")}));
    g.levelNumber = 1;
    ASSERT_EQ(LoadLevel(g), LEVEL_LOADED);
    g.levelNumber = 2;
    EXPECT_EQ(LoadLevel(g), LEVEL_MISSING);
    EXPECT_STREQ(g.level->name, "Kept");
    EXPECT_EQ(g.loadedLevel, 2u);
}

TEST(LevelPath, NumbersAreTwoDigitsOrMore) {
    char path[kLevelPathBytes];
    const struct {
        uint32_t level;
        const char* path;
    } cases[] = {{1, "levels\\01.hlc"}, {12, "levels\\12.hlc"}, {100, "levels\\100.hlc"}};
    for (const auto& c : cases) {
        LevelPath(c.level, path, sizeof path);
        EXPECT_STREQ(path, c.path);
    }
}

TEST(LevelMusic, EachWorldOfFiveLevelsHasItsTrack) {
    const struct {
        uint32_t level;
        uint32_t world;
        const char* track;
    } cases[] = {
        {1, 1, "sound\\music_level.ogg"},   {5, 1, "sound\\music_level.ogg"},
        {6, 2, "sound\\music_level2.ogg"},  {10, 2, "sound\\music_level2.ogg"},
        {11, 3, "sound\\music_level3.ogg"}, {15, 3, "sound\\music_level3.ogg"},
        {16, 4, "sound\\music_level4.ogg"}, {20, 4, "sound\\music_level4.ogg"},
        {21, 5, "sound\\music_level4.ogg"}, {0, 1, "sound\\music_level.ogg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LevelWorld(c.level), c.world) << c.level;
        EXPECT_STREQ(LevelMusic(c.level), c.track) << c.level;
    }
}

// The load asks for its world's track as an event; the rules themselves do not change.
TEST_F(GameTest, ALevelLoadAsksForItsWorldsMusic) {
    const struct {
        uint32_t level;
        const char* name;
        const char* track;
    } cases[] = {{3, "03", "sound\\music_level.ogg"}, {7, "07", "sound\\music_level2.ogg"}};
    for (const auto& c : cases) {
        WriteLevel(c.name, Level("Music", {Entity("player")}));
        g.levelNumber = c.level;
        g.events.Clear();
        ASSERT_EQ(LoadLevel(g), LEVEL_LOADED);
        int plays = 0;
        for (int i = 0; i < g.events.count; ++i) {
            if (g.events.list[i].kind == EVENT_MUSIC_PLAY) {
                ++plays;
                EXPECT_STREQ(g.events.list[i].text, c.track) << c.level;
            }
        }
        EXPECT_EQ(plays, 1) << c.level;
    }
}

TEST(EntityKinds, EveryRowMatchesItsOwnNameAndNoOtherRowsName) {
    for (const EntityKind& row : kEntityKinds) {
        for (const EntityKind& other : kEntityKinds) {
            EXPECT_EQ(EntityKindMatches(row, other.entityName), &row == &other)
                << row.entityName << " / " << other.entityName;
        }
    }
}

}  // namespace
