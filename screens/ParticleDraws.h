// SPDX-License-Identifier: GPL-3.0-or-later
// The particle pool's draw list as the particle pass takes it: one plain record per listed
// particle, with its size, colour and opacity blended by its age and its strip cell.
#pragma once

#include "game/ParticleSystem.h"
#include "render/ParticleDraw.h"

// The record of one particle: start + (end - start) x age for size, colour and alpha; cell f
// (the frame truncated) of a strip of frameCount cells, u from f / F to (f + 1) / F. A
// frame count of 0 counts as one cell.
ParticleDraw MakeParticleDraw(const Particle& p);

// Fills out with the draw list's records in list order (at most kMaxParticles); returns
// their count. Empty entries are skipped.
int CollectParticleDraws(const ParticleSystem& system, ParticleDraw* out);

// The particle pass over the draw list of the last update.
void DrawParticles(const ParticleSystem& system);
