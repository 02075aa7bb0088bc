// SPDX-License-Identifier: GPL-3.0-or-later
// The sound system: owns the OpenAL device and context, a pool of 14 sources and 200 sample
// slots, each slot one OpenAL buffer filled from a PCM WAV file. Effects play on a chosen
// source (index 0..13, or -1 for the next one in rotation), either flat at the listener or at a
// world position heard from the camera. World positions are scaled by 0.002 for OpenAL (one
// OpenAL unit is 500 world units). Without a device every operation does nothing and reports
// failure, so the game runs silently.
#pragma once

#include "base/VectorMath.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>

struct PackageSystem;

constexpr int kSoundSources = 14;
constexpr int kSoundSamples = 200;
constexpr float kSoundWorldScale = 0.002f;
constexpr int kNextSource = -1;  // source argument: take the next source in rotation

struct SoundSystem {
    ALuint sampleBuffers[kSoundSamples] = {};  // buffer of each slot; 0 = empty
    ALuint sources[kSoundSources] = {};        // the playback voices
    ALCcontext* context = nullptr;
    ALCdevice* device = nullptr;       // null when no device opened: everything is a no-op
    const char* deviceName = nullptr;  // ALC_DEVICE_SPECIFIER of the opened device
    uint8_t nextSource = 0;            // rotation index for source -1, 0..13
    float volume = 1.0f;               // the listener's gain (SND_VOLUME / 100): all sound

    // Opens the default output device; creates the context, listener and sources. 1 when a
    // device opened, else 0.
    int Init();
    // Frees sources, sample buffers, context and device; safe to call more than once. The
    // shutdown calls it; there is no destructor, so nothing talks to OpenAL at exit.
    void Shutdown();
    // Sets the volume (held within 0 to 1): at once when a device is open, else at Init.
    void SetVolume(float newVolume);

    // Reads a WAV through the package system into a slot. 1 on success, else 0.
    int LoadSample(PackageSystem* packages, const char* fileName, int slot);
    // Parses WAV bytes and uploads them into the slot's buffer (replacing what it held).
    int LoadWavFromMemory(const uint8_t* data, uint32_t size, int slot);

    // Plays a slot unattenuated at the listener. 1 if playback started.
    int Play2D(int slot, int source);
    // Places the listener, then plays a slot at a world position with gain, pitch (at least
    // 0.05) and looping. Angles are (pitch, yaw, roll) in degrees. 1 if playback started.
    int PlayAt(int slot, int source, const Vec3* listenerPosition, const Vec3* listenerAngles,
               const Vec3* soundPosition, float gain, float pitch, uint8_t loop);
    // Puts the listener at a world position facing the yaw of the angles (pitch, yaw, roll).
    void SetListener(const Vec3* position, const Vec3* angles);

private:
    // The source index to use: -1 takes nextSource and advances it; -2 when out of range.
    int ResolveSource(int source);
    ALuint SlotBuffer(int slot) const;
    // Stops a source and sets everything a play changes; then plays it unless OpenAL
    // reported an error or the slot is empty. 1 if it plays.
    int StartSource(int index, int slot, const float position[3], float gain, float pitch,
                    uint8_t loop);
};

extern SoundSystem soundSystem;
