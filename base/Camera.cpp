// SPDX-License-Identifier: GPL-3.0-or-later
// Camera movement along its angles and aiming at a point. The aiming works in 32-bit floats
// with pi taken as 3.141592654, which gives yaw in (-90, 270] and pitch in [-90, 90].
#include "base/Camera.h"

#include <cmath>

void Camera::MoveForward(float distance) {
    PointAtAngles(&position, &position, rotation.y, rotation.x, distance);
}

void Camera::MoveSideways(float distance) {
    PointAtAngles(&position, &position, rotation.y + 90.0f, 0.0f, distance);
}

void Camera::MoveDown(float distance) {
    PointAtAngles(&position, &position, rotation.y, rotation.x + 90.0f, distance);
}

void Camera::LookAt(float x, float y, float z) {
    constexpr float kPi = 3.141592654f;
    constexpr float kRadiansPerDegree = 0.017453292522222223f;
    const float dx = x - position.x;
    const float dy = y - position.y;
    const float dz = z - position.z;
    const float h = std::sqrt(dx * dx + dz * dz);
    // Straight above or below there is no heading: keep the yaw and look straight up or down.
    // At the camera's own position nothing changes.
    if (h == 0.0f) {
        if (dy > 0.0f) {
            rotation.x = -90.0f;
        } else if (dy < 0.0f) {
            rotation.x = 90.0f;
        }
        return;
    }
    const float nx = dx / h;
    const float nz = dz / h;
    const float l = std::sqrt(h * h + dy * dy);
    const float a = h / l;
    const float b = dy / l;
    const float theta = nz > 0.0f ? kPi - std::asin(nx) : std::asin(nx);
    const float phi = a > 0.0f ? kPi - std::asin(b) : std::asin(b);
    rotation.y = 180.0f - theta / kRadiansPerDegree;
    rotation.x = phi / kRadiansPerDegree - 180.0f;
}
