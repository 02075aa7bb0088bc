// SPDX-License-Identifier: GPL-3.0-or-later
// OpenAL device, context, source pool and sample slots.
#include "audio/SoundSystem.h"

#include "audio/Wav.h"
#include "resources/PackageSystem.h"

#include <cmath>

// Opens the OpenAL output, keeps WAV data in numbered buffers and plays them on a fixed pool of
// sources. Init has to succeed before anything can be loaded, because loading returns 0 while
// device is null. A load runs from LoadSample to LoadWavFromMemory; a play runs from Play2D or
// PlayAt through ResolveSource to StartSource, which finds the buffer by slot. Both kinds of play
// also move the context's single listener, whose gain carries the volume.
SoundSystem soundSystem;

namespace {

void ListenerAt(const float position[3], const float at[3]) {
    // OpenAL takes the facing vector first, then the up vector. Up is fixed at +y, so the facing
    // must not be vertical.
    const float orientation[6] = {at[0], at[1], at[2], 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_ORIENTATION, orientation);
}

// The listener for a world position and (pitch, yaw, roll): facing the yaw, level.
void ListenerFromCamera(const Vec3* position, const Vec3* angles) {
    // (sin yaw, 0, cos yaw) already has length 1.
    const float yaw = angles->y * kDegToRad;
    // Pitch and roll are ignored. A yaw of 90 degrees gives (1, 0, 0), a yaw of 0 gives (0, 0, 1).
    const Vec3 at{std::sin(yaw), 0.0f, std::cos(yaw)};
    // Sources in PlayAt use the same scale, so distances stay consistent: a world x of 1000
    // becomes 2.0.
    const float p[3] = {position->x * kSoundWorldScale, position->y * kSoundWorldScale,
                        position->z * kSoundWorldScale};
    const float a[3] = {at.x, at.y, at.z};
    ListenerAt(p, a);
}

}  // namespace

// A second call while a device is open returns 1 and changes nothing, so loaded samples survive
// it.
int SoundSystem::Init() {
    if (device != nullptr) {
        return 1;
    }
    // The system's default output (OpenAL Soft's configuration and ALSOFT_DRIVERS pick it).
    device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        return 0;
    }
    deviceName = alcGetString(device, ALC_DEVICE_SPECIFIER);
    alGetError();
    context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        // A device without a usable context is no device: stay silent.
        if (context != nullptr) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        deviceName = nullptr;
        return 0;
    }
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float forward[3] = {0.0f, 0.0f, -1.0f};
    ListenerAt(origin, forward);
    alGetError();
    for (ALuint& buffer : sampleBuffers) {
        buffer = 0;
    }
    for (ALuint& source : sources) {
        alGenSources(1, &source);
    }
    nextSource = 0;
    // Applies a volume that was set before the device existed.
    alListenerf(AL_GAIN, volume);
    return 1;
}

void SoundSystem::SetVolume(float newVolume) {
    volume = newVolume < 0.0f ? 0.0f : (newVolume > 1.0f ? 1.0f : newVolume);
    if (device != nullptr) {
        alListenerf(AL_GAIN, volume);
    }
}

