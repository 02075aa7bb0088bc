// SPDX-License-Identifier: GPL-3.0-or-later
// The view's camera: where the picture is seen from, made from the camera the rules place.
// When a solid (a solid location object, a platform's body) stands between the rules' eye
// and the hero, the eye moves in along its line to the hero until nothing does, so the hero
// is never hidden and the eye never sits inside a wall or under the floor; it eases back out
// once the way is clear. A solid right beside the hero is looked over: the line turns up,
// a few degrees a placement, until it clears it, and back down the same way. Enemies, keys and the other actors never move it. The rules' own
// camera (g.camera, which the stick steers by) is left as it is, so nothing here changes a
// tick or a state hash; the view keeps only its own easing between placements.
#pragma once

#include "base/Camera.h"
#include "base/VectorMath.h"

#include <cstdint>

struct GameState;

// How far the eye keeps from a solid it stops in front of: more than the view's near plane
// (10), so the solid is never cut open by it.
constexpr float kViewCameraMargin = 12.0f;

struct ViewCamera {
    float distance = -1.0f;  // the eye's distance from the hero last placement; < 0: none yet
    uint8_t raised = 0;      // the last placement looked over a solid beside the hero
    float raise = 0.0f;      // degrees the eye's line is turned up (eased towards the turn wanted)

    // The view's camera for the state's latest placement of the rules' camera (one call per
    // placement: the way out eases by a step per call). With no hero the rules' camera.
    Camera Place(const GameState& g);
    // Forgets the easing (a level start, a new game): the next placement starts afresh.
    void Reset();
};

extern ViewCamera viewCamera;

// The point of the hero the eye keeps in sight: the middle of its collision box.
Vec3 ViewCameraTarget(const GameState& g);
// The fraction (0 to 1) of the way from `from` to `to` that is clear of every solid of the
// state, each solid grown by `margin` (a solid that holds `from` once grown is taken at its
// own size; one that holds it at its own size, such as a trigger the hero stands in, is not
// counted).
float ClearFraction(const GameState& g, const Vec3& from, const Vec3& to, float margin);
