// SPDX-License-Identifier: GPL-3.0-or-later
// The view: the eye, the field of view, the frustum and the matrices and viewport of the last
// 3D set-up, one record for the program, and the view modes that use it: the perspective
// world view, the fixed perspective over the HUD, the 800 x 600 top-left 2D layer, and the
// frustum test that skips location objects which cannot be seen. The view also takes what the
// pointer and the wheel left in the input state: the world point under the pointer and the
// wheel's zoom.
#pragma once

#include "base/VectorMath.h"

#include <cstdint>

// Fog, frustum, saved matrices and the eye of the 3D view.
// The rules' field of view in play (the follow camera's): the player's VID_FOV stands for it.
constexpr float kPlayFieldOfView = 30.0f;

struct ViewState {
    float fogStart = 1.0f;           // LOCATION_FOG_START
    float fogEnd = 100.0f;           // LOCATION_FOG_END
    uint8_t updateFrustum = 1;       // DEBUG_FRUSTUM; 0 freezes culling
    float frustum[6][4] = {};        // right, left, bottom, top, far, near; inside where > 0
    int32_t savedViewport[4] = {};   // GL_VIEWPORT at the last SetupView3D
    double savedModelview[16] = {};  // GL_MODELVIEW_MATRIX after the camera transform
    double savedProjection[16] = {}; // GL_PROJECTION_MATRIX
    float position[3] = {0, 0, 0};   // eye position x, y, z
    float pitch = 0.0f;              // degrees, positive looks down
    float yaw = 0.0f;                // degrees, 0 faces +z, 90 faces +x
    float roll = 0.0f;
    float fieldOfView = 60.0f;       // vertical, degrees (VID_FOV, mouse wheel)
    // The player's field of view in play (VID_FOV, saved): the rules' own in play (the follow
    // camera's kPlayFieldOfView) scaled to it, so the title's and the endings' stay theirs.
    float playFieldOfView = 30.0f;
};

extern ViewState viewState;

// The perspective world view from the eye in viewState (saving its matrices and viewport for
// picking and flare projection), and the frustum planes when updateFrustum is set.
void SetupView3D();
// The fixed perspective used over the HUD.
void SetupFixedView3D();
// The 2D layer: 800 x 600 virtual units over the picture, origin at the top left.
void Begin2D();
// The six planes of the current projection and model-view.
void ExtractFrustum();
// 1 when the sphere is inside or crosses all six planes.
int SphereInFrustum(float x, float y, float z, float radius);

// The world point under a window pixel, read back from the depth buffer through the view
// saved at its last 3D set-up. x, y: the pointer in window units, y down from the top. Leaves
// out unchanged when the saved matrices do not invert (no 3D view set up yet).
void UnprojectScreenPoint(int32_t x, int32_t y, Vec3* out);

// What the input state holds for the view since the last call: the pointer's move turned
// into mouse3D (with a context), and each wheel notch towards the screen narrowing the field
// of view by 5 (away: widening it). The main loop calls it after every event.
void ApplyInputToView();

struct CommandTable;
// VID_FOV, LOCATION_FOG_START, LOCATION_FOG_END and DEBUG_FRUSTUM (render/ViewCommands.cpp).
extern const CommandTable viewCommands;
