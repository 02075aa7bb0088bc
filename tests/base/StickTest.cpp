// SPDX-License-Identifier: GPL-3.0-or-later
// The stick's direction: axes mapped to -1...1, a dead zone around the centre, the direction
// made unit length, and the angle clockwise from forward.
#include "base/Stick.h"

#include <gtest/gtest.h>

namespace {

struct StickCase {
    uint32_t x, y;
    float dx, dy, angle;
};

TEST(StickDirection, AxesAndAngleFromTheReading) {
    const StickCase cases[] = {
        {32767, 32767, 0, 0, 0},             // centred: inside the dead zone
        {32767, 0, 0, -1, 0},                // forward
        {65535, 32767, 1, 0, 90},            // right
        {32767, 65535, 0, 1, 180},           // back
        {0, 32767, -1, 0, 270},              // left
        {65535, 0, 0.7071068f, -0.7071068f, 45},
        {0, 65535, -0.7071068f, 0.7071068f, 225},
        {0, 0, -0.7071068f, -0.7071068f, 315},
        {32900, 32767, 0, 0, 0},             // 0.004 right: still the dead zone
    };
    for (const StickCase& c : cases) {
        const StickDirection d = ReadStickDirection(c.x, c.y);
        EXPECT_NEAR(d.x, c.dx, 1e-4f) << c.x << ", " << c.y;
        EXPECT_NEAR(d.y, c.dy, 1e-4f) << c.x << ", " << c.y;
        EXPECT_NEAR(d.angle, c.angle, 0.01f) << c.x << ", " << c.y;
    }
}

}  // namespace
