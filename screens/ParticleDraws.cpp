// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the game's particles into the particle pass's records.
#include "screens/ParticleDraws.h"

namespace {

// A linear blend with no clamp: start 2, end 6 and t 0.25 give 3, while a t outside 0 to 1 runs
// past the ends.
float Blend(float start, float end, float t) {
    return start + (end - start) * t;
}

}  // namespace

ParticleDraw MakeParticleDraw(const Particle& p) {
    ParticleDraw d;
    const float t = p.age;
    d.texture = p.texture;
    d.position = p.position;
    d.rotation = p.rotation;
    d.width = Blend(p.startSize[0], p.endSize[0], t);
    d.height = Blend(p.startSize[1], p.endSize[1], t);
    for (int c = 0; c < 3; ++c) {
        d.colour[c] = Blend(p.startColour[c], p.endColour[c], t);
    }
    d.colour[3] = Blend(p.startAlpha, p.endAlpha, t);
    const float cells = p.frameCount != 0 ? static_cast<float>(p.frameCount) : 1.0f;
    // The cast through int drops the fraction, so frame 2.7 of 4 cells shows cell 2, u from 0.5 to
    // 0.75.
    const float cell = static_cast<float>(static_cast<int>(p.frame));
    d.u0 = cell / cells;
    d.u1 = (cell + 1.0f) / cells;
    return d;
}

int CollectParticleDraws(const ParticleSystem& system, ParticleDraw* out) {
    int count = 0;
    for (int i = 0; i < system.drawCount && i < kMaxParticles; ++i) {
        // Skipped entries leave no gap in out, so the count can be below drawCount.
        if (system.drawList[i] < kMaxParticles) {
            out[count++] = MakeParticleDraw(system.pool[system.drawList[i]]);
        }
    }
    return count;
}

void DrawParticles(const ParticleSystem& system) {
    // Static keeps the array off the stack; each call overwrites it.
    static ParticleDraw draws[kMaxParticles];
    const int count = CollectParticleDraws(system, draws);
    DrawParticlePass(draws, count);
}
