// SPDX-License-Identifier: GPL-3.0-or-later
// Volumes heard through OpenAL Soft's wave-file backend, set by their commands: SND_VOLUME is
// the listener's gain, so it scales effects and music alike (0 is silence, 50 half the
// amplitude) and holds for a device opened after it was set; MUSIC_VOLUME scales the music on
// top of it;
// and paused music holds still, a track started meanwhile waits, and both go on when resumed.
#include "audio/MusicStream.h"
#include "audio/SoundSystem.h"
#include "base/ByteWriter.h"
#include "base/CommandRegistry.h"
#include "formats/VorbisWriter.h"
#include "formats/WavWriter.h"
#include "resources/PackageSystem.h"
#include "WaveCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kWindow = 2205;  // 50 ms of output
constexpr float kHz = 440.0f;

// The loudest 50 ms window's level of the tone.
float PeakTone(const std::vector<float>& s) {
    float best = 0.0f;
    for (size_t i = 0; i + kWindow <= s.size(); i += kWindow / 2) {
        best = std::max(best, ToneLevel(s, i, i + kWindow, kHz));
    }
    return best;
}

struct VolumeCase {
    const char* label;
    int sound;        // SND_VOLUME
    int music;        // MUSIC_VOLUME
    bool beforeInit;  // the sound volume set before the device opens
    float effect;     // expected effect level against full volume
    float tune;       // expected music level against full volume
};

void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.label; }

class Volume : public ::testing::TestWithParam<VolumeCase> {
protected:
    PackageSystem packages;
    std::filesystem::path folder;

    void SetUp() override {
        folder = std::filesystem::path(UseWaveBackend()).parent_path() / "volume_data";
        std::filesystem::create_directories(folder / "sound");
        std::snprintf(packages.folder, sizeof packages.folder, "%s", folder.string().c_str());
        const std::vector<int16_t> tone = Sine(kHz, 3.0f, 44100, 2, 3);
        ASSERT_TRUE(WriteFileBytes((folder / "sound" / "tune.ogg").string(),
                                   EncodeOggVorbis(tone.data(), tone.size() / 2, 2, 44100, 0.4f)));
    }
    void TearDown() override {
        musicStream.Release();
        musicStream = MusicStream();
        soundSystem.Shutdown();
        soundSystem.SetVolume(1.0f);
    }

    static void Set(const char* command, int value) {
        char line[64];
        std::snprintf(line, sizeof line, "%s %i", command, value);
        RunCommand(line);
    }

    // The peak level of a short effect played flat at the listener.
    float EffectLevel(int volume, bool beforeInit) {
        if (beforeInit) {
            Set("SND_VOLUME", volume);
        }
        EXPECT_EQ(soundSystem.Init(), 1);
        if (!beforeInit) {
            Set("SND_VOLUME", volume);
        }
        const std::vector<int16_t> tone = Sine(kHz, 0.3f, 22050, 1, 1);
        const std::vector<uint8_t> wav = EncodeWav(tone.data(), tone.size(), 1, 22050);
        EXPECT_EQ(soundSystem.LoadWavFromMemory(wav.data(), static_cast<uint32_t>(wav.size()), 1),
                  1);
        soundSystem.Play2D(1, 0);
        SleepMs(500);
        return Finish();
    }

    // The peak level of half a second of music.
    float MusicLevel(int sound, int music) {
        Set("SND_VOLUME", sound);
        EXPECT_EQ(soundSystem.Init(), 1);
        musicStream.packageSystem = &packages;
        Set("MUSIC_VOLUME", music);
        musicStream.PlayTrack("sound\\tune.ogg");
        for (int t = 0; t < 600; t += 20) {
            musicStream.Update();
            SleepMs(20);
        }
        musicStream.Release();
        return Finish();
    }

    float Finish() {
        soundSystem.Shutdown();
        Capture out;
        EXPECT_TRUE(ReadCapture(&out));
        return PeakTone(out.left);
    }
};

