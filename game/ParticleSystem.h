// SPDX-License-Identifier: GPL-3.0-or-later
// The particle system: a fixed pool of 5000 textured, camera-facing quads with ballistic
// motion, colour, size and opacity blended from start to end over their life, and an optional
// animation through a horizontal strip of frames. It carries the game's effects and the title
// screen's. The pool advances once per game tick; the scene renderers draw the draw list the
// last update rebuilt (the drawing itself is render/'s, from plain records). No allocation at
// run time.
#pragma once

#include "base/VectorMath.h"

#include <cstdint>

constexpr int kMaxParticles = 5000;
constexpr int kParticleTextureBytes = 51;  // at most 50 characters

enum ParticleBehaviour : uint8_t {
    PARTICLE_PLAIN = 0,
    PARTICLE_DRIFTING_STAR = 3,  // random horizontal drift, dies outside the level's box
};

struct Particle {
    uint8_t active = 0;
    char texture[kParticleTextureBytes] = {};
    Vec3 position;
    Vec3 velocity;              // added to the position every tick
    float rotation = 0.0f;      // degrees about the viewing axis
    Vec3 acceleration;          // added to the velocity every tick
    uint8_t behaviour = 0;      // ParticleBehaviour
    float age = 0.0f;           // 0 at birth, dies at 1; also the start-to-end blend
    float ageRate = 0.0f;
    float startColour[3] = {};
    float endColour[3] = {};
    float startSize[2] = {};    // width, height
    float endSize[2] = {};
    float startAlpha = 0.0f;
    float endAlpha = 0.0f;
    uint8_t frameCount = 0;     // frames side by side in the texture
    uint8_t firstFrame = 0;
    uint8_t endFrame = 0;
    uint8_t restartFrame = 0;
    float frame = 0.0f;
    float frameSpeed = 0.0f;    // 0: a still frame
};

// Every value of one spawn, in the order the spawn call states them.
struct ParticleSpawn {
    Vec3 position;
    Vec3 velocity;
    Vec3 acceleration;
    const char* texture = "";
    float rotation = 0.0f;
    float startColour[3] = {1.0f, 1.0f, 1.0f};
    float endColour[3] = {1.0f, 1.0f, 1.0f};
    float startWidth = 0.0f;
    float startHeight = 0.0f;
    float endWidth = 0.0f;
    float endHeight = 0.0f;
    float startAlpha = 1.0f;
    float endAlpha = 0.0f;
    uint8_t frameCount = 1;
    uint8_t firstFrame = 0;
    uint8_t endFrame = 0;
    uint8_t restartFrame = 0;
    float frame = 0.0f;
    float frameSpeed = 0.0f;
    float age = 0.0f;
    float ageRate = 0.0f;
    uint8_t behaviour = PARTICLE_PLAIN;
};

struct ParticleSystem {
    Particle pool[kMaxParticles];
    uint16_t drawList[kMaxParticles] = {};  // pool indices of the live particles, in order
    int drawCount = 0;
    // Slots at and past this index are free: a spawn takes the lowest free slot, so the live
    // ones crowd the front and an update or a clear need not look past the last of them.
    int used = 0;

    // Every slot inactive and the draw list empty.
    void Clear();
    // The lowest inactive slot, cleared and filled; its index, or -1 when all 5000 are live.
    int Spawn(const ParticleSpawn& spawn);
    // One tick: motion, drift (drawing from the generator), animation and ageing; rebuilds the
    // draw list (a particle that dies in this update is still in it).
    void Update(uint32_t* random);
};

