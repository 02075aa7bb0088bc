// SPDX-License-Identifier: GPL-3.0-or-later
// Frames between ticks: a frame drawn part of the way between two ticks shows the actors and
// the view's eye that part of the way between the poses the two ticks left (angles the short
// way round), and puts the tick's own values back when it ends; the part comes from the
// timer's game-tick slot.
#include "FakeClock.h"

#include "game/Actor.h"
#include "game/GameState.h"
#include "screens/FrameBlend.h"

#include <gtest/gtest.h>

namespace {

struct BlendFixture : public ::testing::Test {
    void SetUp() override {
        frameBlend.Reset();
        g.gameState = GAME_PLAY;
        slot = g.actors.Add();
        ASSERT_GE(slot, 0);
    }
    void TearDown() override { frameBlend.Reset(); }

    void Tick(const Vec3& position, const Vec3& rotation, const Camera& eye) {
        Actor& a = *g.actors.slots[slot];
        a.position = position;
        a.rotation = rotation;
        frameBlend.NoteTick(g, eye);
    }

    GameState g;
    int slot = -1;
};

Camera Eye(float x, float yaw) {
    Camera c;
    c.position = {x, 100.0f, 0.0f};
    c.rotation = {10.0f, yaw, 0.0f};
    return c;
}

TEST_F(BlendFixture, AFrameHalfWayShowsPosesHalfWay) {
    struct Case {
        float fraction;
        float x;    // the actor's and the eye's x
        float yaw;  // the actor's and the eye's yaw: 350 to 10 the short way
    };
    const Case cases[] = {{0.0f, 0.0f, 350.0f}, {0.5f, 5.0f, 360.0f}, {0.25f, 2.5f, 355.0f}, {1.0f, 10.0f, 10.0f}};
    Tick({0, 0, 0}, {0, 350, 0}, Eye(0, 350));
    const Camera last = Eye(10, 10);
    Tick({10, 20, -4}, {0, 10, 0}, last);
    for (const Case& c : cases) {
        Camera eye = last;
        {
            const BlendedFrame frame(g, eye, c.fraction);
            const Actor& a = *g.actors.slots[slot];
            EXPECT_FLOAT_EQ(a.position.x, c.x) << c.fraction;
            EXPECT_FLOAT_EQ(a.position.y, 2.0f * c.x) << c.fraction;
            EXPECT_FLOAT_EQ(a.position.z, -0.4f * c.x) << c.fraction;
            EXPECT_FLOAT_EQ(a.rotation.y, c.yaw) << c.fraction;
            EXPECT_FLOAT_EQ(eye.position.x, c.x) << c.fraction;
            EXPECT_FLOAT_EQ(eye.rotation.y, c.yaw) << c.fraction;
        }
        const Actor& a = *g.actors.slots[slot];
        EXPECT_EQ(a.position.x, 10.0f) << "the tick's own pose is back";
        EXPECT_EQ(a.position.y, 20.0f);
        EXPECT_EQ(a.rotation.y, 10.0f);
        EXPECT_EQ(eye.position.x, 10.0f);
        EXPECT_EQ(eye.rotation.y, 10.0f);
    }
}

// Nothing is blended across a jump (a level start), before two ticks are seen, or for an eye
// the developer moved since the tick.
TEST_F(BlendFixture, JumpsAndMovedEyesAreShownAsTheyAre) {
    Tick({0, 0, 0}, {}, Eye(0, 0));
    Camera eye = Eye(10, 0);
    Tick({10, 0, 0}, {}, eye);
    ++g.levelStarts;
    Tick({50, 0, 0}, {}, eye);
    {
        const BlendedFrame frame(g, eye, 0.5f);
        EXPECT_EQ(g.actors.slots[slot]->position.x, 50.0f) << "no blend across a level start";
    }
    Tick({60, 0, 0}, {}, eye);
    Camera dragged = Eye(99, 0);
    {
        const BlendedFrame frame(g, dragged, 0.5f);
        EXPECT_FLOAT_EQ(g.actors.slots[slot]->position.x, 55.0f);
        EXPECT_EQ(dragged.position.x, 99.0f) << "a dragged eye stays where it was dragged";
    }
}

TEST(TickFraction, ThePartOfTheTickPeriodSinceTheLastTick) {
    const FakeClockScope scope;
    timer.Init(TIMER_TICK_COUNT);
    timer.SetInterval(1, 20);
    EXPECT_EQ(timer.TicksDue(1), 0u);
    EXPECT_FLOAT_EQ(TickFraction(), 0.0f);
    FakeClock::current->Advance(10);
    EXPECT_FLOAT_EQ(TickFraction(), 0.5f);
    FakeClock::current->Advance(15);
    EXPECT_EQ(timer.TicksDue(1), 1u);
    EXPECT_FLOAT_EQ(TickFraction(), 0.25f);  // 5 ms into the next period
    FakeClock::current->Advance(40);
    EXPECT_FLOAT_EQ(TickFraction(), 1.0f) << "never past the last tick's pose";
}

}  // namespace
