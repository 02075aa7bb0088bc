// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing primitives of the render layer: any ModelVertex triangle list, lightmapped
// location objects (multitexture, or the two-pass blending fallback), and the GL lights from a
// location's light list or the fixed studio rig. Angles in degrees, applied yaw (y), then
// pitch (x), then roll (z), then the scale. Each draw adds its triangles to the renderer's
// polygon count.
#pragma once

#include <cstdint>

struct LightmapCorner;
struct Lightmapper;
struct ModelVertex;

void DrawMesh(const ModelVertex* vertices, uint32_t triangleCount, float x, float y, float z, float rotX,
              float rotY, float rotZ, float scaleX, float scaleY, float scaleZ);
// Base texture (bound by the caller on unit 0) times the lightmap sheet of each triangle.
void DrawLightmappedMesh(const ModelVertex* vertices, uint32_t triangleCount, const LightmapCorner* lightmapCoords,
                         const uint32_t* lightmapTextures, float x, float y, float z, float rotX, float rotY,
                         float rotZ, float scaleX, float scaleY, float scaleZ);
// GL lights from a location's light list, near the focus when one is given.
void SetupLocationLights(const Lightmapper* lightmapper, const float* focus);
// The fixed rig of six directional lights.
void SetupStudioLights(float intensity);
