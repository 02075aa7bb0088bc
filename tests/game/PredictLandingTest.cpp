// SPDX-License-Identifier: GPL-3.0-or-later
// The landing prediction against a plain reference: 1000 steps testing every solid object
// through the collision set, exactly as the rules state it. The game's prediction skips
// objects the flight cannot reach and stops once it is below everything; on many generated
// levels, take-off points and yaws both must give the same point, bit for bit, leave the
// same last hit in the collision set and put the player's box back where it was.
#include "PlayFixture.h"

#include "game/Actor.h"
#include "game/PlaySteps.h"
#include "world/CollisionSet.h"
#include "world/Location.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// The rules as written, with nothing skipped.
Vec3 ReferenceLanding(GameState& g, const Vec3& p, float yaw) {
    const Location& level = *g.level;
    const Actor* player = g.Player();
    CollisionSet& collisionSet = g.collision;
    const int slot = static_cast<int>(g.playerSlot);
    CollisionBox& box = collisionSet.Body(slot)->boxes[0];
    const Vec3 saved = box.position;
    Vec3 s = p;
    s.y += 0.1f;
    Vec3 h;
    PointAtAngles(&h, &h, yaw, 0.0f, 2.25f);
    float w = -4.75f;
    for (int step = 0; step < 1000; ++step) {
        s.y -= w;
        w += 0.2f;
        s.x += h.x;
        s.z += h.z;
        for (int i = 0; i < level.objectCount; ++i) {
            const LocationObject& o = *level.objects[i];
            if ((o.model.flags & MF_SOLID) == 0) {
                continue;
            }
            const Mesh* m = o.model.Frame(0);
            box.position = s;
            if (!collisionSet.TestBox(slot, &m->boundsMin, &m->boundsMax, nullptr)) {
                continue;
            }
            const bool oneWay = std::strcmp(o.textureName, "textures\\01\\platform.tga") == 0;
            const uint8_t f = collisionSet.lastHit.face;
            if ((f == 1 || f == 2) && !oneWay) {
                h.x = 0.0f;
            } else if ((f == 3 || f == 4) && !oneWay) {
                h.z = 0.0f;
            } else if (f == 6 && player->velocity.y < 0.0f && !oneWay) {
                w = 0.0f;
            } else if (f == 5 && player->velocity.y > 0.0f &&
                       g.lastGround.y - player->position.y < 80.0f) {
                box.position = saved;
                return s;
            }
        }
    }
    box.position = saved;
    return p;
}

// Ledges, walls and floors scattered round the axis, some one-way, some not solid.
LocationData ScatteredLevel(std::mt19937* rng) {
    std::uniform_real_distribution<float> place(-300.0f, 300.0f);
    std::uniform_real_distribution<float> height(-150.0f, 200.0f);
    std::uniform_real_distribution<float> size(5.0f, 120.0f);
    LocationData level;
    for (int i = 0; i < 60; ++i) {
        const Vec3 lo{place(*rng), height(*rng), place(*rng)};
        const Vec3 hi{lo.x + size(*rng), lo.y + size(*rng) / 4.0f, lo.z + size(*rng)};
        const bool oneWay = i % 7 == 0;
        LocationObjectData o = SolidBox("box" + std::to_string(i), lo, hi,
                                        oneWay ? "textures\\01\\platform.tga" : "stone.tga");
        if (i % 11 == 0) {
            o.model.flags = 0;
        }
        level.objects.push_back(o);
    }
    return level;
}

struct Rising {
    const char* name;
    float velocityY;  // the real player's downward speed
};

class PredictLandingMatch : public PlayTest, public ::testing::WithParamInterface<Rising> {};

TEST_P(PredictLandingMatch, GivesTheReferenceAnswer) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(-250.0f, 250.0f);
    std::uniform_real_distribution<float> height(-100.0f, 150.0f);
    std::uniform_real_distribution<float> turn(0.0f, 360.0f);
    int landings = 0;
    for (int level = 0; level < 12; ++level) {
        ResetPlay();
        ASSERT_TRUE(LoadLevel(ScatteredLevel(&rng)));
        Actor* p = AddPlayer({0, 0, 0}, 0);
        for (int jump = 0; jump < 20; ++jump) {
            const Vec3 from{place(rng), height(rng), place(rng)};
            const float yaw = turn(rng);
            p->position = from;
            p->velocity.y = GetParam().velocityY;
            g.lastGround = {0, from.y + 10.0f, 0};
            g.collision.Body(0)->boxes[0].position = {1, 2, 3};
            g.collision.lastHit = CollisionHit{};
            const Vec3 expected = ReferenceLanding(g, from, yaw);
            const CollisionHit expectedHit = g.collision.lastHit;
            g.collision.lastHit = CollisionHit{};
            const Vec3 got = PredictLanding(g, from, yaw);
            ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                << "level " << level << " jump " << jump << ": " << got.y << " vs "
                << expected.y;
            EXPECT_EQ(g.collision.lastHit.face, expectedHit.face);
            EXPECT_EQ(std::memcmp(&g.collision.lastHit.push, &expectedHit.push,
                                  sizeof expectedHit.push),
                      0);
            EXPECT_FLOAT_EQ(g.collision.Body(0)->boxes[0].position.y, 2.0f);
            landings += got.y != from.y ? 1 : 0;
        }
    }
    if (GetParam().velocityY > 0.0f) {
        EXPECT_GT(landings, 30) << "the levels give real landings to compare";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PredictLandingMatch,
                         ::testing::Values(Rising{"AtRest", 0.1f}, Rising{"OnAnActor", 2.0f},
                                           Rising{"StillRising", -1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
