// Definitions of the game's globals, with their values at program start.
#include "game/GameGlobals.h"

uint8_t gameState = 0;
uint32_t highScore = 0;
