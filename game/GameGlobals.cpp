// SPDX-License-Identifier: GPL-3.0-or-later
// Definitions of the game's globals, with their values at program start.
#include "game/GameGlobals.h"

#include "game/GameHooks.h"
#include "world/Model.h"

// Gives the globals declared in the header their single storage, starting at the title with no
// level loaded and no player.
uint8_t gameState = GAME_TITLE;
uint32_t levelNumber = 0;
uint32_t loadedLevel = 0;
int32_t lives = 3;
uint32_t score = 0;
uint32_t highScore = 0;
float air = 100.0f;
uint32_t levelComplete = 0;
uint32_t blipCountdown = 0;
float sceneClock = 0.0f;
uint8_t orbitMode = 0;
float orbitClock = 0.0f;
char endSceneFile[kEndSceneFileBytes] = {};
Actor* player = nullptr;
// Slot 0 is a valid index too, so only the null pointer above tells that there is no player.
uint32_t playerSlot = 0;
uint8_t onGround = 0;
uint8_t onConveyor = 0;
Vec3 lastGround;

Model playerLight;
uint8_t buildActorVertices = 1;

TextPanel levelNamePanel;
TextPanel scorePanel;
TextPanel completedPanel;

GameHooks gameHooks;
