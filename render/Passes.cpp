// The two drawing passes every 3D screen runs right after Renderer::SetupView3D, in this
// order: the actor pass (one record per actor, in the order given, lit by the nearest of the
// location's lights) and the location pass (the location's objects in stored order, culled by bounding
// sphere, lightmapped where the object has lightmap records).
//
// Lighting is not switched back on inside the location pass: objects without a lightmap that
// come before the first lightmapped one are lit by the GL lights the actor pass left, later
// ones are unlit. That is how every screen has always looked, so it is kept.
#include "platform/Renderer.h"

#include "base/DebugSwitches.h"
#include "render/Passes.h"
#include "resources/TextureCache.h"
#include "world/Lightmapper.h"
#include "world/Location.h"
#include "world/Model.h"

#include <GL/gl.h>

namespace {

constexpr int kLightingPage = 4;

void AlphaTestOn() {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
}

}  // namespace

void DrawBoxEdges(const Vec3& lo, const Vec3& hi) {
    const float x[2] = {lo.x, hi.x};
    const float y[2] = {lo.y, hi.y};
    const float z[2] = {lo.z, hi.z};
    glBegin(GL_LINES);
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            glVertex3f(x[0], y[a], z[b]);
            glVertex3f(x[1], y[a], z[b]);
            glVertex3f(x[a], y[0], z[b]);
            glVertex3f(x[a], y[1], z[b]);
            glVertex3f(x[a], y[b], z[0]);
            glVertex3f(x[a], y[b], z[1]);
        }
    }
    glEnd();
}

void Renderer::DrawActorPass(const ActorDraw* actors, int count, const Location* location) {
    const Lightmapper* lights = location != nullptr ? &location->lightmaps : nullptr;
    glColor3f(1.0f, 1.0f, 1.0f);
    AlphaTestOn();
    for (int i = 0; i < count; ++i) {
        const ActorDraw& actor = actors[i];
        textureCache.Bind(actor.textureName);
        const float focus[3] = {actor.position.x, actor.position.y, actor.position.z};
        SetupLocationLights(lights, focus);
        if (actor.vertices != nullptr && actor.triangleCount != 0) {
            DrawMesh(actor.vertices, actor.triangleCount, actor.position.x, actor.position.y,
                     actor.position.z, actor.rotation.x, actor.rotation.y, actor.rotation.z,
                     1.0f, 1.0f, 1.0f);
        }
    }
    glDisable(GL_ALPHA_TEST);
}

void Renderer::DrawLocationPass(const Location* location) {
    AlphaTestOn();
    glEnable(GL_COLOR_MATERIAL);
    if (activeTexture != nullptr) {
        activeTexture(GL_TEXTURE0);
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);

    const bool lightmapsOnly = debugSwitches.overlay != 0 && debugSwitches.page == kLightingPage;
    const uint16_t count = location != nullptr ? location->objectCount : 0;
    for (int i = 0; i < count && i < kMaxLocationObjects; ++i) {
        const LocationObject* object = location->objects[i].get();
        if (object == nullptr) {
            continue;
        }
        const Model& m = object->model;
        const Mesh* frame0 = m.Frame(0);
        if (frame0 == nullptr || (m.flags & MF_HIDDEN) != 0 ||
            !SphereInFrustum(frame0->centre.x, frame0->centre.y, frame0->centre.z,
                             frame0->radius)) {
            continue;
        }

        if (lightmapsOnly) {
            glBindTexture(GL_TEXTURE_2D, 0);
        } else {
            textureCache.Bind(object->textureName);
        }
        glColor3f(1.0f, 1.0f, 1.0f);
        const bool twoSided = (m.flags & MF_TWO_SIDED) != 0;
        if (twoSided) {
            glDisable(GL_CULL_FACE);
        }

        glPushMatrix();
        const std::vector<LightmapCorner>& corners = location->lightmaps.corners[i];
        const ModelVertex* vertices = m.vertices.empty() ? nullptr : m.vertices.data();
        // Records that do not cover every triangle are never used for drawing.
        const bool lightmapped = !corners.empty() && (m.flags & MF_NO_LIGHTMAP) == 0 &&
                                 corners.size() >= 3 * static_cast<size_t>(m.triangleCount);
        if (lightmapped) {
            glDisable(GL_LIGHTING);
            DrawLightmappedMesh(vertices, m.triangleCount, corners.data(),
                                location->lightmaps.sheetTextures, 0, 0, 0, 0, 0, 0, 1, 1, 1);
        } else {
            DrawMesh(vertices, m.triangleCount, 0, 0, 0, 0, 0, 0, 1, 1, 1);
            glDisable(GL_BLEND);
        }

        if (debugSwitches.overlay != 0 && (m.flags & MF_SOLID) != 0) {
            glDisable(GL_LIGHTING);
            glBindTexture(GL_TEXTURE_2D, 0);
            glLineWidth(1.0f);
            glColor3f(1.0f, 0.0f, 0.0f);
            DrawBoxEdges(frame0->boundsMin, frame0->boundsMax);
        }

        glPopMatrix();
        glDisable(GL_BLEND);
        if (twoSided) {
            glEnable(GL_CULL_FACE);
        }
    }
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
}
