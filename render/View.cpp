// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's three view modes and its culling test: the perspective world view from the
// eye in ViewState (saving its matrices and viewport for picking and flare projection), the
// fixed perspective used over the HUD, the 800 x 600 top-left 2D layer, and the six frustum
// planes with the sphere test that skips location objects which cannot be seen.
//
// The world view keeps the aspect ratio 4/3 whatever the window's shape: the picture is the
// largest 4:3 rectangle of the window (the renderer's layout, GL's viewport), with black bars
// beside it, so nothing is stretched. Fog is never switched on (nothing sets the fog switch),
// so the far plane stays at 2500.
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

void Renderer::SetupView3D() {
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

void Renderer::SetupFixedView3D() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFixedFieldOfView, kAspect, kFixedNearPlane, kFarPlane);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Renderer::Begin2D() {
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

void Renderer::ExtractFrustum() {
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

int Renderer::SphereInFrustum(float x, float y, float z, float radius) {
    for (const float* f : view.frustum) {
        // Touching the outside counts as outside.
        if (f[0] * x + f[1] * y + f[2] * z + f[3] <= -radius) {
            return 0;
        }
    }
    return 1;
}
