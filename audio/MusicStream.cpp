// SPDX-License-Identifier: GPL-3.0-or-later
// Music tracks (decoder over an in-memory copy, two-buffer ring) and the two-slot manager.
//
// Sections: decoder callbacks; mixing streams of more than two channels down to stereo;
// MusicTrack; MusicStream.
#include "audio/MusicStream.h"

#include "resources/PackageSystem.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdlib>
#include <cstring>
#include <new>

MusicStream musicStream;

namespace {

// The decode area of one fill; only one fill runs at a time.
alignas(4) uint8_t fillArea[kMusicBufferBytes];

// ---- Decoder callbacks over the track's copy of the file ----

size_t ReadCallback(void* destination, size_t size, size_t count, void* dataSource) {
    MusicTrack* track = static_cast<MusicTrack*>(dataSource);
    const size_t left = track->fileSize - track->readPosition;
    size_t n = left;
    if (size == 0 || count == 0) {
        n = 0;
    } else if (count <= left / size) {
        n = size * count;
    }
    std::memcpy(destination, track->fileData + track->readPosition, n);
    track->readPosition += static_cast<uint32_t>(n);
    return n;
}

int SeekCallback(void* dataSource, ogg_int64_t offset, int origin) {
    MusicTrack* track = static_cast<MusicTrack*>(dataSource);
    int64_t position = track->readPosition;
    if (origin == SEEK_SET) {
        position = offset;
    } else if (origin == SEEK_CUR) {
        position += offset;
    } else if (origin == SEEK_END) {
        position = static_cast<int64_t>(track->fileSize) + offset;
    }
    // Any position outside the copy is held at its nearer end.
    if (position < 0) {
        position = 0;
    }
    if (position > track->fileSize) {
        position = track->fileSize;
    }
    track->readPosition = static_cast<uint32_t>(position);
    return 0;
}

int CloseCallback(void*) {
    return 1;  // the copy belongs to the track and is freed by MusicTrack::Close
}

long TellCallback(void* dataSource) {
    return static_cast<long>(static_cast<MusicTrack*>(dataSource)->readPosition);
}

// ---- Downmix ----

// Left and right weight of each channel for the Vorbis channel orders of 3 to 8 channels:
// fronts to their side, centre to both at -3 dB, surrounds and rears to their side at -3 dB,
// the rear centre to both at -6 dB, LFE dropped. Streams of more channels have no defined
// order; each of their channels goes to both sides equally.
struct ChannelWeight {
    float left;
    float right;
};
constexpr ChannelWeight kL{1.0f, 0.0f};
constexpr ChannelWeight kR{0.0f, 1.0f};
constexpr ChannelWeight kC{0.7071f, 0.7071f};
constexpr ChannelWeight kSl{0.7071f, 0.0f};
constexpr ChannelWeight kSr{0.0f, 0.7071f};
constexpr ChannelWeight kRc{0.5f, 0.5f};
constexpr ChannelWeight kLfe{0.0f, 0.0f};
constexpr ChannelWeight kEven{0.5f, 0.5f};
constexpr int kMaxLayoutChannels = 8;
constexpr ChannelWeight kLayouts[kMaxLayoutChannels + 1][kMaxLayoutChannels] = {
    {},
    {},
    {},
    {kL, kC, kR},
    {kL, kR, kSl, kSr},
    {kL, kC, kR, kSl, kSr},
    {kL, kC, kR, kSl, kSr, kLfe},
    {kL, kC, kR, kSl, kSr, kRc, kLfe},
    {kL, kC, kR, kSl, kSr, kSl, kSr, kLfe},
};

ChannelWeight WeightOf(int channels, int channel) {
    return channels <= kMaxLayoutChannels ? kLayouts[channels][channel] : kEven;
}

// Room for one decoder read of many channels before mixing.
constexpr int kDownmixSamples = 16384;
int16_t downmixArea[kDownmixSamples];

int16_t Clamp16(float v) {
    if (v > 32767.0f) {
        return 32767;
    }
    if (v < -32768.0f) {
        return -32768;
    }
    return static_cast<int16_t>(v);
}

// Mixes frames of `channels` samples into stereo frames. Each side is divided by the sum of
// its weights, so the mix can never clip.
void Downmix(const int16_t* in, long frames, int channels, int16_t* out) {
    float leftSum = 0.0f;
    float rightSum = 0.0f;
    for (int c = 0; c < channels; ++c) {
        leftSum += WeightOf(channels, c).left;
        rightSum += WeightOf(channels, c).right;
    }
    for (long f = 0; f < frames; ++f) {
        float left = 0.0f;
        float right = 0.0f;
        for (int c = 0; c < channels; ++c) {
            const float s = in[f * channels + c];
            left += s * WeightOf(channels, c).left;
            right += s * WeightOf(channels, c).right;
        }
        out[f * 2] = Clamp16(left / leftSum);
        out[f * 2 + 1] = Clamp16(right / rightSum);
    }
}

}  // namespace

