// SPDX-License-Identifier: GPL-3.0-or-later
// One triangle corner as models, location objects and text panels produce it and the drawing
// code sends it: 32 bytes, three per triangle, no index buffer.
#pragma once

#include "base/VectorMath.h"

struct ModelVertex {
    Vec3 position;
    Vec3 normal;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(ModelVertex) == 32, "ModelVertex is the 32-byte corner layout");
