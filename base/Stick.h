// SPDX-License-Identifier: GPL-3.0-or-later
// Joystick 0's stick as the game steers by it: the two axes (0...65535, centre 32767) mapped
// to -1...1, a small dead zone, the direction made unit length, and the stick's angle in
// degrees (forward 0, right 90, back 180, left 270). The player's steering and the Mouse
// statistics page both read the stick this way.
#pragma once

#include <cstdint>

struct StickDirection {
    float x = 0.0f;      // -1 (left) ... 1 (right); 0 inside the dead zone
    float y = 0.0f;      // -1 (forward) ... 1 (back); 0 inside the dead zone
    float angle = 0.0f;  // degrees, 0 <= angle < 360 (0 when the stick is centred)
};

// From the two raw axes, 0...65535 with the centre at 32767.
StickDirection ReadStickDirection(uint32_t rawX, uint32_t rawY);
