// SPDX-License-Identifier: GPL-3.0-or-later
// The title screen, game state 0: a small animated scene (plants, bushes and a tree in the
// wind, falling leaves, sparkles, a campfire) seen through a fixed camera, with the logo layer
// over it: the piano keyboard playing along with the menu music, the hero dancing beside it,
// the spinning "3D" of the logo, the three logo captions, a lens flare and the credits line
// scrolling through the bottom band. A key press after the first second starts a new game.
#pragma once

#include <cstdint>

struct Actor;
struct Model;
struct TextPanel;

extern Model logoModel;          // "logo\3d.hmd"
extern Actor titleActor;         // the dancing hero: its model and animation fields only
extern TextPanel creditsPanel;   // one label: the credits line
extern float creditsScroll;      // the credits line's x; 800 at start
extern uint32_t menuMusicStarted;  // 0 at start and whenever a game starts

// Once at start-up: the scene and its lights, its texture set behind the loading screen, the
// logo models, the credits line and the flare.
void LoadTitleScene();
// The tick of game state 0.
struct TickInput;
void TitleTick(const TickInput& input);
// The frame of game state 0.
void TitleSceneRender();
// A game starts from the title: the next visit starts the menu music and the piano afresh.
void LeaveTitle();
