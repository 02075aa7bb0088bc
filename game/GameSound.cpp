// SPDX-License-Identifier: GPL-3.0-or-later
// The game's two ways of playing a sample, and their count.
#include "game/GameSound.h"

#include "audio/SoundSystem.h"
#include "platform/Camera.h"

uint32_t gameSampleRequests[kGameSampleCount + 1] = {};

namespace {

void Count(int sample) {
    if (sample >= 1 && sample <= kGameSampleCount) {
        ++gameSampleRequests[sample];
    }
}

}  // namespace

void PlaySampleAt(int sample, const Vec3& position, float pitch) {
    Count(sample);
    soundSystem.PlayAt(sample, 0, &camera.position, &camera.rotation, &position, 1.0f, pitch, 0);
}

void PlaySamplePlain(int sample, int source) {
    Count(sample);
    soundSystem.Play2D(sample, source);
}
