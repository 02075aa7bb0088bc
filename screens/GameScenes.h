// SPDX-License-Identifier: GPL-3.0-or-later
// The frames of a level in play and of the end sequence: the camera's view of the actors, the
// lightmapped location and the particles, then the 2D layer with the lightmap viewer of the
// Lighting page, the glow of the screen-capture texture, the fade, the HUD, and the overlays
// only the displayed frame shows. The main loop's screen-capture pass also renders
// GameSceneRender, with renderer.capturingScreen set.
#pragma once

void GameSceneRender();
void EndSceneRender();
