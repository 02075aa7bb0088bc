// SPDX-License-Identifier: GPL-3.0-or-later
// How the game asks for its samples: positional sounds heard from the state's camera (gain 1,
// no looping, on source 0), and plain ones on a chosen source. Each request becomes an event
// of the tick (game/GameState.h) and is counted per sample number in the state, so a test or a
// stored play can tell which sounds a run asked for; whoever owns the state plays them.
#pragma once

#include "base/VectorMath.h"

#include <cstdint>

struct GameState;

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

// The sample files in number order: sample i + 1 is kGameSampleFiles[i].
extern const char* const kGameSampleFiles[];

// The sample at a world position, heard from the state's camera position and angles.
void PlaySampleAt(GameState& g, int sample, const Vec3& position, float pitch = 1.0f);
// The sample unpositioned on a source.
void PlaySamplePlain(GameState& g, int sample, int source);
// A music track started (looping) or the music stopped.
void PlayMusic(GameState& g, const char* track);
void StopMusic(GameState& g);
