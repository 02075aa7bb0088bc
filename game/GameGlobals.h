// The game's global state. The main loop dispatches its tick on gameState and saves highScore
// at exit; the game's own globals (level, lives, score, air, ...) join them here.
#pragma once

#include <cstdint>

extern uint8_t gameState;    // 0 title, 1 play, 2 end sequence; any other value is the title
extern uint32_t highScore;   // best score; HIGHSCORE sets it, saved at exit when non-zero
