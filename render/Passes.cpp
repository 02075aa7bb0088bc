// SPDX-License-Identifier: GPL-3.0-or-later
// The two drawing passes every 3D screen runs right after SetupView3D, in this
// order: the actor pass (one record per actor in view, in the order given, lit by the nearest
// of the location's lights) and the location pass (the location's objects culled by bounding sphere,
// nearest first, lightmapped where the object has lightmap records).
//
// Lighting is not switched back on inside the location pass: objects without a lightmap that
// come before the first lightmapped one in stored order are lit by the GL lights the actor
// pass left, later ones are unlit. That is how every screen has always looked, so it is kept
// whatever order the objects are drawn in.
#include "platform/Renderer.h"

#include "base/DebugSwitches.h"
#include "render/LitMeshes.h"
#include "render/Passes.h"
#include "render/TextureCache.h"
#include "world/Lightmapper.h"
#include "world/Location.h"
#include "world/Model.h"
#include "render/View.h"
#include "render/Draw.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

namespace {

// The radius about the model's origin that holds every vertex, whatever the rotation.
float ReachOf(const ModelVertex* vertices, uint32_t triangleCount) {
    float reach = 0.0f;
    for (uint32_t i = 0; i < 3 * triangleCount; ++i) {
        const Vec3& p = vertices[i].position;
        reach = std::max(reach, p.x * p.x + p.y * p.y + p.z * p.z);
    }
    return std::sqrt(reach);
}

}  // namespace

// An actor whose sphere lies outside the view is not drawn. The GL lights the pass leaves
// light the location's first unlit objects, so they are still those of the last actor.
void DrawActorPass(const ActorDraw* actors, int count, const Location* location) {
    const Lightmapper* lights = location != nullptr ? &location->lightmaps : nullptr;
    glColor3f(1.0f, 1.0f, 1.0f);
    AlphaTestOn();
    bool lastLit = true;
    for (int i = 0; i < count; ++i) {
        const ActorDraw& actor = actors[i];
        const bool shaped = actor.vertices != nullptr && actor.triangleCount != 0;
        if (shaped && !SphereInFrustum(actor.position.x, actor.position.y, actor.position.z,
                                       ReachOf(actor.vertices, actor.triangleCount))) {
            lastLit = false;
            continue;
        }
        textureCache.Bind(actor.textureName);
        const float focus[3] = {actor.position.x, actor.position.y, actor.position.z};
        SetupLocationLights(lights, focus);
        lastLit = true;
        if (shaped) {
            DrawMesh(actor.vertices, actor.triangleCount, actor.position.x, actor.position.y,
                     actor.position.z, actor.rotation.x, actor.rotation.y, actor.rotation.z,
                     1.0f, 1.0f, 1.0f);
        }
    }
    if (!lastLit) {
        const ActorDraw& last = actors[count - 1];
        const float focus[3] = {last.position.x, last.position.y, last.position.z};
        SetupLocationLights(lights, focus);
    }
    glDisable(GL_ALPHA_TEST);
}

