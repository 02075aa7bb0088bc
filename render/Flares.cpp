// SPDX-License-Identifier: GPL-3.0-or-later
// Lens flare drawing: project the source with the saved 3D view, test its depth, then place
// every record along the centre-to-source axis, the records of one texture one after another.
#include "render/Flares.h"

#include "platform/Renderer.h"
#include "render/TextureCache.h"
#include "world/FlareList.h"
#include "base/VectorMath.h"
#include "render/View.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

namespace {

constexpr float kFadeDistance = 1000.0f;
constexpr float kRotationPerUnit = 0.25f;  // degrees of turn per virtual-screen unit of x

void DrawSprite(float s) {
    glBegin(GL_QUADS);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(s, -s);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-s, -s);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-s, s);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(s, s);
    glEnd();
}

bool SameTexture(const FlareRecord* a, const FlareRecord* b) {
    return a != nullptr && b != nullptr &&
           std::strncmp(a->textureName, b->textureName, kFlareTextureNameBytes) == 0;
}

// The records grouped by texture, in the order their textures first appear and in stored
// order within a texture, so that each texture is bound once. The sprites add their light to
// the picture, and adding does not depend on the order.
void OrderByTexture(const FlareList& flares, uint32_t count, uint32_t* order) {
    bool placed[kMaxFlareRecords] = {};
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (placed[i]) {
            continue;
        }
        for (uint32_t j = i; j < count; ++j) {
            if (j == i || (!placed[j] && SameTexture(flares.records[i], flares.records[j]))) {
                placed[j] = true;
                order[n++] = j;
            }
        }
    }
}

}  // namespace

void DrawFlares(const FlareList* flares) {
    if (flares == nullptr || flares->recordCount == 0) {
        return;
    }
    const ViewState& view = viewState;
    GLdouble wx = 0, wy = 0, wz = 0;
    if (gluProject(flares->source[0], flares->source[1], flares->source[2], view.savedModelview,
                   view.savedProjection, view.savedViewport, &wx, &wy, &wz) != GL_TRUE) {
        return;
    }
    // Something nearer than the source at its pixel hides the whole flare.
    GLfloat depth = 1.0f;
    glReadPixels(static_cast<GLint>(wx), static_cast<GLint>(wy), 1, 1, GL_DEPTH_COMPONENT,
                 GL_FLOAT, &depth);
    if (depth < wz) {
        return;
    }
    // From the picture's pixels (the saved viewport) to the 800 x 600 layer, y downwards.
    const int32_t* viewport = view.savedViewport;
    const float width = viewport[2] > 0 ? static_cast<float>(viewport[2]) : 1.0f;
    const float height = viewport[3] > 0 ? static_cast<float>(viewport[3]) : 1.0f;
    const float sx = (static_cast<float>(wx) - static_cast<float>(viewport[0])) / width * 800.0f;
    const float sy =
        600.0f - (static_cast<float>(wy) - static_cast<float>(viewport[1])) / height * 600.0f;
    if (!(sx >= 0.0f && sx <= 800.0f && sy >= 0.0f && sy <= 600.0f)) {
        return;
    }
    const float dx = (sx - 400.0f) / 400.0f;
    const float dy = (sy - 300.0f) / 300.0f;
    const float r = Sqrt(dx * dx + dy * dy);
    const Vec3 source = {flares->source[0], flares->source[1], flares->source[2]};
    const Vec3 eye = {view.position[0], view.position[1], view.position[2]};
    const float g = 1.0f - Distance(&source, &eye) / kFadeDistance;
    if (!(g > 0.0f)) {
        return;
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    const uint32_t count =
        flares->recordCount < kMaxFlareRecords ? flares->recordCount : kMaxFlareRecords;
    uint32_t order[kMaxFlareRecords];
    OrderByTexture(*flares, count, order);
    for (uint32_t k = 0; k < count; ++k) {
        const FlareRecord* record = flares->records[order[k]];
        if (record == nullptr) {
            continue;
        }
        float a = record->alpha;
        if (record->centreFade) {
            a = 1.0f - r;
        }
        if (a < 0.0f) {
            a = 0.0f;
        }
        if (record->distanceFade) {
            a *= g;
        }
        glColor4f(record->red, record->green, record->blue, a);
        textureCache.Bind(record->textureName);
        const float f = record->axisPosition;
        const float px = (sx - 400.0f) * f + 400.0f;
        const float py = (sy - 300.0f) * f + 300.0f;
        glPushMatrix();
        glTranslatef(px, py, 0.0f);
        if (record->rotate) {
            glRotatef(px * kRotationPerUnit, 0.0f, 0.0f, 1.0f);
        }
        DrawSprite(record->halfSize);
        glPopMatrix();
    }
    glDisable(GL_BLEND);
}
