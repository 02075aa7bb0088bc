// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces the three scene frames (title, play, end sequence) share: the camera copied into
// the view, pictures on the 2D layer, the bottom band of the reduced HUD, the lightmap viewer
// of the Lighting page, the screen fade, and the overlays only the displayed frame shows (the
// debug panels and logo, the console, the debug menu). All 2D positions are on the 800 x 600
// virtual screen.
#pragma once

struct Location;
struct TextPanel;

// The camera's position and angles into the view fields, then Renderer::SetupView3D.
void SetupCameraView();
// The world is drawn only above the HUD's band (the level bar and the black band below it
// are opaque and hide everything under them), which saves drawing a quarter of the screen.
void ClipWorldAboveHud();
void EndWorldClip();

// A picture with its top-left corner at (x, y): v = 1 at the top edge, v = 0 at the bottom,
// u from u0 at the left to u1 at the right. The current colour and blending apply.
void DrawPicture(const char* texture, float x, float y, float width, float height,
                 float u0 = 0.0f, float u1 = 1.0f);
// An untextured rectangle in the current colour.
void DrawBox(float x, float y, float width, float height);
// A text panel laid out at the origin (x, y), in the given font.
void DrawPanelAt(TextPanel* panel, const char* font, float x, float y);

// Level bar and black band, both opaque: the frame of every HUD.
void DrawHudFrame();
// The air bar split at air (0 to 100): the filled part from the left, the empty part after.
void DrawAirBar(float air);
// The reduced HUD of the end sequence and the title: the frame and the name (no air bar:
// air means nothing there).
void DrawBottomBand();
// The right edge of the time-attack timer in the level band: inside the band's right bolt.
constexpr float kBandTimerRight = 755.0f;
// A panel of the band (the endings' score, the title's high score) in white at height y.
void DrawBandPanel(TextPanel* panel, float y);
// The dark red over the scene while a lost life's second runs: its opacity, 0 when none.
float LifeLostFade();
// The HUD of a level in play: frame, air bar split at air, label, the spare liveGame.lives wobbling (a
// life in play is not shown), score and "Completed!" while a player exists or the level is
// complete, and the location's name.
void DrawPlayHud();

// With the debug overlay on the Lighting page: every lightmap sheet of the location in a
// column at x 536, one every 260 units, with its triangles outlined in black.
void DrawLightmapViewer(const Location& location);
// A quad over the whole screen in the colour at the given opacity (nothing at 0 or below).
void DrawScreenFade(float red, float green, float blue, float alpha);
// The debug panels and logo (with the debug overlay on), then the console while it is open or
// sliding, then the debug menu while it is visible.
// What the overlays draw last for the layer that owns it: the debug menu (installed by the
// start-up; null draws nothing).
struct OverlayHooks {
    void (*drawMenu)() = nullptr;
};
extern OverlayHooks overlayHooks;

void DrawOverlays();
