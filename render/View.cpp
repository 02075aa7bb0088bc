// SPDX-License-Identifier: GPL-3.0-or-later
// The three view modes and the culling test: the perspective world view from the eye in
// ViewState (saving its matrices and viewport for picking and flare projection), the
// fixed perspective used over the HUD, the 800 x 600 top-left 2D layer, and the six frustum
// planes with the sphere test that skips location objects which cannot be seen.
//
// The world view keeps the aspect ratio 4/3 whatever the window's shape: the picture is the
// largest 4:3 rectangle of the window (the renderer's layout, GL's viewport), with black bars
// beside it, so nothing is stretched. Fog is never switched on (nothing sets the fog switch),
// so the far plane stays at 2500.
#include "render/View.h"

#include "platform/Renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

constexpr double kAspect = 4.0 / 3.0;
constexpr double kNearPlane = 10.0;
constexpr double kFarPlane = 2500.0;
constexpr double kFixedFieldOfView = 60.0;
constexpr double kFixedNearPlane = 1.0;

}  // namespace

ViewState viewState;

void SetupView3D() {
    ViewState& view = viewState;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(view.fieldOfView, kAspect, kNearPlane, kFarPlane);

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);

    // Camera transform: pitch, then yaw (turned so that yaw 0 faces +z), then roll, then the
    // eye position.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(view.pitch, 1.0f, 0.0f, 0.0f);
    glRotatef(view.yaw - 180.0f, 0.0f, -1.0f, 0.0f);
    glRotatef(view.roll, 0.0f, 0.0f, 1.0f);
    glTranslatef(-view.position[0], -view.position[1], -view.position[2]);

    glGetDoublev(GL_MODELVIEW_MATRIX, view.savedModelview);
    glGetDoublev(GL_PROJECTION_MATRIX, view.savedProjection);
    glGetIntegerv(GL_VIEWPORT, view.savedViewport);

    glColor3f(1.0f, 1.0f, 1.0f);
    glDisable(GL_FOG);

    if (view.updateFrustum) {
        ExtractFrustum();
    }
}

void SetupFixedView3D() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFixedFieldOfView, kAspect, kFixedNearPlane, kFarPlane);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Begin2D() {
    const PictureLayout& layout = renderer.layout;
    // The picture's size in pixels: the 800 x 600 layer covers the picture, not the bars.
    const double width = layout.picture[2];
    const double height = layout.picture[3];
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, width, 0.0, height);
    // Flip y so that it grows downwards from the top edge.
    glScalef(1.0f, -1.0f, 1.0f);
    glTranslatef(0.0f, static_cast<float>(-height), 0.0f);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(static_cast<float>(width) / kVirtualWidth, static_cast<float>(height) / kVirtualHeight,
             1.0f);

    glBindTexture(GL_TEXTURE_2D, 0);
    glColor3f(1.0f, 1.0f, 1.0f);
}

void ExtractFrustum() {
    ViewState& view = viewState;
    float p[16];
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);

    // Clip matrix K = P x M (column-major).
    float k[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            k[4 * i + j] = m[4 * i + 0] * p[j] + m[4 * i + 1] * p[4 + j] +
                           m[4 * i + 2] * p[8 + j] + m[4 * i + 3] * p[12 + j];
        }
    }

    // Each plane is row 3 of K plus or minus one of rows 0 to 2: right, left, bottom, top,
    // far, near.
    static constexpr int kRow[6] = {0, 0, 1, 1, 2, 2};
    static constexpr float kSign[6] = {-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
    for (int plane = 0; plane < 6; ++plane) {
        float* f = view.frustum[plane];
        for (int e = 0; e < 4; ++e) {
            f[e] = k[3 + 4 * e] + kSign[plane] * k[kRow[plane] + 4 * e];
        }
        const float length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        if (length > 0.0f) {
            for (int e = 0; e < 4; ++e) {
                f[e] /= length;
            }
        }
    }
}

int SphereInFrustum(float x, float y, float z, float radius) {
    for (const float* f : viewState.frustum) {
        // Touching the outside counts as outside.
        if (f[0] * x + f[1] * y + f[2] * z + f[3] <= -radius) {
            return 0;
        }
    }
    return 1;
}

void UnprojectScreenPoint(int32_t x, int32_t y, Vec3* out) {
    const ViewState& view = viewState;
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

void ApplyInputToView() {
    InputState& in = inputState;
    if (in.pointerMoved != 0) {
        in.pointerMoved = 0;
        if (renderer.context != nullptr) {
            Vec3 point{in.mouse3D[0], in.mouse3D[1], in.mouse3D[2]};
            UnprojectScreenPoint(in.pointerX, in.pointerY, &point);
            in.mouse3D[0] = point.x;
            in.mouse3D[1] = point.y;
            in.mouse3D[2] = point.z;
        }
    }
    viewState.fieldOfView -= 5.0f * static_cast<float>(in.wheelSteps);
    in.wheelSteps = 0;
}