// ---- MusicTrack ----

MusicTrack::MusicTrack() {
    alGenBuffers(kMusicRingBuffers, buffers);
    alGenSources(1, &source);
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    alSourcefv(source, AL_POSITION, zero);
    alSourcefv(source, AL_VELOCITY, zero);
    alSourcefv(source, AL_DIRECTION, zero);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_PITCH, 1.0f);
}

MusicTrack::~MusicTrack() { FreeStream(); }

void MusicTrack::ReleaseVoice() {
    Close();
    Stop();
    if (source != 0) {
        alDeleteSources(1, &source);
        source = 0;
    }
    for (ALuint& buffer : buffers) {
        if (buffer != 0) {
            alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    }
}

int MusicTrack::Open(PackageSystem* packages, const char* fileName) {
    if (packages == nullptr || fileName == nullptr) {
        return 0;
    }
    Close();
    const uint8_t* bytes = packages->ReadFile(fileName, kMaxMusicFileBytes);
    if (bytes == nullptr) {
        if (packages->lastRead.status == FILE_READ_MISSING) {
            packages->ReportUnusable(fileName, "is missing");
        }
        return 0;
    }
    fileData = static_cast<uint8_t*>(std::malloc(packages->size > 0 ? packages->size : 1));
    if (fileData == nullptr) {
        packages->Release();
        return 0;
    }
    std::memcpy(fileData, bytes, packages->size);
    fileSize = packages->size;
    readPosition = 0;
    packages->Release();

    const ov_callbacks callbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};
    if (ov_open_callbacks(this, &decoder, nullptr, 0, callbacks) < 0) {
        // A failed open has already released the decoder's own state.
        decoder = {};
        Close();
        packages->ReportUnusable(fileName, "is not an Ogg Vorbis stream the game can play");
        return 0;
    }
    decoderOpen = true;
    streamInfo = ov_info(&decoder, -1);
    comments = ov_comment(&decoder, -1);
    if (streamInfo == nullptr || streamInfo->channels < 1) {
        Close();
        packages->ReportUnusable(fileName, "is not an Ogg Vorbis stream the game can play");
        return 0;
    }
    format = streamInfo->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    return 1;
}

void MusicTrack::Close() {
    if (fileData == nullptr) {
        return;
    }
    Stop();
    FreeStream();
}

void MusicTrack::FreeStream() {
    if (decoderOpen) {
        ov_clear(&decoder);
        decoderOpen = false;
    }
    std::free(fileData);
    fileData = nullptr;
    fileSize = 0;
    readPosition = 0;
    streamInfo = nullptr;
    comments = nullptr;
}

void MusicTrack::Stop() {
    playing = 0;
    alSourceStop(source);
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
    }
}

long MusicTrack::DecodeSome(uint8_t* out, int space) {
    int link = 0;
    const int channels = streamInfo->channels;
    if (channels <= 2) {
        return ov_read(&decoder, reinterpret_cast<char*>(out), space, 0, 2, 1, &link);
    }
    // Read whole frames of all channels, then mix them into stereo frames.
    int frames = space / 4;
    if (frames > kDownmixSamples / channels) {
        frames = kDownmixSamples / channels;
    }
    const long got = ov_read(&decoder, reinterpret_cast<char*>(downmixArea),
                             frames * channels * 2, 0, 2, 1, &link);
    if (got <= 0) {
        return got;
    }
    const long gotFrames = got / (channels * 2);
    Downmix(downmixArea, gotFrames, channels, reinterpret_cast<int16_t*>(out));
    return gotFrames * 4;
}

int MusicTrack::FillBuffer(ALuint buffer) {
    if (fileData == nullptr || !decoderOpen) {
        return 0;
    }
    int filled = 0;
    bool rewound = false;  // the last read was the end of the stream and it was rewound
    while (filled < kMusicBufferBytes) {
        const long got = DecodeSome(fillArea + filled, kMusicBufferBytes - filled);
        if (got < 0) {
            return 0;
        }
        if (got == 0) {
            // End of the stream: go on from its start, so the track loops without a gap.
            // A stream that ends again right at its start holds no sound and cannot fill.
            if (rewound || ov_time_seek(&decoder, 0.0) != 0) {
                return 0;
            }
            rewound = true;
            continue;
        }
        rewound = false;
        filled += static_cast<int>(got);
    }
    alGetError();
    alBufferData(buffer, format, fillArea, filled, static_cast<ALsizei>(streamInfo->rate));
    return alGetError() == AL_NO_ERROR ? 1 : 0;
}

