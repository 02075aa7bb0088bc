// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the lens flare over the title scene's view: each flare element is an additively
// blended sprite on the line from the screen centre through the light source's screen position,
// hidden when the depth buffer shows something in front of the source.
#pragma once

struct FlareList;

// Called after Renderer::Begin2D, with the depth buffer of the 3D view still in place.
void DrawFlares(const FlareList* flares);
