// SPDX-License-Identifier: GPL-3.0-or-later
// The view set-ups and the plain GL quads the drawing tests share: an eye at the origin looking
// down -z (the view most read-back tests draw through), and a quad in the 2D layer or at a depth
// in the 3D view, in the current colour.
#pragma once

#include "render/View.h"

#include <GL/gl.h>

// The eye at the origin looking down -z, level, with the frustum following it.
inline void LookDownMinusZ(float fieldOfView = 60.0f) {
    viewState = ViewState();
    viewState.yaw = 180.0f;
    viewState.fieldOfView = fieldOfView;
    viewState.updateFrustum = 1;
}

// The rectangle from (x0, y0) to (x1, y1) in the 2D layer's units.
inline void Quad2D(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glVertex2f(x1, y0);
    glEnd();
}

// The square of half-side `half` round the z axis at depth z, facing the eye.
inline void QuadAtDepth(float half, float z) {
    glBegin(GL_QUADS);
    glVertex3f(-half, -half, z);
    glVertex3f(half, -half, z);
    glVertex3f(half, half, z);
    glVertex3f(-half, half, z);
    glEnd();
}
