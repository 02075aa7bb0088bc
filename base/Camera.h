// SPDX-License-Identifier: GPL-3.0-or-later
// An eye in the world: a position and its angles, moved along them and aimed at a point. The
// game's state keeps the camera its rules place (the follow camera), and the view draws
// through the platform's camera, which copies it. Angles are degrees: rotation.x is the pitch
// (positive looks down), rotation.y the yaw (0 looks along +z, 90 along +x), rotation.z the roll.
#pragma once

#include "base/VectorMath.h"

struct Camera {
    Vec3 position;
    Vec3 rotation;

    // Along the view direction.
    void MoveForward(float distance);
    // Horizontally at right angles to the view, towards yaw + 90 for positive distances.
    void MoveSideways(float distance);
    // Along the view's downward axis (pitch + 90); negative distances move up.
    void MoveDown(float distance);
    // Turns yaw and pitch so the view points at the world point; roll and position stay.
    void LookAt(float x, float y, float z);
};
