// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sound and music requests as events, and their count.
#include "game/GameSound.h"

#include "game/GameState.h"

#include <cstdio>

// Queues sound and music requests in the state's event list for its owner to play later. Sample
// requests are counted before queuing, so one dropped by a full list still counts.
const char* const kGameSampleFiles[kGameSampleCount] = {
    "sound\\run01.wav", "sound\\run02.wav",     "sound\\run03.wav", "sound\\run04.wav",
    "sound\\jump01.wav", "sound\\die01.wav",    "sound\\collect01.wav", "sound\\foot.wav",
    "sound\\splat.wav", "sound\\blip.wav",
};

namespace {

// The bounds keep the index inside the array of 11, where element 0 stays unused: sample 10 is the
// last one counted.
void Count(GameState& g, int sample) {
    if (sample >= 1 && sample <= kGameSampleCount) {
        ++g.sampleRequests[sample];
    }
}

}  // namespace

void PlaySampleAt(GameState& g, int sample, const Vec3& position, float pitch) {
    Count(g, sample);
    GameEvent* e = g.events.Add(EVENT_SOUND_AT);
    if (e == nullptr) {
        return;
    }
    e->sample = static_cast<int16_t>(sample);
    e->position = position;
    e->pitch = pitch;
    // Copied now, because the camera may move before the event is played.
    e->listener = g.camera.position;
    e->listenerAngles = g.camera.rotation;
}

void PlaySamplePlain(GameState& g, int sample, int source) {
    Count(g, sample);
    GameEvent* e = g.events.Add(EVENT_SOUND_PLAIN);
    if (e == nullptr) {
        return;
    }
    e->sample = static_cast<int16_t>(sample);
    e->source = static_cast<int16_t>(source);
}

void PlayMusic(GameState& g, const char* track) {
    GameEvent* e = g.events.Add(EVENT_MUSIC_PLAY);
    if (e != nullptr) {
        // Cuts a track name longer than 95 characters to fit the 96-byte text.
        std::snprintf(e->text, sizeof e->text, "%s", track);
    }
}

void StopMusic(GameState& g) {
    g.events.Add(EVENT_MUSIC_STOP);
}
