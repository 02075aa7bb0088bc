// SPDX-License-Identifier: GPL-3.0-or-later
// Streamed music heard through OpenAL Soft's wave-file backend: a track shorter than a buffer
// fills both buffers by looping and plays without gaps, streams of one, two and six channels
// play at their own pitch on the right sides, a track change cuts the old track, stopping
// twice leaves silence, and files that cannot be played leave the new slot silent.
#include "audio/MusicStream.h"
#include "audio/SoundSystem.h"
#include "base/ByteWriter.h"
#include "formats/VorbisWriter.h"
#include "formats/WavWriter.h"
#include "resources/PackageSystem.h"
#include "WaveCapture.h"

#include <AL/alext.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Each test encodes sine tones to Ogg files, plays them through the global musicStream and
// soundSystem, and judges the result from the samples the wave backend wrote. The fixture joins
// the two globals to a package folder beside the output file. A test then calls PlayTrack, lets
// RunTicks pass real time, checks live OpenAL state, and only then calls Finish, which closes the
// device and returns the capture. Tones of different pitch tell tracks apart when the capture is
// measured window by window. The lost-device test does its own set-up because its output must be
// replaced before Init.
constexpr int kWindow = 2205;  // 50 ms of output
constexpr int kMusicRate = 44100;

class MusicOutput : public ::testing::Test {
protected:
    PackageSystem packages;
    std::filesystem::path folder;

    void SetUp() override {
        // The data folder sits next to the wave file, so the backend has to be chosen first; its
        // return value gives the path.
        folder = std::filesystem::path(UseWaveBackend()).parent_path() / "music_data";
        std::filesystem::create_directories(folder / "sound");
        std::snprintf(packages.folder, sizeof packages.folder, "%s", folder.string().c_str());
        ASSERT_EQ(soundSystem.Init(), 1);
        musicStream.packageSystem = &packages;
    }
    void TearDown() override {
        // Release comes before the assignment, which would overwrite the track pointers, and
        // before Shutdown, while the device is still open. The fresh object also drops the pointer
        // to this fixture's packages, which die with the test. After Finish, Release and Shutdown
        // run here a second time.
        musicStream.Release();
        musicStream = MusicStream();
        soundSystem.Shutdown();
    }

    // Writes an Ogg Vorbis file of a sine in the channels of the mask under "sound\<name>".
    void WriteTrack(const char* name, float hz, float seconds, int channels, unsigned mask) {
        const std::vector<int16_t> s = Sine(hz, seconds, kMusicRate, channels, mask);
        // The encoder takes frames, not samples, hence the division: 0.4 s of six channels is
        // 105840 samples but 17640 frames.
        const std::vector<uint8_t> ogg =
            EncodeOggVorbis(s.data(), s.size() / channels, channels, kMusicRate, 0.4f);
        ASSERT_FALSE(ogg.empty());
        ASSERT_TRUE(WriteFileBytes((folder / "sound" / name).string(), ogg));
    }

    // Game ticks: one update every 20 ms.
    void RunTicks(int ms) {
        // The sleep follows the update, so sound goes on for 20 ms after the last one. A time that
        // is no multiple of 20 rounds up: 50 ms gives three updates.
        for (int t = 0; t < ms; t += 20) {
            musicStream.Update();
            SleepMs(20);
        }
    }

    // Closing the device completes the wave file, so the capture is read last. Sources and track
    // pointers must be queried before this call.
    Capture Finish() {
        EndOutput(soundSystem.device);
        musicStream.Release();
        soundSystem.Shutdown();
        Capture c;
        EXPECT_TRUE(ReadCapture(&c));
        return c;
    }

    // The result is null when the current slot holds no track.
    MusicTrack* Current() { return musicStream.tracks[musicStream.currentSlot]; }
};

// The first window holding sound, or the capture's size when there is none.
size_t Onset(const std::vector<float>& s) {
    // Whole windows only: the result is a multiple of 2205, up to one window before the real
    // start, and a shorter remainder at the end is not examined.
    for (size_t i = 0; i + kWindow <= s.size(); i += kWindow) {
        if (Rms(s, i, i + kWindow) > 0.02f) {
            return i;
        }
    }
    return s.size();
}

bool SilentTail(const std::vector<float>& s, size_t frames) {
    // The size test comes first because the unsigned subtraction would wrap on a capture shorter
    // than the tail; such a capture counts as not silent.
    return s.size() >= frames && Rms(s, s.size() - frames, s.size()) < 0.005f;
}

// ---- Tracks of every channel layout, shorter than one buffer ----

struct TrackCase {
    const char* label;
    int channels;
    // Bit n stands for channel n, counted from 0: 16 is bit 4, the fifth channel, which is rear
    // right in a six-channel file.
    unsigned mask;  // channels carrying the tone
    // Six-channel files are expected as stereo, so their channels must be mixed down to two.
    ALenum format;
    bool heardLeft;
    bool heardRight;
};

