// SPDX-License-Identifier: GPL-3.0-or-later
// The game's global state: the game state the main loop dispatches on, the level, lives,
// score and air, the flags of the play tick and the player. One instance each; the values
// below are those at program start. Everything here changes only inside a game tick, and a
// tick reads nothing but this state, the loaded level and the input flags (no wall clock), so
// the same input always gives the same game.
#pragma once

#include "base/TextPanel.h"
#include "base/VectorMath.h"

#include <cstdint>

struct Actor;
struct Model;

constexpr int kEndSceneFileBytes = 256;

enum GameStateValue : uint8_t {
    GAME_TITLE = 0,   // any value other than 1 and 2 counts as the title
    GAME_PLAY = 1,
    GAME_END = 2,
};

extern uint8_t gameState;       // GameStateValue
extern uint32_t levelNumber;    // level to play; a new game sets 1, a completed level adds 1
extern uint32_t loadedLevel;    // level whose location is in levelLocation
extern int32_t lives;           // a new game sets 3
extern uint32_t score;
extern uint32_t highScore;      // HIGHSCORE sets it; saved at exit when non-zero
extern float air;               // 100 at every level (re)start
extern uint32_t levelComplete;  // the finish was touched: the air count-down runs
extern uint32_t blipCountdown;  // ticks to the next count-down blip (3 down to 0)
extern float sceneClock;        // seconds of scene time, +0.02 per tick
extern uint8_t orbitMode;       // paused, the camera orbits the player
extern float orbitClock;        // +0.05 per orbit tick
extern char endSceneFile[kEndSceneFileBytes];  // "levels\end.hlc" or "levels\done.hlc"
extern Actor* player;           // the player's actor, or null; never a deleted actor
extern uint32_t playerSlot;     // ActorTable slot (and collision slot) of the player
extern uint8_t onGround;        // the player stood on something this tick
extern uint8_t onConveyor;      // ... on a conveyor
extern Vec3 lastGround;         // position at the end of the last tick on the ground

extern Model playerLight;

// Whether the actors' model vertices are built as they animate (on by default). They matter
// only to drawing; the headless replay tools turn this off to play faster, and nothing of the
// game's state depends on it.
extern uint8_t buildActorVertices;       // "light.hmd", drawn and animated with the player

// HUD panels (built by the game, drawn by the screens).
extern TextPanel levelNamePanel;  // the location's name
extern TextPanel scorePanel;      // label 0 the high score, label 1 the score
extern TextPanel completedPanel;  // "Completed!"

// The game's sample numbers in the sound system.
enum GameSample : int {
    SAMPLE_RUN_FIRST = 1,  // 1 to 4: running steps
    SAMPLE_JUMP = 5,
    SAMPLE_DIE = 6,
    SAMPLE_COLLECT = 7,
    SAMPLE_FOOT = 8,
    SAMPLE_SPLAT = 9,
    SAMPLE_BLIP = 10,
};
