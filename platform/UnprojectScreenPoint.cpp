// The world point under a window pixel: the depth buffer's value at that pixel mapped back
// through the matrices and viewport the renderer saved at its last 3D view set-up. Kept apart
// from the pure maths so that users of those need neither GL nor the renderer. When the saved
// matrices do not invert (no 3D view set up yet) out is left as it was.
#include <GL/gl.h>
#include <GL/glu.h>

#include "platform/Renderer.h"
#include "platform/UnprojectScreenPoint.h"
#include "base/VectorMath.h"

void UnprojectScreenPoint(int32_t x, int32_t y, Vec3* out) {
    const ViewState& view = renderer.view;
    const int32_t windowY = view.savedViewport[3] - y;
    GLfloat depth = 0.0f;
    glReadPixels(x, windowY, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    GLdouble wx = 0.0;
    GLdouble wy = 0.0;
    GLdouble wz = 0.0;
    if (gluUnProject(static_cast<GLdouble>(x), static_cast<GLdouble>(windowY),
                     static_cast<GLdouble>(depth), view.savedModelview, view.savedProjection,
                     view.savedViewport, &wx, &wy, &wz) != GL_TRUE) {
        return;
    }
    out->x = static_cast<float>(wx);
    out->y = static_cast<float>(wy);
    out->z = static_cast<float>(wz);
}