// GoogleTest finds this by argument lookup and prints the label in place of the struct's raw
// bytes.
void PrintTo(const TrackCase& c, std::ostream* os) { *os << c.label; }

class ShortTrack : public MusicOutput, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(ShortTrack, FillsBothBuffersByLoopingAndPlaysWithoutGaps) {
    const TrackCase& c = GetParam();
    constexpr float kHz = 440.0f;
    // At 0.4 s the track ends three times within a 1.49 s stereo buffer. 440 Hz gives 176 whole
    // cycles in that time, so the tone carries on in phase where the loop joins.
    WriteTrack("short.ogg", kHz, 0.4f, c.channels, c.mask);
    musicStream.PlayTrack("sound\\short.ogg");
    MusicTrack* track = Current();
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->playing, 1u);
    EXPECT_EQ(track->format, c.format);
    // A fill that stopped at the end of the track would leave a buffer smaller than this.
    for (ALuint buffer : track->buffers) {
        ALint size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        EXPECT_EQ(size, kMusicBufferBytes);
    }
    ALint queued = 0;
    alGetSourcei(track->source, AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 2);

    // Long enough for a stereo buffer (1.49 s) to be played, refilled and requeued.
    RunTicks(2000);
    ALint state = 0;
    alGetSourcei(track->source, AL_SOURCE_STATE, &state);
    // A source that runs out of queued buffers goes to AL_STOPPED, so this shows that the refills
    // kept up. A mono buffer lasts about 3 s and does not run out within these ticks.
    EXPECT_EQ(state, AL_PLAYING);
    const Capture out = Finish();

    // The timing is taken from a side that should sound; on a silent side Onset would return the
    // capture's size.
    const std::vector<float>& heard = c.heardLeft ? out.left : out.right;
    // The onset window may be partly silent, so the gap check starts one window later; it also
    // leaves out the last window, where the output may break off.
    const size_t start = Onset(heard);
    ASSERT_LT(start + 20 * kWindow, heard.size()) << "no music in the output";
    // From the first sound on, every 50 ms holds the tone at its own pitch: the loop points
    // inside the buffers and the refills leave no gap.
    for (size_t i = start + kWindow; i + 2 * kWindow <= heard.size(); i += kWindow) {
        const float level = ToneLevel(heard, i, i + kWindow, kHz);
        ASSERT_GT(level, 0.05f) << "gap at frame " << i;
        // Noise or distortion would also raise the level at 1320 Hz, so the tone has to stand well
        // above it.
        ASSERT_GT(level, 4.0f * ToneLevel(heard, i, i + kWindow, 3.0f * kHz));
    }
    const std::vector<float>* sides[2] = {&out.left, &out.right};
    const bool expected[2] = {c.heardLeft, c.heardRight};
    for (int side = 0; side < 2; ++side) {
        // RMS covers every frequency, so the silent side fails on any leak, not just on the tone.
        const float rms = Rms(*sides[side], start, sides[side]->size());
        if (expected[side]) {
            EXPECT_GT(rms, 0.02f) << "side " << side;
        } else {
            EXPECT_LT(rms, 0.005f) << "side " << side;
        }
    }
}

// Vorbis orders six channels front left, centre, front right, rear left, rear right, LFE.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ShortTrack,
    ::testing::Values(TrackCase{"Mono", 1, 1, AL_FORMAT_MONO16, true, true},
                      TrackCase{"Stereo", 2, 3, AL_FORMAT_STEREO16, true, true},
                      TrackCase{"StereoRightOnly", 2, 2, AL_FORMAT_STEREO16, false, true},
                      TrackCase{"SixChannelFrontLeft", 6, 1, AL_FORMAT_STEREO16, true, false},
                      TrackCase{"SixChannelRearRight", 6, 16, AL_FORMAT_STEREO16, false, true},
                      TrackCase{"SixChannelCentre", 6, 2, AL_FORMAT_STEREO16, true, true}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Track changes ----

TEST_F(MusicOutput, TrackChangeCutsTheOldTrack) {
    // Both tracks outlast the 1.1 s run, so the first can only go quiet by being cut.
    WriteTrack("first.ogg", 440.0f, 3.0f, 2, 3);
    WriteTrack("second.ogg", 1320.0f, 3.0f, 2, 3);
    musicStream.PlayTrack("sound\\first.ogg");
    const uint32_t firstSlot = musicStream.currentSlot;
    RunTicks(500);
    musicStream.PlayTrack("sound\\second.ogg");
    EXPECT_NE(musicStream.currentSlot, firstSlot);
    // These checks run before the next update, so the cut must happen inside PlayTrack. The update
    // may let the stopped track go, after which the pointer is no longer usable.
    MusicTrack* old = musicStream.tracks[firstSlot];
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->playing, 0u);
    EXPECT_EQ(old->IsSourcePlaying(), 0);
    RunTicks(600);
    const Capture out = Finish();

    ASSERT_GT(ToneLevel(out.left, 0, out.left.size(), 440.0f), 0.02f);
    ASSERT_GT(ToneLevel(out.left, 0, out.left.size(), 1320.0f), 0.02f);
    int overlapping = 0;
    for (size_t i = 0; i + kWindow <= out.left.size(); i += kWindow) {
        const bool first = ToneLevel(out.left, i, i + kWindow, 440.0f) > 0.05f;
        const bool second = ToneLevel(out.left, i, i + kWindow, 1320.0f) > 0.05f;
        overlapping += first && second ? 1 : 0;
    }
    // One window may hold the end of the old track and the start of the new one.
    EXPECT_LE(overlapping, 1);
    const size_t tail = out.left.size() - 4 * kWindow;
    EXPECT_LT(ToneLevel(out.left, tail, out.left.size(), 440.0f), 0.01f);
    EXPECT_GT(ToneLevel(out.left, tail, out.left.size(), 1320.0f), 0.1f);
}