int MusicTrack::Play(double startTime) {
    if (fileData == nullptr) {
        return 0;
    }
    if (startTime == -1.0) {
        alSourcePlay(source);
        return 1;
    }
    Stop();
    ov_time_seek(&decoder, startTime);
    if (!FillBuffer(buffers[0]) || !FillBuffer(buffers[1])) {
        return 0;
    }
    alSourceQueueBuffers(source, kMusicRingBuffers, buffers);
    alSourcePlay(source);
    playing = 1;
    return 1;
}

int MusicTrack::Refill() {
    if (fileData == nullptr) {
        return 0;
    }
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    if (processed <= 0) {
        return 0;
    }
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alGetError();
        alSourceUnqueueBuffers(source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR || !FillBuffer(buffer)) {
            return 0;
        }
        alSourceQueueBuffers(source, 1, &buffer);
    }
    return 1;
}

int MusicTrack::IsSourcePlaying() const {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING ? 1 : 0;
}

void MusicTrack::SetGain(float gain) { alSourcef(source, AL_GAIN, gain < 0.0f ? 0.0f : gain); }

void MusicTrack::Pause() {
    if (playing) {
        alSourcePause(source);
    }
}

void MusicTrack::Resume() {
    if (playing) {
        alSourcePlay(source);
    }
}

// ---- MusicStream ----

namespace {

// The slot's track, created on first use and otherwise closed for reuse; null when out of
// memory.
MusicTrack* FreshTrack(MusicTrack** slot) {
    if (*slot == nullptr) {
        *slot = new (std::nothrow) MusicTrack();
    } else {
        (*slot)->Close();
    }
    return *slot;
}

// Deletes a track with its source and buffers.
void DeleteTrack(MusicTrack** slot) {
    if (*slot != nullptr) {
        (*slot)->ReleaseVoice();
        delete *slot;
        *slot = nullptr;
    }
}

// False once the current context's device reports it is gone (unplugged, or its output
// failed). Its sources then stop at once and every buffer counts as played, so refilling
// would decode two buffers per tick for nothing.
bool OutputConnected() {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context != nullptr ? alcGetContextsDevice(context) : nullptr;
    if (device == nullptr || !alcIsExtensionPresent(device, "ALC_EXT_disconnect")) {
        return true;
    }
    ALCint connected = 1;
    alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    return connected != 0;
}

}  // namespace

// At exit only the memory is freed: the tracks' sources and buffers go with the OpenAL
// context, which the shutdown has closed by then (Release, then the sound system).
MusicStream::~MusicStream() {
    for (MusicTrack*& track : tracks) {
        delete track;
        track = nullptr;
    }
}

void MusicStream::PlayTrack(const char* fileName) {
    if (packageSystem == nullptr) {
        return;
    }
    currentSlot = 1 - currentSlot;
    gains[currentSlot] = 1.0f;
    pitches[currentSlot] = 1.0f;
    MusicTrack* track = FreshTrack(&tracks[currentSlot]);
    if (track == nullptr || !track->Open(packageSystem, fileName)) {
        return;
    }
    MusicTrack* old = tracks[1 - currentSlot];
    if (old != nullptr) {
        old->Close();
    }
    letGo[0] = 1;
    letGo[1] = 1;
    track->SetGain(gains[currentSlot] * volume);
    track->Play(0.0);
    if (paused) {
        track->Pause();
    }
}

void MusicStream::StopMusic() {
    currentSlot = 1 - currentSlot;
    FreshTrack(&tracks[currentSlot]);
    letGo[0] = 1;
    letGo[1] = 1;
}

void MusicStream::Update() {
    if (paused) {
        return;  // a paused source plays nothing, so there is nothing to refill
    }
    const bool connected = OutputConnected();
    for (uint32_t slot = 0; slot < kMusicSlots; ++slot) {
        MusicTrack* track = tracks[slot];
        if (track == nullptr || !track->playing) {
            continue;
        }
        // Both buffers running dry before a refill stops the source; start it again.
        if (connected && track->Refill() && !track->IsSourcePlaying()) {
            track->Play(-1.0);
        }
        if (letGo[slot] && slot != currentSlot) {
            DeleteTrack(&tracks[slot]);
            letGo[slot] = 0;
        }
    }
}

void MusicStream::Release() {
    for (MusicTrack*& track : tracks) {
        DeleteTrack(&track);
    }
}

void MusicStream::SetVolume(float newVolume) {
    volume = newVolume < 0.0f ? 0.0f : (newVolume > 1.0f ? 1.0f : newVolume);
    MusicTrack* track = tracks[currentSlot];
    if (track != nullptr) {
        track->SetGain(gains[currentSlot] * volume);
    }
}

void MusicStream::Pause() {
    paused = 1;
    for (MusicTrack* track : tracks) {
        if (track != nullptr) {
            track->Pause();
        }
    }
}

void MusicStream::Resume() {
    paused = 0;
    for (MusicTrack* track : tracks) {
        if (track != nullptr) {
            track->Resume();
        }
    }
}