// Sources go before buffers, since OpenAL refuses to delete a buffer still attached to a source.
// The context is made non-current before it is destroyed, and the device closes last. Clearing
// device makes a repeated call return at once and lets Init open it again; volume is kept.
void SoundSystem::Shutdown() {
    if (device == nullptr) {
        return;
    }
    for (ALuint& source : sources) {
        if (source != 0) {
            alDeleteSources(1, &source);
            source = 0;
        }
    }
    for (ALuint& buffer : sampleBuffers) {
        if (buffer != 0) {
            alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    }
    alcMakeContextCurrent(nullptr);
    if (context != nullptr) {
        alcDestroyContext(context);
        context = nullptr;
    }
    alcCloseDevice(device);
    device = nullptr;
    deviceName = nullptr;
}

int SoundSystem::LoadSample(PackageSystem* packages, const char* fileName, int slot) {
    if (packages == nullptr || fileName == nullptr) {
        return 0;
    }
    const uint8_t* bytes = packages->ReadFile(fileName, kMaxSoundFileBytes);
    if (bytes == nullptr) {
        if (packages->lastRead.status == FILE_READ_MISSING) {
            packages->ReportUnusable(fileName, "is missing");
        }
        return 0;
    }
    // The file is judged whether or not there is a device to play it on.
    WavInfo wav;
    if (!ParseWav(bytes, packages->size, &wav)) {
        packages->ReportUnusable(fileName, "is not a WAV sample the game can play");
        packages->Release();
        return 0;
    }
    // alBufferData copies the samples, so the package's bytes can be released straight after this
    // call.
    const int result = LoadWavFromMemory(bytes, packages->size, slot);
    packages->Release();
    return result;
}

int SoundSystem::LoadWavFromMemory(const uint8_t* data, uint32_t size, int slot) {
    if (device == nullptr || slot < 0 || slot >= kSoundSamples) {
        return 0;
    }
    ALuint& buffer = sampleBuffers[slot];
    if (buffer != 0) {
        alDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    // OpenAL holds an error until it is read; clearing it here makes the checks below answer for
    // this upload alone.
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        buffer = 0;
        return 0;
    }
    WavInfo wav;
    if (ParseWav(data, size, &wav)) {
        alBufferData(buffer, wav.format, wav.samples, static_cast<ALsizei>(wav.sampleBytes),
                     static_cast<ALsizei>(wav.sampleRate));
        if (alGetError() == AL_NO_ERROR) {
            return 1;
        }
    }
    // A file that cannot be used leaves the slot empty, so playing it plays nothing.
    alDeleteBuffers(1, &buffer);
    buffer = 0;
    return 0;
}

int SoundSystem::ResolveSource(int source) {
    if (source == kNextSource) {
        const int index = nextSource;
        // The rotation wraps: after index 13 comes (13 + 1) % 14 = 0. The oldest pick is reused
        // even if it is still sounding.
        nextSource = static_cast<uint8_t>((nextSource + 1) % kSoundSources);
        return index;
    }
    if (source < 0 || source >= kSoundSources) {
        return -2;
    }
    return source;
}

ALuint SoundSystem::SlotBuffer(int slot) const {
    if (slot < 0 || slot >= kSoundSamples) {
        return 0;
    }
    return sampleBuffers[slot];
}

int SoundSystem::StartSource(int index, int slot, const float position[3], float gain,
                             float pitch, uint8_t loop) {
    const ALuint source = sources[index];
    const ALuint buffer = SlotBuffer(slot);
    alGetError();
    // A source must be stopped before its buffer can be changed. Attaching buffer 0, for an empty
    // slot, detaches the previous sample.
    alSourceStop(source);
    alSourcefv(source, AL_POSITION, position);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source, AL_PITCH, pitch);
    alSourcef(source, AL_GAIN, gain);
    alSourcei(source, AL_LOOPING, loop != 0 ? AL_TRUE : AL_FALSE);
    // An empty slot has no buffer to play: the source is cut and stays silent.
    if (alGetError() != AL_NO_ERROR || buffer == 0) {
        return 0;
    }
    alSourcePlay(source);
    return 1;
}

int SoundSystem::Play2D(int slot, int source) {
    const int index = ResolveSource(source);
    if (index < 0 || device == nullptr) {
        return 0;
    }
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float forward[3] = {0.0f, 0.0f, 1.0f};
    // Listener and source share the origin, so distance takes nothing off the gain. The listener
    // stays here until PlayAt or SetListener moves it.
    ListenerAt(origin, forward);
    return StartSource(index, slot, origin, 1.0f, 1.0f, 0);
}

int SoundSystem::PlayAt(int slot, int source, const Vec3* listenerPosition,
                        const Vec3* listenerAngles, const Vec3* soundPosition, float gain,
                        float pitch, uint8_t loop) {
    if (source != kNextSource && (source < 0 || source >= kSoundSources)) {
        return 0;
    }
    if (listenerPosition == nullptr || listenerAngles == nullptr || soundPosition == nullptr) {
        return 0;
    }
    if (pitch < 0.05f) {
        pitch = 0.05f;
    }
    ListenerFromCamera(listenerPosition, listenerAngles);
    if (device == nullptr) {
        return 0;
    }
    // The range check above rules out -2, so the index is usable as it is. Resolving after the
    // device check keeps the rotation still when there is no device.
    const int index = ResolveSource(source);
    const float p[3] = {soundPosition->x * kSoundWorldScale, soundPosition->y * kSoundWorldScale,
                        soundPosition->z * kSoundWorldScale};
    return StartSource(index, slot, p, gain, pitch, loop);
}

void SoundSystem::SetListener(const Vec3* position, const Vec3* angles) {
    if (position == nullptr || angles == nullptr) {
        return;
    }
    ListenerFromCamera(position, angles);
}
