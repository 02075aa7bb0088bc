// SPDX-License-Identifier: GPL-3.0-or-later
// One 64-bit FNV-1a hash of the game state a tick leaves behind: the flow's values (state,
// level, lives, score, air, the finish and ground flags, the pause), the random generator, and
// every actor in its slot (kind, position, rotation, velocity, animation time, route step or
// door count). Demos store it every so often, and a play that gives another hash at that tick
// has left the recorded game.
#pragma once

#include <cstdint>

struct GameState;

uint64_t GameStateHash(const GameState& g);
