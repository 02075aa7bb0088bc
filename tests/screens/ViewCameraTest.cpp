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

}  // namespace