class StopTwice : public MusicOutput, public ::testing::WithParamInterface<bool> {};

TEST_P(StopTwice, LeavesSilenceAndNoPlayingTrack) {
    const bool updateBetween = GetParam();
    WriteTrack("music.ogg", 440.0f, 3.0f, 2, 3);
    musicStream.PlayTrack("sound\\music.ogg");
    RunTicks(300);
    musicStream.StopMusic();
    if (updateBetween) {
        // With ticks in between, the update has already let the stopped track go; back to back,
        // the second stop comes while it is still held.
        RunTicks(100);
    }
    musicStream.StopMusic();
    RunTicks(500);
    for (MusicTrack* track : musicStream.tracks) {
        if (track != nullptr) {
            EXPECT_EQ(track->playing, 0u);
            EXPECT_EQ(track->IsSourcePlaying(), 0);
        }
    }
    const Capture out = Finish();
    // Proves that the music was audible at first; otherwise the silence checks would pass on an
    // empty performance.
    ASSERT_GT(ToneLevel(out.left, 0, out.left.size(), 440.0f), 0.02f);
    // The tail is 400 ms of the 500 ms run after the last stop, which leaves 100 ms for sound
    // already on its way out.
    EXPECT_TRUE(SilentTail(out.left, 8 * kWindow));
    EXPECT_TRUE(SilentTail(out.right, 8 * kWindow));
}

INSTANTIATE_TEST_SUITE_P(Orders, StopTwice, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "WithUpdateBetween" : "BackToBack");
});

TEST_F(MusicOutput, StopThenPlayStartsTheNewTrack) {
    WriteTrack("level.ogg", 440.0f, 3.0f, 2, 3);
    WriteTrack("win.ogg", 1320.0f, 3.0f, 2, 3);
    musicStream.PlayTrack("sound\\level.ogg");
    RunTicks(200);
    musicStream.StopMusic();
    // No update runs between stop and play, so the new track starts while the stopped one is still
    // held, and the earlier stop must not carry over to it.
    musicStream.PlayTrack("sound\\win.ogg");
    RunTicks(500);
    const Capture out = Finish();
    const size_t tail = out.left.size() - 4 * kWindow;
    EXPECT_LT(ToneLevel(out.left, tail, out.left.size(), 440.0f), 0.01f);
    EXPECT_GT(ToneLevel(out.left, tail, out.left.size(), 1320.0f), 0.1f);
}

// ---- Files that cannot be played ----

struct BadTrackCase {
    const char* label;
    const char* name;
};

void PrintTo(const BadTrackCase& c, std::ostream* os) { *os << c.label; }

class UnplayableTrack : public MusicOutput, public ::testing::WithParamInterface<BadTrackCase> {};

