// SPDX-License-Identifier: GPL-3.0-or-later
// The camera: the one eye every 3D scene is drawn through. The frame functions copy its
// position and rotation into the view; in play it follows the camera the game's state places,
// and the mouse drags and the CAMERA_POS / CAMERA_ROT commands move it.
#pragma once

#include "base/Camera.h"

extern Camera camera;
