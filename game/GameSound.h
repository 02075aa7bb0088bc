// SPDX-License-Identifier: GPL-3.0-or-later
// How the game plays its samples: positional sounds on source 0 heard from the camera (gain
// 1, no looping), and plain ones on a chosen source. Every request is also counted per sample
// number, so a test or a stored play can tell which sounds a run asked for; without a sound
// device the requests are counted and nothing plays.
#pragma once

#include "base/VectorMath.h"

#include <cstdint>

constexpr int kGameSampleCount = 10;  // the game's samples are numbered 1 to 10

// Requests per sample number since start (index 0 unused).
extern uint32_t gameSampleRequests[kGameSampleCount + 1];

// The sample at a world position, heard from the camera's position and angles.
void PlaySampleAt(int sample, const Vec3& position, float pitch = 1.0f);
// The sample unpositioned on a source.
void PlaySamplePlain(int sample, int source);