TEST_P(UnplayableTrack, LeavesTheNewSlotSilent) {
    const BadTrackCase& c = GetParam();
    ByteWriter junk;
    // The file begins like an Ogg page, so it gets past a check of the magic alone; the bytes
    // after it are a plain counting pattern.
    junk.Magic("OggS");
    for (int i = 0; i < 200; ++i) {
        junk.U8(static_cast<uint8_t>(i * 7));
    }
    ASSERT_TRUE(WriteFileBytes((folder / "sound/junk.ogg").string(), junk.bytes));
    ASSERT_TRUE(WriteFileBytes((folder / "sound/empty.ogg").string(), {}));
    // Zero frames still give a non-empty file with valid headers, but rewinding it never yields a
    // sample to fill a buffer with.
    const std::vector<uint8_t> silentStream = EncodeOggVorbis(nullptr, 0, 2, kMusicRate, 0.4f);
    ASSERT_FALSE(silentStream.empty());
    ASSERT_TRUE(WriteFileBytes((folder / "sound/nothing.ogg").string(), silentStream));

    const uint32_t before = musicStream.currentSlot;
    musicStream.PlayTrack(c.name);
    // The slot changes even when the file fails to load, unlike a call without a package system,
    // which leaves it alone.
    EXPECT_NE(musicStream.currentSlot, before);
    MusicTrack* track = Current();
    // Either an empty slot or a track that is not playing is accepted.
    if (track != nullptr) {
        EXPECT_EQ(track->playing, 0u);
        EXPECT_EQ(track->IsSourcePlaying(), 0);
    }
    RunTicks(100);
    EXPECT_EQ(Finish().left.empty(), false);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnplayableTrack,
    ::testing::Values(BadTrackCase{"Missing", "sound\\none.ogg"},
                      BadTrackCase{"NotVorbis", "sound\\junk.ogg"},
                      BadTrackCase{"EmptyFile", "sound\\empty.ogg"},
                      BadTrackCase{"StreamWithoutSamples", "sound\\nothing.ogg"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MusicOutput, NothingStartsWithoutAPackageSystem) {
    WriteTrack("music.ogg", 440.0f, 1.0f, 1, 1);
    // The file exists, so the missing package system is the only reason for nothing to start.
    musicStream.packageSystem = nullptr;
    musicStream.PlayTrack("sound\\music.ogg");
    EXPECT_EQ(musicStream.currentSlot, 0u);
    EXPECT_EQ(musicStream.tracks[0], nullptr);
    EXPECT_EQ(musicStream.tracks[1], nullptr);
}

}  // namespace

namespace {

TEST(MusicLostDevice, StopsDecodingOnceTheOutputIsGone) {
    // The wave device writes into /dev/full: its first write fails and OpenAL Soft reports the
    // device disconnected, as when a sound card is unplugged.
    const std::filesystem::path output = UseWaveBackend();
    std::error_code ignored;
    // create_symlink fails if the path exists, and the link must be in place before Init opens the
    // device.
    std::filesystem::remove_all(output, ignored);
    std::filesystem::create_symlink("/dev/full", output);
    ASSERT_EQ(soundSystem.Init(), 1);
    const std::filesystem::path folder = output.parent_path() / "lost_data";
    std::filesystem::create_directories(folder / "sound");
    // 20 s is far more than the two buffers hold, so another decode would move the read position
    // on instead of looping back to the start.
    const std::vector<int16_t> s = Sine(440.0f, 20.0f, kMusicRate, 2, 3);
    ASSERT_TRUE(WriteFileBytes((folder / "sound/music.ogg").string(),
                               EncodeOggVorbis(s.data(), s.size() / 2, 2, kMusicRate, 0.4f)));
    PackageSystem packages;
    std::snprintf(packages.folder, sizeof packages.folder, "%s", folder.string().c_str());
    musicStream.packageSystem = &packages;
    musicStream.PlayTrack("sound\\music.ogg");
    MusicTrack* track = musicStream.tracks[musicStream.currentSlot];
    ASSERT_NE(track, nullptr);

    ALCint connected = 1;
    // The disconnect shows up some time after playback starts, so it is polled for, up to 20 s.
    for (int waited = 0; waited < 20000 && connected != 0; waited += 10) {
        SleepMs(10);
        alcGetIntegerv(soundSystem.device, ALC_CONNECTED, 1, &connected);
    }
    ASSERT_EQ(connected, 0);
    // Every tick would otherwise decode both buffers again; the input stays where it is.
    const uint32_t position = track->readPosition;
    for (int tick = 0; tick < 10; ++tick) {
        musicStream.Update();
        // The track is read after each update, so the stream must also keep it in its slot while
        // the device is gone.
        EXPECT_EQ(track->readPosition, position) << "tick " << tick;
        SleepMs(20);
    }
    // Effects on the lost device neither fail loudly nor stop anything.
    const std::vector<int16_t> effect = Sine(500.0f, 0.1f, 22050, 1, 1);
    const std::vector<uint8_t> wav = EncodeWav(effect.data(), effect.size(), 1, 22050);
    EXPECT_EQ(soundSystem.LoadWavFromMemory(wav.data(), static_cast<uint32_t>(wav.size()), 1), 1);
    soundSystem.Play2D(1, kNextSource);

    // The stream is reset before the local package system goes out of scope.
    musicStream.Release();
    musicStream = MusicStream();
    soundSystem.Shutdown();
    // This removes the link itself, not /dev/full, so a later test can create an ordinary output
    // file.
    std::filesystem::remove(output, ignored);
}

}  // namespace
