// The frames of a level in play and of the end sequence: the camera's view of the actors,
// the lightmapped location and the particles, then the console and the debug menu over them.
#pragma once

void GameSceneRender();
void EndSceneRender();

// The console band (while open or sliding) and the debug menu (while visible), in the 2D
// layer; every screen ends its frame with them.
void DrawScreenOverlays();
