// SPDX-License-Identifier: GPL-3.0-or-later
// The view's camera against bodies of the collision set: a platform's body between the eye and
// the hero draws the eye in front of it, an enemy's (a bat's) never moves it; with the way
// clear the eye eases back out a step a placement; and the rules' camera is never changed.
#include "game/Actor.h"
#include "game/GameState.h"
#include "screens/ViewCamera.h"
#include "world/CollisionSet.h"
#include "world/Location.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// A hero at the origin with a body 20 high, the rules' eye 200 behind it along +z, and an
// actor of the given kind whose body, a wall 40 across, stands at z = 100 between them.
struct Scene {
    Location level;
    GameState g;

    explicit Scene(const char* between) {
        g.level = &level;
        g.gameState = GAME_PLAY;
        Body(0, "player", {0, 0, 0}, {-5, 0, -5}, {5, 20, 5});
        g.hasPlayer = 1;
        g.playerSlot = 0;
        Body(1, between, {0, 0, 100}, {-20, -20, -2}, {20, 40, 2});
        g.camera.position = {0, 10, 200};
        g.camera.LookAt(0, 10, 0);
    }
    void Body(int slot, const char* kind, const Vec3& at, const Vec3& min, const Vec3& max) {
        ASSERT_EQ(g.actors.Add(), slot);
        Actor& a = *g.actors.slots[slot];
        std::snprintf(a.kind, sizeof a.kind, "%s", kind);
        a.position = at;
        ASSERT_TRUE(g.collision.CreateBody(slot));
        g.collision.Body(slot)->SetBox(0, &min, &max, &a.position);
    }
};

TEST(ViewCameraBodies, PlatformsDrawTheEyeInAndEnemiesNever) {
    struct Case {
        const char* kind;
        bool movesIn;
    };
    for (const Case& c : {Case{"platform", true}, Case{"collapse", true}, Case{"enemy", false}, Case{"key", false}}) {
        Scene s(c.kind);
        const Camera rules = s.g.camera;
        ViewCamera view;
        const Camera eye = view.Place(s.g);
        EXPECT_EQ(s.g.camera.position.z, rules.position.z) << c.kind << ": the rules' camera stays";
        if (c.movesIn) {
            EXPECT_LT(eye.position.z, 100.0f - 2.0f - kViewCameraMargin + 0.5f) << c.kind;
            EXPECT_GT(eye.position.z, 30.0f) << c.kind;
            EXPECT_FLOAT_EQ(eye.rotation.y, rules.rotation.y) << c.kind << ": on the rules' line";
        } else {
            EXPECT_FLOAT_EQ(eye.position.z, rules.position.z) << c.kind;
        }
    }
}

TEST(ViewCameraBodies, TheEyeEasesBackOutOnceTheWayIsClear) {
    Scene s("platform");
    ViewCamera view;
    const float inZ = view.Place(s.g).position.z;
    s.g.actors.slots[1]->position.x = 500.0f;  // the platform moves away, its body with it
    s.g.collision.Body(1)->boxes[0].position.x = 500.0f;
    float last = inZ;
    int placements = 0;
    for (; placements < 100 && last < 199.9f; ++placements) {
        const float z = view.Place(s.g).position.z;
        EXPECT_GT(z, last);
        EXPECT_LE(z - last, 6.5f) << "a step a placement, not a jump";
        last = z;
    }
    EXPECT_GT(placements, 5);
    EXPECT_NEAR(last, 200.0f, 0.5f);
}

// A wall right beside the hero (nearer than the eye may come) is looked over: the eye's line
// swings up a few degrees a placement, never in one jump, the hero in sight at every
// placement, and swings back down the same way once the wall is gone.
TEST(ViewCameraBodies, TheEyeSwingsUpOverAWallBesideTheHeroAndBackDown) {
    Scene s("platform");
    s.g.actors.slots[1]->position.x = 500.0f;  // away at first: the rules' line is clear
    s.g.collision.Body(1)->boxes[0].position.x = 500.0f;
    ViewCamera view;
    for (int i = 0; i < 3; ++i) {
        view.Place(s.g);
    }
    ASSERT_EQ(view.raised, 0);
    const Vec3 target = ViewCameraTarget(s.g);
    const auto elevation = [&target](const Camera& eye) {
        const float dy = eye.position.y - target.y;
        const float across = std::sqrt((eye.position.x - target.x) * (eye.position.x - target.x) +
                                       (eye.position.z - target.z) * (eye.position.z - target.z));
        return std::atan2(dy, across) * 57.29578f;
    };
    const auto inSight = [&s, &target](const Camera& eye) {
        return ClearFraction(s.g, target, eye.position, 0.0f) > 0.999f;
    };
    Camera last = view.Place(s.g);
    float lastElevation = elevation(last);

    // The wall comes to z = 20, 40 high: the rules' line meets it a few units from the hero.
    s.g.actors.slots[1]->position = {0, 0, 20};
    s.g.collision.Body(1)->boxes[0].position = {0, 0, 20};
    int placements = 0;
    bool over = false;
    for (; placements < 60; ++placements) {
        const Camera eye = view.Place(s.g);
        const float e = elevation(eye);
        EXPECT_TRUE(inSight(eye)) << "placement " << placements;
        EXPECT_LE(e - lastElevation, 5.5f) << "placement " << placements << ": a swing, not a jump";
        EXPECT_LE(std::fabs(eye.rotation.x - last.rotation.x), 12.0f) << "placement " << placements;
        over = over || Distance(&target, &eye.position) > 30.0f;
        last = eye;
        lastElevation = e;
    }
    EXPECT_EQ(view.raised, 1);
    EXPECT_TRUE(over) << "the eye stands back over the wall in the end";
    EXPECT_GT(lastElevation, 20.0f);

    // The wall goes: the line swings back down, a few degrees a placement, to the rules' own.
    s.g.actors.slots[1]->position.x = 500.0f;
    s.g.collision.Body(1)->boxes[0].position.x = 500.0f;
    for (placements = 0; placements < 100 && view.raised != 0; ++placements) {
        const Camera eye = view.Place(s.g);
        const float e = elevation(eye);
        EXPECT_TRUE(inSight(eye));
        EXPECT_GE(e - lastElevation, -5.5f) << "placement " << placements;
        lastElevation = e;
    }
    EXPECT_EQ(view.raised, 0);
    EXPECT_GT(placements, 2);
}

}  // namespace
