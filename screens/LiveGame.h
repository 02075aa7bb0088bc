// SPDX-License-Identifier: GPL-3.0-or-later
// The live game: the one game state the player plays, its demo session's place in the main
// loop, and what the live game shows and plays beside the rules: the HUD panels built from the
// state, the player's light, and the state's events turned into sound, music, console lines
// and lightmap uploads. Other simulations (ghosts, verifiers) are states of their own and go
// through none of this.
#pragma once

#include "base/TextPanel.h"
#include "game/GameHooks.h"
#include "game/GameState.h"
#include "world/Model.h"

#include <cstdint>

struct InputState;

extern GameState liveGame;
// The live game's hooks (the loading screen, the texture cache, the loop's due ticks),
// installed at start-up.
extern GameHooks gameHooks;

// HUD panels, built from the live game's state by RefreshHudPanels.
extern TextPanel levelNamePanel;  // the location's name
extern TextPanel scorePanel;      // label 0 the high score, label 1 the score
extern TextPanel completedPanel;  // "Completed!"
extern TextPanel pausedPanel;     // "PAUSED", while the pause orbit runs
extern TextPanel endScorePanel;   // the endings: label 0 the final score, 1 "New high score!"
extern TextPanel titleScorePanel; // the title: the high score

// What the view shows of the game's turns beside the rules, ticked with the play ticks: after a
// life is lost, a second in which the picture comes back from a dark red and the spare life
// icon that went drops away (the rules have already restarted the level and played the
// sound; nothing here is in the state).
constexpr int kLifeLostViewTicks = 50;
struct LiveGameView {
    int lifeLostTicks = 0;   // ticks of the lost life's sequence left, kLifeLostViewTicks down
    int lostIcon = 0;        // the spare-life icon that leaves (1 = the first)
};
extern LiveGameView liveGameView;
// After each play tick of the live game: the view's sequences move on a tick.
void TickLiveGameView();
// "New high score!" is due at an ending: the player's own game beat the high score it began
// with.
bool BeatHighScore(const GameState& g);

// "light.hmd": drawn with the player, in the player's key frames.
extern Model playerLight;

// Once at start-up: the ten samples, the HUD panels' labels, the player light, an empty actor
// table; the live game reads through the package system with the screens' hooks.
void LoadLiveGameAssets();
// Deletes every actor (shutdown).
void ReleaseLiveGame();

// The view's camera (and field of view) moved to where the live game's rules last placed
// theirs, once per placement, drawn in along its line to the hero where a solid stands in the
// way (screens/ViewCamera.h): between placements the developer's mouse drag may move it.
void FollowStateCamera();

// The live game's events since the last call, played (sounds, music, console lines, lightmap
// uploads, the title's texture set) and cleared.
void PlayLiveGameEvents();

// The score panel's labels from the state ("High-score:00000", "Score:00000", the same at a
// level's start and after points), and the name panel from the location shown.
void ShowScoreLabels();
void ShowLocationName(const char* name);
// The HIGHSCORE command's share: label 0 of the score panel shows the high score.
void ShowHighScoreLabel();

// How the arrow keys drive the hero. Direct: as a stick seen from the camera (Up runs away
// from it, Left to its left, two keys the diagonal), handed to the tick exactly as the pad's
// stick is, so recordings keep them as stick axes; a pad's stick pushed out of its dead zone
// wins over them. Classic: Up runs, Down steps back, Left and Right turn (the demo keys U, D,
// L and R, which keep that meaning). CONTROL_STYLE sets it; only classic is saved, so a
// config.hbt without the line (a new player's, or one written before the setting) is direct.
enum ControlStyle : uint8_t {
    CONTROL_DIRECT = 0,
    CONTROL_CLASSIC = 1,
};
struct ControlSettings {
    uint8_t style = CONTROL_DIRECT;  // ControlStyle
};
extern ControlSettings controlSettings;

// The stick axes (0 to 65535, centre 32767) the run keys held (the arrows unless rebound)
// stand for in the direct style;
// false when none is held or the ones held cancel out.
bool ArrowStick(const InputState& in, uint16_t* x, uint16_t* y);

// The live game's tick input from the platform's key flags and the pad, and after the tick the
// flags of the keys it took cleared (so a key that acts once per press acts again only when
// pressed again or repeated by the keyboard) when the input was the player's (tookLiveKeys),
// and the presses since the last tick forgotten in any case.
TickInput LiveTickInput();
void ClearTakenKeys(const GameState& g, bool tookLiveKeys = true);
