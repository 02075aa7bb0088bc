// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing passes of a 3D screen, and what the actor pass draws: one plain record per
// actor, made by the screens from the game's actors, so the drawing code knows nothing of the
// game.
#pragma once

#include "base/ModelVertex.h"
#include "base/VectorMath.h"

#include <cstdint>

struct Location;

struct ActorDraw {
    const char* textureName = "";          // skin, bound by file name
    Vec3 position;                         // world position
    Vec3 rotation;                         // degrees about x, y (yaw), z
    const ModelVertex* vertices = nullptr; // the model's current vertex array; null: not drawn
    uint32_t triangleCount = 0;
};

// The 12 edges of the box from lo to hi as GL_LINES, in the current colour (debug outlines).
void DrawBoxEdges(const Vec3& lo, const Vec3& hi);

// How the frames spare the software rasteriser: the location pass draws nearest first, and
// the world is not drawn under the HUD's opaque band. Both on by default; the benchmarks turn
// them off to measure against drawing everything in stored order.
struct PassOptions {
    bool frontToBack = true;
    bool clipUnderHud = true;
};
extern PassOptions passOptions;

// Between these two calls (one location pass) a lightmap sheet already bound on the second
// texture unit is not bound again for the next object.
void BeginLightmapBatch();
void EndLightmapBatch();

// The two passes of every 3D screen, right after SetupView3D: the actors (plain records),
// lit by the location's lights, then the location's objects.
void DrawActorPass(const ActorDraw* actors, int count, const Location* location);
void DrawLocationPass(const Location* location);
