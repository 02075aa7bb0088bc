// SPDX-License-Identifier: GPL-3.0-or-later
// Enemies through real ticks: the route look-up, a route of three points looping back, a
// 10-unit leg of three steps and a snap, the facing rule, an enemy without a route, the
// animation loop over the model's frames and the collision box that follows the enemy.
#include "PlayFixture.h"

#include "game/Actor.h"
#include "game/PlaySteps.h"
#include "world/CollisionSet.h"
#include "world/Location.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr Vec3 kEnemyMin{-5, 0, -5};
constexpr Vec3 kEnemyMax{5, 10, 5};

LocationData RouteLevel(const std::vector<Vec3>& points) {
    LocationData level;
    level.entities.push_back(Entity("enemy_bat", {500, 0, 500}));
    for (size_t i = 0; i < points.size(); ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "enemy_bat_route%02zu", i);
        level.entities.push_back(Entity(name, points[i]));
    }
    return level;
}

class EnemyTest : public PlayTest {
protected:
    // An enemy as the level build makes it: placed on its point 00 when there is one.
    Actor* AddEnemy(int frames = 4) {
        const int slot = AddActor("enemy", "enemy_bat", {500, 0, 500}, kEnemyMin, kEnemyMax, frames);
        Actor* e = ActorAt(slot);
        int target = -1;
        if (RouteLookup(*g.level, e->name, 0, &target)) {
            e->hasRoute = 1;
            e->target = target;
            e->position = g.level->entities[target]->position;
        }
        return e;
    }
};

class Enemies : public EnemyTest {};

TEST_F(Enemies, RouteLookupFindsPointsByNumber) {
    ASSERT_TRUE(LoadLevel(RouteLevel({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}})));
    struct Case {
        const char* name;
        int n;
        bool found;
        int index;
    };
    const Case cases[] = {{"enemy_bat", 0, true, 1}, {"enemy_bat", 2, true, 3},
                          {"enemy_bat", 3, false, 77}, {"enemy_ba", 0, false, 77},
                          {"Enemy_bat", 0, false, 77}};
    for (const Case& c : cases) {
        int index = 77;
        EXPECT_EQ(RouteLookup(*g.level, c.name, c.n, &index), c.found) << c.name << " " << c.n;
        EXPECT_EQ(index, c.index) << c.name << " " << c.n;
    }
}

TEST_F(Enemies, ThreePointsAreVisitedInOrderAndLoopBack) {
    ASSERT_TRUE(LoadLevel(RouteLevel({{0, 0, 0}, {20, 0, 0}, {20, 0, 20}})));
    Actor* e = AddEnemy();
    std::vector<int> aims;
    int lastTarget = e->target;
    for (int t = 0; t < 120; ++t) {
        UpdateActors(g);
        if (e->target != lastTarget) {
            aims.push_back(e->step);
            lastTarget = e->target;
        }
    }
    ASSERT_GE(aims.size(), 5u);
    EXPECT_EQ(std::vector<int>(aims.begin(), aims.begin() + 5), (std::vector<int>{1, 2, 0, 1, 2}));
    EXPECT_EQ(e->hasRoute, 1);
}

struct FacingCase {
    const char* name;
    Vec3 to;
    float yaw;
};

void PrintTo(const FacingCase& c, std::ostream* os) {
    *os << c.name;
}

class Facing : public EnemyTest, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(Facing, FacesItsTargetByTheRule) {
    const FacingCase& c = GetParam();
    ASSERT_TRUE(LoadLevel(RouteLevel({{0, 0, 0}, c.to})));
    Actor* e = AddEnemy();
    UpdateActors(g);  // at point 00: snaps and aims at 01
    UpdateActors(g);
    // Straight along z the angle helper's guard for a zero horizontal span shows as 0.015.
    EXPECT_NEAR(e->rotation.y, c.yaw, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Facing,
                         ::testing::Values(FacingCase{"PlusX", {40, 0, 0}, 90},
                                           FacingCase{"MinusX", {-40, 0, 0}, 90},
                                           FacingCase{"PlusZ", {0, 0, 40}, 0},
                                           FacingCase{"MinusZ", {0, 0, -40}, 180},
                                           FacingCase{"Up", {0, 40, 0}, 90}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Enemies, ATenUnitLegIsThreeStepsAndASnap) {
    ASSERT_TRUE(LoadLevel(RouteLevel({{0, 0, 0}, {10, 0, 0}})));
    Actor* e = AddEnemy();
    const int slot = 0;
    UpdateActors(g);  // snaps onto 00 and aims at 01
    ASSERT_EQ(e->step, 1);
    const float expected[] = {1.9f, 3.8f, 5.7f, 10.0f};
    const float boxAt[] = {1.9f, 3.8f, 5.7f, 5.7f};  // the snap leaves the box behind
    for (int t = 0; t < 4; ++t) {
        UpdateActors(g);
        EXPECT_NEAR(e->position.x, expected[t], 1e-4f) << "tick " << t;
        EXPECT_NEAR(g.collision.Body(slot)->boxes[0].position.x, boxAt[t], 1e-4f) << t;
    }
    EXPECT_EQ(e->step, 0) << "after the last point the enemy heads back to 00";
}

TEST_F(Enemies, AnEnemyWithoutRouteStandsAndAnimates) {
    LocationData level;
    level.entities.push_back(Entity("enemy_bat", {7, 8, 9}));
    level.entities.push_back(Entity("enemy_bat_route01", {50, 0, 0}));
    ASSERT_TRUE(LoadLevel(level));
    Actor* e = AddEnemy(4);
    e->position = {7, 8, 9};
    std::vector<int> frames;
    for (int t = 0; t < 14; ++t) {
        UpdateActors(g);
        frames.push_back(e->currentFrame);
    }
    EXPECT_EQ(e->hasRoute, 0);
    EXPECT_FLOAT_EQ(e->position.x, 7.0f);
    EXPECT_FLOAT_EQ(e->position.z, 9.0f);
    // 0.3 per tick over frames 0 to 3 (ten additions of 0.3 come to just under 3.0 in
    // floats); at 4.2 there is no frame 4 and the loop restarts.
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 0}));
    EXPECT_FLOAT_EQ(e->animTime, 0.0f);
}

TEST_F(Enemies, AnEnemyStartsAtItsFirstRoutePoint) {
    ASSERT_TRUE(LoadLevel(RouteLevel({{30, 0, -30}, {60, 0, -30}})));
    Actor* e = AddEnemy();
    EXPECT_FLOAT_EQ(e->position.x, 30.0f);
    EXPECT_FLOAT_EQ(e->position.z, -30.0f);
}

}  // namespace
