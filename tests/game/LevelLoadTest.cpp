// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a level file into actors, with no window: entity names matched by the per-kind
// table, models and skins, the player's narrowed box, the first camera, collision bodies for
// slots below 128 only, and the load's own steps (the loading bar, the texture set, the HUD
// labels, a failed load leaving the old level).
#include "tests/game/GameFixture.h"

#include "base/StopRequest.h"
#include "game/EntityKinds.h"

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
    levelNumber = 1;
    ASSERT_EQ(LoadLevel(), LEVEL_LOADED);
    BuildLevelActors();
    const Actor* actor = actorTable.slots[0].get();
    if (c.kind == nullptr) {
        EXPECT_EQ(actor, nullptr);
        return;
    }
    ASSERT_NE(actor, nullptr);
    EXPECT_STREQ(actor->kind, c.kind);
    EXPECT_STREQ(actor->name, c.entity);
    EXPECT_STREQ(actor->textureName, c.skin);
    ASSERT_NE(actor->model, nullptr);
    EXPECT_FALSE(actor->model->vertices.empty());  // frame 0 is built
    EXPECT_NE(collisionSet.Body(0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, EntityNames, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.entity); });

TEST_F(GameTest, TwoPlayersBothActTheLaterIsThePlayer) {
    WriteLevel("01", Level("Two", {Entity("player", {0, 0, 0}), Entity("key1"),
                                   Entity("player", {50, 0, 0})}));
    levelNumber = 1;
    ASSERT_EQ(LoadLevel(), LEVEL_LOADED);
    BuildLevelActors();
    EXPECT_EQ(SlotsOfKind("player"), (std::vector<int>{0, 2}));
    EXPECT_EQ(playerSlot, 2u);
    EXPECT_EQ(player, actorTable.slots[2].get());
    EXPECT_FLOAT_EQ(lastGround.x, 50.0f);
    EXPECT_GT(playerLight.frameCount, 0);
}

TEST_F(GameTest, AMissingEnemyModelFreesItsSlotForTheNextActor) {
    WriteLevel("01", Level("Bats", {Entity("enemy_bat"), Entity("key1"), Entity("enemy_ant")}));
    levelNumber = 1;
    ASSERT_EQ(LoadLevel(), LEVEL_LOADED);
    BuildLevelActors();
    EXPECT_EQ(SlotsOfKind("key"), (std::vector<int>{0}));
    EXPECT_EQ(SlotsOfKind("enemy"), (std::vector<int>{1}));
    EXPECT_EQ(actorTable.slots[2], nullptr);
}

TEST_F(GameTest, AnyOtherMissingModelLeavesAnInertActor) {
    fs::remove(Folder() / "keys.hmd");
    WriteLevel("01", Level("Inert", {Entity("key1", {1, 2, 3}), Entity("spike")}));
    levelNumber = 1;
    ASSERT_EQ(LoadLevel(), LEVEL_LOADED);
    BuildLevelActors();
    WriteModels();
    const Actor* inert = actorTable.slots[0].get();
    ASSERT_NE(inert, nullptr);
    EXPECT_STREQ(inert->kind, "");
    EXPECT_TRUE(inert->model == nullptr || inert->model->vertices.empty());
    EXPECT_EQ(collisionSet.Body(0), nullptr);
    EXPECT_EQ(SlotsOfKind("spikes"), (std::vector<int>{1}));
}

TEST_F(GameTest, ActorsFromSlot128OnHaveNoCollisionBody) {
    std::vector<LocationEntityData> keys;
    for (int i = 0; i < 300; ++i) {
        keys.push_back(Entity("key" + std::to_string(i), {static_cast<float>(i), 0, 0}));
    }
    WriteLevel("01", Level("Many", keys));
    levelNumber = 1;
    ASSERT_EQ(LoadLevel(), LEVEL_LOADED);
    BuildLevelActors();
    // The table holds 256; the rest are ignored.
    EXPECT_EQ(SlotsOfKind("key").size(), static_cast<size_t>(kMaxActors));
    EXPECT_STREQ(actorTable.slots[255]->name, "key255");
    EXPECT_NE(collisionSet.Body(127), nullptr);
    for (int slot = 128; slot < kMaxActors; ++slot) {
        ASSERT_EQ(collisionSet.Body(slot), nullptr) << slot;
    }
}

