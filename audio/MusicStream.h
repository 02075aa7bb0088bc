// SPDX-License-Identifier: GPL-3.0-or-later
// Streamed background music: Ogg Vorbis files read whole through the package system, decoded
// from the in-memory copy with libvorbisfile and queued on an OpenAL source in a ring of two
// 256 KiB buffers that the game tick refills. Music loops forever by seeking the decoder back
// to the start inside a fill. The manager keeps two track slots: a new track starts in the
// other slot and the old one is cut, then deleted by the next update ("let go").
#pragma once

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <AL/al.h>

#include <cstdint>

struct PackageSystem;

constexpr int kMusicBufferBytes = 262144;  // bytes of 16-bit PCM per ring buffer
constexpr int kMusicRingBuffers = 2;
constexpr int kMusicSlots = 2;

// One decoding stream with its own source and ring of buffers.
struct MusicTrack {
    uint8_t* fileData = nullptr;  // the track's copy of the whole file; null when closed
    uint32_t fileSize = 0;
    uint32_t readPosition = 0;    // the decoder's input position within the copy
    OggVorbis_File decoder = {};
    bool decoderOpen = false;
    vorbis_info* streamInfo = nullptr;
    vorbis_comment* comments = nullptr;
    uint32_t playing = 0;         // set when playback starts, cleared by Stop
    ALuint buffers[kMusicRingBuffers] = {};
    ALuint source = 0;
    ALenum format = 0;            // MONO16 for one channel, STEREO16 otherwise (mixed down)

    // Makes the buffers and a listener-relative, unattenuated source.
    MusicTrack();
    // Frees the decoder and the file copy only; ReleaseVoice deletes the OpenAL objects.
    ~MusicTrack();
    MusicTrack(const MusicTrack&) = delete;
    MusicTrack& operator=(const MusicTrack&) = delete;

    // Reads the file and opens the decoder over the copy. 1 on success, else 0.
    int Open(PackageSystem* packages, const char* fileName);
    void Close();
    // Closes the track and deletes its source and buffers (before the track is deleted).
    void ReleaseVoice();
    // Starts from startTime seconds with both buffers filled; -1.0 resumes the queued
    // buffers (after an underrun) without refilling. 1 on success.
    int Play(double startTime);
    void Stop();
    // Refills and requeues every buffer OpenAL has finished. 1 if any was refilled.
    int Refill();
    int IsSourcePlaying() const;
    void SetGain(float gain);
    // Holds a playing track where it is, and lets it go on from there.
    void Pause();
    void Resume();

private:
    // The memory part of Close: the decoder's state and the file copy.
    void FreeStream();
    // Decodes a full 262144-byte piece into a buffer, looping at the end of the stream.
    int FillBuffer(ALuint buffer);
    // One decoder read of PCM in the track's output format; bytes written, 0 at the end of
    // the stream, negative on a decode error.
    long DecodeSome(uint8_t* out, int space);
};

struct MusicStream {
    uint32_t currentSlot = 0;      // slot of the track wanted now
    uint32_t transitionMode = 0;   // 0 = cut
    MusicTrack* tracks[kMusicSlots] = {};
    float gains[kMusicSlots] = {1.0f, 1.0f};
    float pitches[kMusicSlots] = {1.0f, 1.0f};
    uint8_t letGo[kMusicSlots] = {};  // a non-current slot with this set is deleted on update
    PackageSystem* packageSystem = nullptr;  // while null no track can start
    float volume = 1.0f;   // MUSIC_VOLUME / 100, on top of each track's own gain
    uint8_t paused = 0;    // the tracks hold still (the window is minimised)

    // Frees the tracks' memory; their OpenAL objects are deleted by Release.
    ~MusicStream();

    // Starts a file from its beginning in the other slot and cuts the old track.
    void PlayTrack(const char* fileName);
    // Switches to the other slot without starting anything; the old track ends.
    void StopMusic();
    // Once per game tick: refill both slots, resume after an underrun, delete let-go tracks.
    void Update();
    // Deletes both tracks with their sources and buffers (the shutdown, before the sound
    // system closes the device).
    void Release();
    // Sets the music volume (held within 0 to 1), at once for the current track.
    void SetVolume(float newVolume);
    // Pauses and resumes the music; a track started while paused waits for Resume, and
    // Update refills nothing meanwhile.
    void Pause();
    void Resume();
};

extern MusicStream musicStream;
