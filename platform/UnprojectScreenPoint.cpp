// SPDX-License-Identifier: GPL-3.0-or-later
// The world point under the pointer: the depth buffer's value at that pixel mapped back
// through the matrices and viewport the renderer saved at its last 3D view set-up. Kept apart
// from the pure maths so that users of those need neither GL nor the renderer. When the saved
// matrices do not invert (no 3D view set up yet) out is left as it was.
//
// The pointer comes in window units and is mapped into the drawable's pixels and onto the
// picture (a pointer over the bars takes the picture's nearest edge), since the picture is
// the only part of the window with a view behind it.
#include <GL/gl.h>
#include <GL/glu.h>

#include "platform/Renderer.h"
#include "platform/UnprojectScreenPoint.h"
#include "base/VectorMath.h"

void UnprojectScreenPoint(int32_t x, int32_t y, Vec3* out) {
    const ViewState& view = renderer.view;
    const PictureLayout& layout = renderer.layout;
    int32_t windowX = 0;
    int32_t windowY = 0;
    layout.PointerToDrawable(x, y, &windowX, &windowY);
    // The far edges belong to the rectangle but not to its pixels: read the last ones.
    const int32_t readX = windowX < layout.picture[0] + layout.picture[2] ? windowX : windowX - 1;
    const int32_t readY = windowY < layout.picture[1] + layout.picture[3] ? windowY : windowY - 1;
    GLfloat depth = 0.0f;
    glReadPixels(readX, readY, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    GLdouble wx = 0.0;
    GLdouble wy = 0.0;
    GLdouble wz = 0.0;
    if (gluUnProject(static_cast<GLdouble>(windowX), static_cast<GLdouble>(windowY),
                     static_cast<GLdouble>(depth), view.savedModelview, view.savedProjection,
                     view.savedViewport, &wx, &wy, &wz) != GL_TRUE) {
        return;
    }
    out->x = static_cast<float>(wx);
    out->y = static_cast<float>(wy);
    out->z = static_cast<float>(wz);
}
