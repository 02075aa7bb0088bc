// SPDX-License-Identifier: GPL-3.0-or-later
// The stick's normalised direction and angle.
#include "base/Stick.h"

#include <cmath>

namespace {

constexpr float kAxisRange = 65535.0f;
constexpr float kDeadZone = 0.01f;
constexpr float kDegreesPerRadian = 57.29577951308232f;

float Axis(uint32_t position) {
    return (static_cast<float>(position) / kAxisRange - 0.5f) * 2.0f;
}

}  // namespace

StickDirection ReadStickDirection(uint32_t rawX, uint32_t rawY) {
    StickDirection d;
    float x = Axis(rawX);
    float y = Axis(rawY);
    const float length = std::sqrt(x * x + y * y);
    if (x > -kDeadZone && x < kDeadZone) {
        x = 0.0f;
    }
    if (y > -kDeadZone && y < kDeadZone) {
        y = 0.0f;
    }
    if (x != 0.0f) {
        x /= length;
    }
    if (y != 0.0f) {
        y /= length;
    }
    // Rounding can put x a hair past 1, where asin has no value.
    float a = std::asin(std::fmax(-1.0f, std::fmin(1.0f, x))) * kDegreesPerRadian;
    if (y > 0.0f) {
        a = 180.0f - a;
    } else if (x < 0.0f) {
        a += 360.0f;
    }
    d.x = x;
    d.y = y;
    d.angle = a;
    return d;
}
