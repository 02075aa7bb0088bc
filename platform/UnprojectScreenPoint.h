// SPDX-License-Identifier: GPL-3.0-or-later
// The world point under a window pixel, read back from the depth buffer through the view the
// renderer saved at its last 3D set-up. It lives with the renderer because it reads the GL
// context and the renderer's saved matrices; the mouse handler fills InputState.mouse3D with
// it.
#pragma once

#include "base/VectorMath.h"

#include <cstdint>

// x, y: the pointer in window units, y down from the top. Leaves out unchanged when the saved
// matrices do not invert (no 3D view set up yet).
void UnprojectScreenPoint(int32_t x, int32_t y, Vec3* out);