TEST_F(GameTest, ThePlayersBoxIsNarrowedAndTheCameraStandsInFrontOfIt) {
    WriteLevel("01", Level("Boxes", {Entity("key1", {30, 0, 0}), Entity("player", {5, 20, -5},
                                                                          {0, 90, 0})}));
    levelNumber = 1;
    ASSERT_EQ(LoadLevel(), LEVEL_LOADED);
    BuildLevelActors();
    ASSERT_NE(player, nullptr);
    const CollisionBox& box = collisionSet.Body(1)->boxes[0];
    EXPECT_EQ(box.active, 1);
    EXPECT_FLOAT_EQ(box.minimumOffset.x, kPlayerMin.x * 0.7f);
    EXPECT_FLOAT_EQ(box.maximumOffset.z, kPlayerMax.z * 0.7f);
    EXPECT_FLOAT_EQ(box.maximumOffset.y, kPlayerMax.y);  // the height stays
    EXPECT_FLOAT_EQ(box.position.y, 20.0f);
    const CollisionBox& keyBox = collisionSet.Body(0)->boxes[0];
    EXPECT_FLOAT_EQ(keyBox.minimumOffset.x, kPropMin.x);  // keys keep their width
    // Yaw 90 faces +x: the camera is 10 units along it.
    EXPECT_NEAR(camera.position.x, 15.0f, 1e-4f);
    EXPECT_NEAR(camera.position.z, -5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(camera.position.y, 20.0f);
}

TEST_F(GameTest, TheFootStartsHighWithItsDescent) {
    WriteLevel("01", Level("Foot", {Entity("foot", {0, 10, 0})}));
    levelNumber = 1;
    ASSERT_EQ(LoadLevel(), LEVEL_LOADED);
    BuildLevelActors();
    const Actor* foot = actorTable.slots[0].get();
    ASSERT_NE(foot, nullptr);
    EXPECT_FLOAT_EQ(foot->position.y, 410.0f);
    EXPECT_EQ(foot->step, 66);
}

TEST_F(GameTest, LongNamesAreCutToTheirFields) {
    const std::string name = "enemy_" + std::string(40, 'x');
    WriteBoxModel(name + ".hmd", kPropMin, kPropMax);
    WriteLevel("01", Level("Long", {Entity(name)}));
    levelNumber = 1;
    ASSERT_EQ(LoadLevel(), LEVEL_LOADED);
    BuildLevelActors();
    const Actor* enemy = actorTable.slots[0].get();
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
    gameHooks.showLoading = [](float progress) { loadingSteps.push_back(progress); };
    gameHooks.cacheTexture = [](const char* name) { cachedTextures.push_back(name); };
    gameHooks.purgeTextures = [] { ++purges; };
    WriteLevel("01", Level("Four", {Entity("player")}, 4));
    levelNumber = 1;
    ASSERT_EQ(LoadLevel(), LEVEL_LOADED);
    EXPECT_EQ(loadingSteps, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(cachedTextures, (std::vector<std::string>{"textures\\tile0.tga",
                                                        "textures\\tile1.tga",
                                                        "textures\\tile2.tga",
                                                        "textures\\tile3.tga"}));
    EXPECT_EQ(purges, 1);
}

// A stop request (the program is ending) raised while the third texture loads ends the
// preload there; the load itself still finishes.
TEST_F(GameTest, AStopRequestEndsTheTexturePreloadEarly) {
    cachedTextures.clear();
    gameHooks.cacheTexture = [](const char* name) {
        cachedTextures.push_back(name);
        if (cachedTextures.size() == 3) {
            stopRequest.Raise();
        }
    };
    WriteLevel("01", Level("Stopped", {Entity("player")}, 8));
    levelNumber = 1;
    const bool loaded = LoadLevel() == LEVEL_LOADED;
    stopRequest.Clear();
    gameHooks.cacheTexture = nullptr;
    EXPECT_TRUE(loaded);
    EXPECT_EQ(cachedTextures.size(), 3u);
    EXPECT_STREQ(levelLocation.name, "Stopped");
}

TEST_F(GameTest, ALoadSetsTheStateTheHudAndClearsParticles) {
    WriteLevel("07", Level("Seventh", {Entity("player")}));
    levelNumber = 7;
    highScore = 1234;
    score = 56;
    ParticleSpawn spark;
    spark.ageRate = 0.01f;
    particleSystem.Spawn(spark);
    ASSERT_EQ(LoadLevel(), LEVEL_LOADED);
    EXPECT_EQ(gameState, GAME_PLAY);
    EXPECT_EQ(loadedLevel, 7u);
    EXPECT_EQ(LabelText(levelNamePanel, 0), "Seventh");
    EXPECT_EQ(LabelText(scorePanel, 0), "High-score:01234");
    EXPECT_EQ(LabelText(scorePanel, 1), "Score:00056");
    EXPECT_EQ(particleSystem.pool[0].active, 0);
}

TEST_F(GameTest, AFailedLoadKeepsTheOldLevel) {
    WriteLevel("01", Level("Kept", {Entity("player")}));
    levelNumber = 1;
    ASSERT_EQ(LoadLevel(), LEVEL_LOADED);
    levelNumber = 2;
    EXPECT_EQ(LoadLevel(), LEVEL_MISSING);
    EXPECT_STREQ(levelLocation.name, "Kept");
    EXPECT_EQ(loadedLevel, 2u);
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

TEST(EntityKinds, EveryRowMatchesItsOwnNameAndNoOtherRowsName) {
    for (const EntityKind& row : kEntityKinds) {
        for (const EntityKind& other : kEntityKinds) {
            EXPECT_EQ(EntityKindMatches(row, other.entityName), &row == &other)
                << row.entityName << " / " << other.entityName;
        }
    }
}

}  // namespace
