// SPDX-License-Identifier: GPL-3.0-or-later
// The one pseudo-random generator of all game randomness (particles, footsteps, emitters,
// gore): x <- x * 214013 + 2531011 (mod 2^32), result (x >> 16) & 0x7FFF. It starts from 1 and
// is never reseeded, so the same input gives the same game. Its state is part of the game's
// state (GameState::random), so a stored play can start from it.
#pragma once

#include <cstdint>

// The next value, 0 to 32767, moving the state on.
int NextRandom(uint32_t* state);
