// SPDX-License-Identifier: GPL-3.0-or-later
// The game's random generator.
#include "game/Random.h"

int NextRandom(uint32_t* state) {
    *state = *state * 214013u + 2531011u;
    return static_cast<int>((*state >> 16) & 0x7FFFu);
}
