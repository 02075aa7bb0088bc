// SPDX-License-Identifier: GPL-3.0-or-later
// The particle pool: spawning into the lowest free slot and the per-tick update.
#include "game/ParticleSystem.h"

#include "game/Random.h"

#include <cstdio>

// Runs particles in a fixed array where a slot's active flag says whether it is taken. Spawn fills
// a slot, and the next Update moves it and puts it in the draw list, so a new particle is not
// listed before that. Both keep used just past the last live slot, which bounds the loops here and
// in Update.
void ParticleSystem::Clear() {
    for (int i = 0; i < used; ++i) {
        pool[i] = Particle();
    }
    used = 0;
    drawCount = 0;
}

int ParticleSystem::Spawn(const ParticleSpawn& s) {
    for (int i = 0; i < kMaxParticles; ++i) {
        Particle& p = pool[i];
        if (p.active != 0) {
            continue;
        }
        // Wipes what a dead particle left, including texture bytes beyond the new name's end.
        p = Particle();
        // Cuts a longer name to fit the array; null becomes an empty name.
        std::snprintf(p.texture, sizeof p.texture, "%s", s.texture != nullptr ? s.texture : "");
        p.position = s.position;
        p.velocity = s.velocity;
        p.acceleration = s.acceleration;
        p.rotation = s.rotation;
        for (int c = 0; c < 3; ++c) {
            p.startColour[c] = s.startColour[c];
            p.endColour[c] = s.endColour[c];
        }
        p.startSize[0] = s.startWidth;
        p.startSize[1] = s.startHeight;
        p.endSize[0] = s.endWidth;
        p.endSize[1] = s.endHeight;
        p.startAlpha = s.startAlpha;
        p.endAlpha = s.endAlpha;
        p.frameCount = s.frameCount;
        p.firstFrame = s.firstFrame;
        p.endFrame = s.endFrame;
        p.restartFrame = s.restartFrame;
        p.frame = s.frame;
        p.frameSpeed = s.frameSpeed;
        p.age = s.age;
        p.ageRate = s.ageRate;
        p.behaviour = s.behaviour;
        p.active = 1;
        // Filling a gap leaves used alone: with used at 5 and slot 2 free, it stays 5.
        if (i >= used) {
            used = i + 1;
        }
        return i;
    }
    return -1;
}

namespace {

// A drift of up to +-0.125 per tick on x and z; outside the level's box the star dies.
void DriftStar(Particle* p, uint32_t* random) {
    // A remainder of 0 adds 0.125 and 250 adds nothing. The x draw comes before the z draw;
    // swapping them would change the motion a given seed produces.
    p->velocity.x += static_cast<float>(250 - NextRandom(random) % 500) * 0.0005f;
    p->velocity.z += static_cast<float>(250 - NextRandom(random) % 500) * 0.0005f;
    const Vec3& q = p->position;
    if (q.y < 0.0f || q.x < -180.0f || q.x > 180.0f || q.z < -220.0f || q.z > 200.0f) {
        // Only marks the star; the age test later in Update frees the slot.
        p->age = 1.0f;
    }
}

}  // namespace

void ParticleSystem::Update(uint32_t* random) {
    drawCount = 0;
    int highest = -1;  // the last slot still live after this update
    for (int i = 0; i < used; ++i) {
        Particle& p = pool[i];
        if (p.active == 0) {
            continue;
        }
        drawList[drawCount++] = static_cast<uint16_t>(i);
        // Velocity changes before position, so acceleration already counts in the same tick.
        p.velocity = {p.velocity.x + p.acceleration.x, p.velocity.y + p.acceleration.y,
                      p.velocity.z + p.acceleration.z};
        p.position = {p.position.x + p.velocity.x, p.position.y + p.velocity.y,
                      p.position.z + p.velocity.z};
        if (p.behaviour == PARTICLE_DRIFTING_STAR) {
            DriftStar(&p, random);
        }
        p.frame += p.frameSpeed;
        // endFrame is exclusive, and a negative speed restarts on falling below firstFrame. A
        // still frame skips the test and keeps its value even outside the range.
        if (p.frameSpeed != 0.0f &&
            (p.frame >= static_cast<float>(p.endFrame) || p.frame < static_cast<float>(p.firstFrame))) {
            p.frame = static_cast<float>(p.restartFrame);
        }
        p.age += p.ageRate;
        if (p.age >= 1.0f) {
            p.active = 0;
        } else {
            highest = i;
        }
    }
    // If slots 0, 1 and 4 were live and 4 died, used drops to 2; with none left it becomes 0.
    used = highest + 1;
}
