// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing primitives: any ModelVertex triangle list (models, unlit location
// objects, text panels) with the optional normals display, lightmapped location objects on the
// multitexture path or the two-pass blending fallback, and the two ways of setting GL lights
// (from a location's light list, or the fixed studio rig).
//
// Lightmapped triangles are drawn grouped by their lightmap sheet (render/LitMeshes.h): the
// corners are copied in sheet order and each sheet is one bind and one array draw, instead of
// one bind and one primitive per triangle; within a sheet they keep their stored order. The
// picture is the same except where two triangles of one object lie exactly on top of each
// other.
#include "render/Draw.h"

#include "platform/Renderer.h"

#include "render/LitMeshes.h"
#include "render/Passes.h"

#include "world/Lightmapper.h"
#include "world/Model.h"

#include <GL/gl.h>

#include <cstddef>
#include <vector>

namespace {

constexpr int kMaxGlLights = 8;
constexpr int kVertexStride = sizeof(ModelVertex);

void ApplyTransform(float x, float y, float z, float rotX, float rotY, float rotZ, float scaleX,
                    float scaleY, float scaleZ) {
    glTranslatef(x, y, z);
    glRotatef(rotY, 0.0f, 1.0f, 0.0f);
    glRotatef(rotX, 1.0f, 0.0f, 0.0f);
    glRotatef(rotZ, 0.0f, 0.0f, 1.0f);
    glScalef(scaleX, scaleY, scaleZ);
}

void DrawNormals(const ModelVertex* vertices, uint32_t vertexCount) {
    GLfloat saved[4];
    glGetFloatv(GL_CURRENT_COLOR, saved);
    glBegin(GL_LINES);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const Vec3& p = vertices[i].position;
        const Vec3& n = vertices[i].normal;
        glColor3f(0.0f, 0.0f, 1.0f);
        glVertex3f(p.x, p.y, p.z);
        glColor3f(1.0f, 0.0f, 0.0f);
        glVertex3f(p.x + n.x, p.y + n.y, p.z + n.z);
    }
    glEnd();
    glColor4fv(saved);
}

void SetLight(int n, const GLfloat diffuse[4], const GLfloat position[4]) {
    static const GLfloat kAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLenum light = GL_LIGHT0 + n;
    glLightfv(light, GL_AMBIENT, kAmbient);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_POSITION, position);
    glEnable(light);
}

void DisableGlLights() {
    for (int i = 0; i < kMaxGlLights; ++i) {
        glDisable(GL_LIGHT0 + i);
    }
}

}  // namespace

void DrawMesh(const ModelVertex* vertices, uint32_t triangleCount, float x, float y,
              float z, float rotX, float rotY, float rotZ, float scaleX, float scaleY,
                        float scaleZ) {
    if (vertices == nullptr) {
        return;
    }
    glPushMatrix();
    ApplyTransform(x, y, z, rotX, rotY, rotZ, scaleX, scaleY, scaleZ);

    const uint8_t* base = reinterpret_cast<const uint8_t*>(vertices);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, kVertexStride, base + offsetof(ModelVertex, position));
    glNormalPointer(GL_FLOAT, kVertexStride, base + offsetof(ModelVertex, normal));
    glTexCoordPointer(2, GL_FLOAT, kVertexStride, base + offsetof(ModelVertex, u));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(3 * triangleCount));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);

    if (renderer.video.showNormals) {
        DrawNormals(vertices, 3 * triangleCount);
    }
    glPopMatrix();
    renderer.polygonCount += triangleCount;
}

void DrawLightmappedMesh(const ModelVertex* vertices, uint32_t triangleCount,
                                   const LightmapCorner* lightmapCoords,
                                   const uint32_t* lightmapTextures, float x, float y, float z,
                                   float rotX, float rotY, float rotZ, float scaleX, float scaleY,
                                   float scaleZ) {
    if (vertices == nullptr || lightmapCoords == nullptr) {
        return;
    }
    glPushMatrix();
    ApplyTransform(x, y, z, rotX, rotY, rotZ, scaleX, scaleY, scaleZ);
    if (renderer.activeTexture != nullptr) {
        renderer.activeTexture(GL_TEXTURE1);
        glEnable(GL_TEXTURE_2D);
    }

    // Reused between calls; the location pass draws its objects through the cache instead.
    static SheetGroups groups;
    groups.Build(vertices, lightmapCoords, triangleCount);
    if (!groups.corners.empty()) {
        DrawSheetGroups(renderer, groups, reinterpret_cast<uintptr_t>(groups.corners.data()),
                        lightmapTextures);
    }

    glPopMatrix();
    if (renderer.activeTexture != nullptr) {
        glDisable(GL_TEXTURE_2D);
        renderer.activeTexture(GL_TEXTURE0);
    }
    renderer.polygonCount += triangleCount;
}

void SetupLocationLights(const Lightmapper* lightmapper, const float* focus) {
    if (lightmapper == nullptr || lightmapper->lightCount == 0) {
        glDisable(GL_LIGHTING);
        return;
    }
    DisableGlLights();
    const uint32_t lightCount =
        lightmapper->lightCount < static_cast<uint32_t>(kMaxLights) ? lightmapper->lightCount
                                                                   : kMaxLights;
    int used = 0;
    for (uint32_t i = 0; i < lightCount && used < kMaxGlLights; ++i) {
        const Light& light = lightmapper->lights[i];
        float falloff = 1.0f;
        if (focus != nullptr) {
            const Vec3 at = {focus[0], focus[1], focus[2]};
            const float d = Distance(&at, &light.position);
            if (light.radius < d) {
                continue;
            }
            // Linear to zero at the radius; a light of radius 0 right on the focus gives 0.
            falloff = light.radius > 0.0f ? 1.0f - d / light.radius : 0.0f;
        }
        const GLfloat diffuse[4] = {light.red * renderer.lightScale * falloff,
                                    light.green * renderer.lightScale * falloff,
                                    light.blue * renderer.lightScale * falloff, 1.0f};
        const GLfloat position[4] = {light.position.x, light.position.y, light.position.z, 1.0f};
        SetLight(used, diffuse, position);
        ++used;
    }
    glEnable(GL_LIGHTING);
}

void SetupStudioLights(float intensity) {
    struct StudioLight {
        GLfloat direction[4];
        GLfloat colour[3];
    };
    static const StudioLight kRig[6] = {
        {{1, 0, 0, 0}, {0.8f, 0.7f, 0.6f}},  {{-1, 0, 0, 0}, {0.8f, 0.7f, 0.6f}},
        {{0, 0, 1, 0}, {1.0f, 1.0f, 1.0f}},  {{0, 0, -1, 0}, {0.8f, 0.7f, 0.6f}},
        {{0, -1, 0, 0}, {0.8f, 0.8f, 0.8f}}, {{0, 1, 0, 0}, {0.8f, 0.8f, 0.8f}},
    };
    DisableGlLights();
    for (int i = 0; i < 6; ++i) {
        const GLfloat diffuse[4] = {kRig[i].colour[0] * intensity, kRig[i].colour[1] * intensity,
                                    kRig[i].colour[2] * intensity, 1.0f};
        SetLight(i, diffuse, kRig[i].direction);
    }
    glEnable(GL_LIGHTING);
}