TEST_P(Volume, ScalesTheAmplitude) {
    const VolumeCase& c = GetParam();
    // Full volume's levels, heard once for all the cases.
    static const float fullEffect = EffectLevel(100, false);
    static const float fullMusic = MusicLevel(100, 100);
    ASSERT_GT(fullEffect, 0.1f);
    ASSERT_GT(fullMusic, 0.1f);
    const float effect = EffectLevel(c.sound, c.beforeInit) / fullEffect;
    const float tune = MusicLevel(c.sound, c.music) / fullMusic;
    if (c.effect == 0.0f) {
        EXPECT_LT(effect, 0.002f);
    } else {
        EXPECT_NEAR(effect, c.effect, 0.05f);
    }
    if (c.tune == 0.0f) {
        EXPECT_LT(tune, 0.002f);
    } else {
        EXPECT_NEAR(tune, c.tune, 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Volume,
    ::testing::Values(VolumeCase{"SoundHalf", 50, 100, false, 0.5f, 0.5f},
                      VolumeCase{"SoundHalfBeforeTheDevice", 50, 100, true, 0.5f, 0.5f},
                      VolumeCase{"SoundSilent", 0, 100, false, 0.0f, 0.0f},
                      VolumeCase{"MusicHalf", 100, 50, false, 1.0f, 0.5f},
                      VolumeCase{"MusicSilent", 100, 0, false, 1.0f, 0.0f},
                      VolumeCase{"BothHalf", 50, 50, false, 0.5f, 0.25f},
                      VolumeCase{"AboveFullIsFull", 300, 200, false, 1.0f, 1.0f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(VolumeSetting, IsHeldWithinZeroAndOne) {
    SoundSystem sound;
    MusicStream music;
    for (float v : {-1.0f, 0.0f, 0.25f, 1.0f, 7.0f}) {
        sound.SetVolume(v);
        music.SetVolume(v);
        const float held = std::clamp(v, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(sound.volume, held);
        EXPECT_FLOAT_EQ(music.volume, held);
    }
}

// ---- Pausing ----

class PausedMusic : public Volume {};

// Windows of 50 ms holding the tone, from the start of the capture.
std::vector<bool> Heard(const std::vector<float>& s) {
    std::vector<bool> heard;
    for (size_t i = 0; i + kWindow <= s.size(); i += kWindow) {
        heard.push_back(ToneLevel(s, i, i + kWindow, kHz) > 0.05f);
    }
    return heard;
}

TEST_F(PausedMusic, HoldsStillUntilResumedAndATrackStartedMeanwhileWaits) {
    ASSERT_EQ(soundSystem.Init(), 1);
    musicStream.packageSystem = &packages;
    musicStream.PlayTrack("sound\\tune.ogg");
    auto run = [](int ms) {
        for (int t = 0; t < ms; t += 20) {
            musicStream.Update();
            SleepMs(20);
        }
    };
    run(400);
    musicStream.Pause();
    EXPECT_EQ(musicStream.paused, 1);
    run(300);
    musicStream.PlayTrack("sound\\tune.ogg");  // a new level's music while minimised
    MusicTrack* track = musicStream.tracks[musicStream.currentSlot];
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->IsSourcePlaying(), 0);
    run(500);
    musicStream.Resume();
    EXPECT_EQ(track->IsSourcePlaying(), 1);
    run(400);
    musicStream.Release();
    soundSystem.Shutdown();
    Capture out;
    ASSERT_TRUE(ReadCapture(&out));

    // Sound, then a silent stretch of most of the 800 ms paused, then sound again.
    const std::vector<bool> heard = Heard(out.left);
    const auto first = std::find(heard.begin(), heard.end(), true);
    ASSERT_NE(first, heard.end());
    const auto gap = std::find(first, heard.end(), false);
    ASSERT_NE(gap, heard.end());
    const auto again = std::find(gap, heard.end(), true);
    ASSERT_NE(again, heard.end()) << "the music did not go on";
    EXPECT_GE(again - gap, 12) << "silent for only " << (again - gap) * 50 << " ms";
    EXPECT_GE(std::count(again, heard.end(), true), 5);
}

}  // namespace
