// SPDX-License-Identifier: GPL-3.0-or-later
// The player-kind animation through real ticks and the actor pass: the jump's frames from
// the crouch to the held airborne frame and back to idle on landing, a prop's jump state
// decided by the play tick's ground flag, the idle loop, the end sequence's faster idle loop,
// the frames followed from animTime; and the crumble frames of a collapsing platform.
#include "PlayFixture.h"

#include "game/Actor.h"
#include "game/PlaySteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr float kTolerance = 1e-3f;

class Animation : public PlayTest {};

TEST_F(Animation, AJumpRunsFromTheCrouchToTheHeldFrameAndLandsIdle) {
    LocationData level;
    level.objects = {SolidBox("floor", {-500, -40, -500}, {500, 0, 500})};
    ASSERT_TRUE(LoadLevel(level));
    Actor* p = AddPlayer({0, 0, 0}, 0);
    Hold(kSpace);
    Tick();
    EXPECT_EQ(p->animState, 2);
    EXPECT_NEAR(p->animTime, 23.35f, kTolerance) << "23 at take-off, then one step";
    std::vector<int> frames = {p->currentFrame};
    while (g.onGround == 0) {
        Tick();
        frames.push_back(p->currentFrame);
        if (g.onGround == 0) {
            EXPECT_LE(p->animTime, 30.0f);
        }
    }
    EXPECT_EQ(frames[frames.size() - 2], 30) << "the airborne frame is held to the landing";
    EXPECT_EQ(p->animState, 0) << "the landing ends the jump";
    EXPECT_NEAR(p->animTime, 0.0f, kTolerance) << "30.15 is past the idle loop";
    EXPECT_EQ(p->currentFrame, 0);
    EXPECT_EQ(p->previousFrame, 30);
}

// A prop in the jump state: held in the air, ended on the ground once past frame 31.
struct PropCase {
    const char* name;
    uint8_t state;
    float time;
    uint8_t ground;
    uint8_t stateAfter;
    float timeAfter;
};

void PrintTo(const PropCase& c, std::ostream* os) {
    *os << c.name;
}

class PropAnimation : public PlayTest, public ::testing::WithParamInterface<PropCase> {};

TEST_P(PropAnimation, FollowsTheRules) {
    const PropCase& c = GetParam();
    const int slot = AddActor("player", "player_prop", {}, {-1, 0, -1}, {1, 2, 1}, 32);
    Actor* a = ActorAt(slot);
    a->animState = c.state;
    a->animTime = c.time;
    g.onGround = c.ground;
    UpdateActors(g);
    EXPECT_EQ(a->animState, c.stateAfter);
    EXPECT_NEAR(a->animTime, c.timeAfter, kTolerance);
    EXPECT_EQ(a->currentFrame, static_cast<int>(c.timeAfter + kTolerance));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropAnimation,
    ::testing::Values(PropCase{"IdleSteps", 0, 3.0f, 1, 0, 3.15f},
                      PropCase{"IdleLoops", 0, 11.9f, 1, 0, 0.0f},
                      PropCase{"IdleFromBelow", 0, -4.0f, 1, 0, 0.0f},
                      PropCase{"RunStartsAt12", 1, 2.0f, 1, 1, 12.0f},
                      PropCase{"RunLoops", 1, 22.8f, 1, 1, 12.0f},
                      PropCase{"JumpStartsAt23", 2, 5.0f, 0, 2, 23.0f},
                      PropCase{"JumpHeldInTheAir", 2, 29.9f, 0, 2, 30.0f},
                      PropCase{"LandingFramesPlayOut", 2, 31.5f, 1, 2, 31.85f},
                      PropCase{"LandedAfterFrame31", 2, 31.9f, 1, 0, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Animation, TheEndSequenceIdlesFasterOverNineFrames) {
    const int slot = AddActor("player", "player_dance", {}, {-1, 0, -1}, {1, 2, 1}, 9);
    Actor* a = ActorAt(slot);
    a->animState = 1;  // the end sequence plays only the idle loop
    std::vector<int> frames;
    for (int t = 0; t < 20; ++t) {
        UpdateEndSequenceActors(g);
        frames.push_back(a->currentFrame);
    }
    // 0.48 a tick: 9.12 is past the loop on the 19th tick.
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8,
                                        8, 0, 0}));
    EXPECT_EQ(a->animState, 1);
}

TEST_F(Animation, ACollapsingPlatformShowsItsCrumbleOnlyOnceStarted) {
    const int slot = AddActor("collapse", "collapse1", {}, {-10, -2, -10}, {10, 0, 10}, 8);
    Actor* a = ActorAt(slot);
    UpdateActors(g);
    EXPECT_EQ(a->currentFrame, 0);
    a->animTime = 4.5f;
    UpdateActors(g);
    EXPECT_EQ(a->currentFrame, 4);
    EXPECT_EQ(a->previousFrame, 0);
    EXPECT_FLOAT_EQ(a->animTime, 4.5f) << "the crumble advances only under the player";
}

}  // namespace
