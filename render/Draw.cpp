// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing primitives: any ModelVertex triangle list (models, unlit location
// objects, text panels) with the optional normals display, lightmapped location objects on the
// multitexture path or the two-pass blending fallback, and the two ways of setting GL lights
// (from a location's light list, or the fixed studio rig).
//
// Lightmapped triangles are drawn grouped by their lightmap sheet: the corners are copied in
// sheet order and each sheet is one bind and one array draw, instead of one bind and one
// primitive per triangle; within a sheet they keep their stored order. The picture is the same except where two triangles of one object lie exactly on
// top of each other.
#include "render/Draw.h"

#include "platform/Renderer.h"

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

// One corner as the lightmapped arrays send it: position, base and lightmap coordinates.
struct LitCorner {
    float position[3];
    float base[2];
    float light[2];
};

// The corners of a lightmapped mesh copied in lightmap-sheet order (stored order within each
// sheet), so that each sheet is one contiguous array range; triangles without a lightmap
// (sheet 128 or more) are left out. Reused between calls.
struct SheetGroups {
    uint32_t start[kMaxSheets + 1] = {};  // group s holds corners start[s] to start[s + 1] - 1
    std::vector<LitCorner> corners;

    void Build(const ModelVertex* vertices, const LightmapCorner* records,
               uint32_t triangleCount) {
        uint32_t count[kMaxSheets] = {};
        for (uint32_t t = 0; t < triangleCount; ++t) {
            const uint32_t sheet = records[3 * t].sheet;
            if (sheet < kMaxSheets) {
                count[sheet] += 3;
            }
        }
        uint32_t next[kMaxSheets];
        start[0] = 0;
        for (int s = 0; s < kMaxSheets; ++s) {
            next[s] = start[s];
            start[s + 1] = start[s] + count[s];
        }
        corners.resize(start[kMaxSheets]);
        for (uint32_t t = 0; t < triangleCount; ++t) {
            const uint32_t sheet = records[3 * t].sheet;
            if (sheet >= kMaxSheets) {
                continue;
            }
            for (uint32_t k = 3 * t; k < 3 * t + 3; ++k) {
                LitCorner& c = corners[next[sheet]++];
                c.position[0] = vertices[k].position.x;
                c.position[1] = vertices[k].position.y;
                c.position[2] = vertices[k].position.z;
                c.base[0] = vertices[k].u;
                c.base[1] = vertices[k].v;
                c.light[0] = records[k].u;
                c.light[1] = records[k].v;
            }
        }
    }

    uint32_t Count(int sheet) const { return start[sheet + 1] - start[sheet]; }

    void Draw(int sheet) const {
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start[sheet]),
                     static_cast<GLsizei>(Count(sheet)));
    }
};

SheetGroups sheetGroups;

// Inside one location pass nothing but the lightmapped meshes binds the second texture unit,
// so a sheet that is bound already is not bound again for the next object.
struct SheetBinding {
    bool batching = false;
    GLuint bound = 0;
};
SheetBinding sheetBinding;

void BindSheet(GLuint texture) {
    if (sheetBinding.batching && texture == sheetBinding.bound) {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    sheetBinding.bound = texture;
}

constexpr int kLitStride = sizeof(LitCorner);

// Without glClientActiveTextureARB the second unit's coordinates cannot come from an array:
// one sheet's triangles are sent corner by corner instead.
void DrawGroupImmediate(MultiTexCoord2fProc multiTexCoord2f, int sheet) {
    const LitCorner* c = sheetGroups.corners.data() + sheetGroups.start[sheet];
    const uint32_t n = sheetGroups.Count(sheet);
    glBegin(GL_TRIANGLES);
    for (uint32_t i = 0; i < n; ++i) {
        multiTexCoord2f(GL_TEXTURE0, c[i].base[0], c[i].base[1]);
        multiTexCoord2f(GL_TEXTURE1, c[i].light[0], c[i].light[1]);
        glVertex3fv(c[i].position);
    }
    glEnd();
}

// Unit 1 modulates (the GL default), so the result is base times lightmap in one pass.
void DrawSheetsMultitexture(const uint32_t* lightmapTextures, MultiTexCoord2fProc multiTexCoord2f,
                            ActiveTextureProc clientActiveTexture) {
    const LitCorner* lit = sheetGroups.corners.data();
    const bool arrays = clientActiveTexture != nullptr;
    if (arrays) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, kLitStride, lit->position);
        clientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, kLitStride, lit->base);
        clientActiveTexture(GL_TEXTURE1);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, kLitStride, lit->light);
    }
    for (int s = 0; s < kMaxSheets; ++s) {
        if (sheetGroups.Count(s) == 0) {
            continue;
        }
        BindSheet(lightmapTextures[s]);
        if (arrays) {
            sheetGroups.Draw(s);
        } else {
            DrawGroupImmediate(multiTexCoord2f, s);
        }
    }
    if (arrays) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        clientActiveTexture(GL_TEXTURE0);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
}

// Two passes per sheet: the lightmap, then the base texture (the one the caller bound)
// multiplied onto it.
void DrawSheetsBlended(const uint32_t* lightmapTextures) {
    const LitCorner* lit = sheetGroups.corners.data();
    GLint baseTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &baseTexture);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, kLitStride, lit->position);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (int s = 0; s < kMaxSheets; ++s) {
        if (sheetGroups.Count(s) == 0) {
            continue;
        }
        glBindTexture(GL_TEXTURE_2D, lightmapTextures[s]);
        glTexCoordPointer(2, GL_FLOAT, kLitStride, lit->light);
        sheetGroups.Draw(s);
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(baseTexture));
        glTexCoordPointer(2, GL_FLOAT, kLitStride, lit->base);
        sheetGroups.Draw(s);
        glDisable(GL_BLEND);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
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

    sheetGroups.Build(vertices, lightmapCoords, triangleCount);
    if (!sheetGroups.corners.empty()) {
        if (renderer.activeTexture != nullptr && renderer.multiTexCoord2f != nullptr) {
            DrawSheetsMultitexture(lightmapTextures, renderer.multiTexCoord2f, renderer.clientActiveTexture);
        } else {
            DrawSheetsBlended(lightmapTextures);
        }
    }

    glPopMatrix();
    if (renderer.activeTexture != nullptr) {
        glDisable(GL_TEXTURE_2D);
        renderer.activeTexture(GL_TEXTURE0);
    }
    renderer.polygonCount += triangleCount;
}

void BeginLightmapBatch() {
    sheetBinding.batching = true;
    sheetBinding.bound = 0;
}

void EndLightmapBatch() {
    sheetBinding.batching = false;
    sheetBinding.bound = 0;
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
