// SPDX-License-Identifier: GPL-3.0-or-later
// Edit mode on screen: while a level is open in the editor the main loop runs the editor's
// tick and frame instead of the game's. The level is drawn as in play (lightmapped once its
// background bake is in), with the fly camera (the mouse camera, plus W A S D Q E), a grid on
// the working plane, the entities as markers and the selection outlined; the panels show the
// tool, the selection, the grid, the relight's state, the checks and (F1) every key. F5 plays
// the level from its start, Shift+F5 from the ground below the camera; Escape comes back.
#pragma once

#include <cstdint>

// What the editor's screen has run: its ticks and drawn frames (tests wait on them).
struct EditorScreenCounts {
    uint64_t ticks = 0;
    uint64_t frames = 0;
};
extern EditorScreenCounts editorScreenCounts;

// The live editor's keys, pointer, play-test and autosave, once per game tick.
void EditorTick();
// The editor's frame (or the play-test's).
void EditorRender();
// The relight: "baked", "baking", "not lit" (for the panel and the tests).
const char* EditorRelightState();
// Waits (at most the given milliseconds) for a background bake under way; true when none is
// left running.
bool WaitForEditorRelight(uint32_t milliseconds);
// The window was made again: the shown level's and the play-test's lightmap sheets are
// uploaded to the new context.
void ReloadEditorLightmaps();
// The editor's shown location and bake are dropped (the window's textures go with them).
void ReleaseEditorScreen();
