// SPDX-License-Identifier: GPL-3.0-or-later
// The particle pass: camera-facing textured quads from plain records, so the drawing code
// knows nothing of the game's particle pool. It runs after the location pass (and any 3D
// extras of the scene) and before the 2D layer. Particles blend over the scene, are hidden
// behind walls by the depth test but never hide each other (depth writes are off), are not
// sorted and do not count towards the triangle count.
#pragma once

#include "base/VectorMath.h"
#include "render/View.h"

struct ParticleDraw {
    const char* texture = "";  // bound by file name through the texture cache
    Vec3 position;             // world position of the quad's centre
    float rotation = 0.0f;     // degrees about the viewing axis
    float width = 0.0f;
    float height = 0.0f;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // r, g, b, alpha
    float u0 = 0.0f;           // the strip cell: u from u0 at the left to u1 at the right
    float u1 = 1.0f;
};

// Draws the records from the last to the first, each turned to face the view of the last
// Renderer::SetupView3D (its yaw and pitch in the renderer's view fields). A record whose
// alpha rounds to nothing is left out; a record drawn from the particle atlas covers only the
// part of its cell whose texels can still change a pixel at its alpha, and fragments too faint
// to change a pixel are rejected by the alpha test, so the picture is that of the whole quads.
void DrawParticlePass(const ParticleDraw* draws, int count);

// Whether atlas records are cut to the texels that show (on by default; off draws every
// record's whole cell, the picture the cut must keep).
extern bool particleQuadTrim;
