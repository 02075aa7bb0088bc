// The start screen shown until the title screen exists: an empty scene with one line of
// text; Space or Enter starts a new game.
#pragma once

void StartScreenTick();
void StartScreenRender();