namespace {

// One object of the location pass: its index in the location, its distance from the eye, and
// how it is drawn.
struct ObjectDraw {
    int index = 0;
    int group = 0;           // DrawGroup: drawn group by group
    float key = 0.0f;        // within the group, smallest first
    bool lightmapped = false;
    bool lit = false;        // drawn under the GL lights the actor pass left
};

// The order of the location pass: first what stands in the scene, nearest first (the distance
// to its box); then what lies all round the eye, the ground and the terrain under it, smallest
// first, so the ground hides the far terrain; last the pictures without lightmaps (sky,
// clouds, backdrops), which most of the scene already hides.
enum DrawGroup : int {
    GROUP_SCENE = 0,
    GROUP_AROUND = 1,
    GROUP_BACKDROP = 2,
};

// Records that do not cover every triangle are never used for drawing.
bool HasLightmap(const Location& location, int i) {
    const Model& m = location.objects[i]->model;
    const std::vector<LightmapCorner>& corners = location.lightmaps.corners[i];
    return !corners.empty() && (m.flags & MF_NO_LIGHTMAP) == 0 &&
           corners.size() >= 3 * static_cast<size_t>(m.triangleCount);
}

float DistanceToBox(const float eye[3], const Mesh& box) {
    const float lo[3] = {box.boundsMin.x, box.boundsMin.y, box.boundsMin.z};
    const float hi[3] = {box.boundsMax.x, box.boundsMax.y, box.boundsMax.z};
    float sum = 0.0f;
    for (int a = 0; a < 3; ++a) {
        const float d = eye[a] < lo[a] ? lo[a] - eye[a] : (eye[a] > hi[a] ? eye[a] - hi[a] : 0.0f);
        sum += d * d;
    }
    return sum;
}

void PlaceInOrder(const float eye[3], const Mesh& box, uint8_t flags, ObjectDraw* o) {
    const bool around = eye[0] >= box.boundsMin.x && eye[0] <= box.boundsMax.x &&
                        eye[2] >= box.boundsMin.z && eye[2] <= box.boundsMax.z;
    if ((flags & MF_NO_LIGHTMAP) != 0) {
        o->group = GROUP_BACKDROP;
        o->key = DistanceToBox(eye, box);
    } else if (around) {
        o->group = GROUP_AROUND;
        o->key = (box.boundsMax.x - box.boundsMin.x) * (box.boundsMax.z - box.boundsMin.z);
    } else {
        o->group = GROUP_SCENE;
        o->key = DistanceToBox(eye, box);
    }
}

bool DrawnBefore(const ObjectDraw& a, const ObjectDraw& b) {
    return a.group != b.group ? a.group < b.group : a.key < b.key;
}

// Which objects the lights reach, as drawing them in stored order always had it: lighting
// stays as the actor pass left it until the first lightmapped object switches it off (or,
// with the debug overlay, the outline of the first solid one does, after its object).
void MarkLitObjects(ObjectDraw* objects, int count, const Location& location, bool litAtStart,
                    bool outlines) {
    bool lit = litAtStart;
    for (int k = 0; k < count; ++k) {
        ObjectDraw& o = objects[k];
        o.lit = lit && !o.lightmapped;
        const uint8_t flags = location.objects[o.index]->model.flags;
        if (o.lightmapped || (outlines && (flags & MF_SOLID) != 0)) {
            lit = false;
        }
    }
}

// The visible objects in stored order, marked as stored-order drawing lights them.
int CollectLocationObjects(const Location& location, bool outlines,
                           ObjectDraw* objects) {
    int n = 0;
    for (int i = 0; i < location.objectCount && i < kMaxLocationObjects; ++i) {
        const LocationObject* object = location.objects[i].get();
        const Mesh* frame0 = object != nullptr ? object->model.Frame(0) : nullptr;
        if (frame0 == nullptr || (object->model.flags & MF_HIDDEN) != 0 ||
            !SphereInFrustum(frame0->centre.x, frame0->centre.y, frame0->centre.z,
                               frame0->radius)) {
            continue;
        }
        ObjectDraw& o = objects[n++];
        o.index = i;
        PlaceInOrder(viewState.position, *frame0, object->model.flags, &o);
        o.lightmapped = HasLightmap(location, i);
    }
    MarkLitObjects(objects, n, location, glIsEnabled(GL_LIGHTING) == GL_TRUE, outlines);
    return n;
}

void DrawLocationObject(const Location& location, const ObjectDraw& o,
                        bool lightmapsOnly, bool outlines) {
    const LocationObject* object = location.objects[o.index].get();
    const Model& m = object->model;
    // The alpha test (GREATER 0) only for a picture that has texels it would reject: with it
    // off, the GL may test depth before shading, so what lies behind nearer objects costs no
    // texturing.
    bool opaque = true;
    if (lightmapsOnly) {
        glBindTexture(GL_TEXTURE_2D, 0);
    } else {
        textureCache.Bind(object->textureName);
        opaque = textureCache.boundOpaque != 0;
    }
    if (opaque) {
        glDisable(GL_ALPHA_TEST);
    } else {
        AlphaTestOn();
    }
    glColor3f(1.0f, 1.0f, 1.0f);
    const bool twoSided = (m.flags & MF_TWO_SIDED) != 0;
    if (twoSided) {
        glDisable(GL_CULL_FACE);
    }

    glPushMatrix();
    const ModelVertex* vertices = m.vertices.empty() ? nullptr : m.vertices.data();
    if (o.lightmapped) {
        glDisable(GL_LIGHTING);
        DrawCachedLightmappedMesh(renderer, vertices, m.triangleCount,
                                  location.lightmaps.corners[o.index].data(),
                                  location.lightmaps.sheetTextures);
    } else {
        if (o.lit) {
            glEnable(GL_LIGHTING);
        } else {
            glDisable(GL_LIGHTING);
        }
        DrawMesh(vertices, m.triangleCount, 0, 0, 0, 0, 0, 0, 1, 1, 1);
        glDisable(GL_BLEND);
    }

    if (outlines && (m.flags & MF_SOLID) != 0) {
        const Mesh* frame0 = m.Frame(0);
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

bool SameTexture(const Location& location, const ObjectDraw& a, const ObjectDraw& b) {
    return std::strcmp(location.objects[a.index]->textureName,
                       location.objects[b.index]->textureName) == 0;
}

// Each texture bound once: the objects of one texture drawn one after another, the textures
// in the order of their first object, and each texture's objects in the order they had. So
// the nearest objects still come first, and the rest follow with the texture they share.
void GatherByTexture(const Location& location, ObjectDraw* objects, int count) {
    static ObjectDraw gathered[kMaxLocationObjects];
    static bool taken[kMaxLocationObjects];
    std::fill(taken, taken + count, false);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (taken[i]) {
            continue;
        }
        for (int j = i; j < count; ++j) {
            if (!taken[j] && SameTexture(location, objects[i], objects[j])) {
                taken[j] = true;
                gathered[n++] = objects[j];
            }
        }
    }
    std::copy(gathered, gathered + count, objects);
}

}  // namespace

PassOptions passOptions;

// Opaque and alpha-tested objects write depth and blend nothing, so the order they are drawn
// in changes only how much is drawn: near things first, and whatever lies behind them fails
// the depth test before it is shaded (DrawGroup).
void DrawLocationPass(const Location* location) {
    AgeLitMeshCache();
    AlphaTestOn();
    glEnable(GL_COLOR_MATERIAL);
    if (renderer.activeTexture != nullptr) {
        renderer.activeTexture(GL_TEXTURE0);
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);

    if (location != nullptr) {
        const bool lightmapsOnly =
            debugSwitches.overlay != 0 && debugSwitches.page == kLightingPage;
        const bool outlines = debugSwitches.overlay != 0;
        static ObjectDraw objects[kMaxLocationObjects];
        const int n = CollectLocationObjects(*location, outlines, objects);
        if (passOptions.frontToBack) {
            std::stable_sort(objects, objects + n, DrawnBefore);
            GatherByTexture(*location, objects, n);
        }
        BeginLightmapBatch();
        for (int k = 0; k < n; ++k) {
            DrawLocationObject(*location, objects[k], lightmapsOnly, outlines);
        }
        EndLightmapBatch();
    }
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_LIGHTING);
}
