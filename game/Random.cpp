// SPDX-License-Identifier: GPL-3.0-or-later
// The game's random generator.
#include "game/Random.h"

uint32_t randomState = 1;

int NextRandom() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFFu);
}
