// SPDX-License-Identifier: GPL-3.0-or-later
// The particle effects of play: the jump flames behind a rising player, the dust and falling
// stars of the level's ambient emitters, and the gore under the foot. Each effect is one row
// of a table of particle values; the random parts (roll, sizes, the picture of a gib, the
// direction of a star or a splash, the share of the age rate) are drawn from the state's one
// generator in a fixed order, so an effect spawned from the same state is always the same.
#pragma once

#include "base/VectorMath.h"

#include <cstdint>

struct GameState;

enum EffectKind : uint8_t {
    EFFECT_JUMP_FLAME = 0,
    EFFECT_DUST,
    EFFECT_FALLING_STAR,
    EFFECT_GIB,
    EFFECT_BLOOD,
    EFFECT_SMOKE,
    kEffectKinds
};

// Spawns one particle of the effect at the point: its pool slot, or -1 when the pool is full.
int SpawnEffect(GameState& g, EffectKind kind, const Vec3& at);

// One gib, one blood and one smoke particle at the point: a burst under the foot.
void SpawnGoreBurst(GameState& g, const Vec3& at);
