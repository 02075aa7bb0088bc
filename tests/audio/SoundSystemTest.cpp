// SPDX-License-Identifier: GPL-3.0-or-later
// The sound system heard through OpenAL Soft's wave-file backend: samples of every PCM layout
// are played at their own rate, positioned sounds pan to the side they are on and fade with
// distance at the world scale, source -1 rotates over the 14 sources, a new play on a source
// cuts the old one, and without a device every call does nothing.
#include "audio/SoundSystem.h"
#include "base/ByteWriter.h"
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

std::vector<uint8_t> To8Bit(const std::vector<int16_t>& s) {
    std::vector<uint8_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        out[i] = static_cast<uint8_t>((s[i] >> 8) + 128);
    }
    return out;
}

// The loudest 50 ms window's level of a tone.
float PeakTone(const std::vector<float>& s, float hz) {
    float best = 0.0f;
    for (size_t i = 0; i + kWindow <= s.size(); i += kWindow / 2) {
        best = std::max(best, ToneLevel(s, i, i + kWindow, hz));
    }
    return best;
}

float PeakRms(const std::vector<float>& s) {
    float best = 0.0f;
    for (size_t i = 0; i + kWindow <= s.size(); i += kWindow / 2) {
        best = std::max(best, Rms(s, i, i + kWindow));
    }
    return best;
}

class SoundOutput : public ::testing::Test {
protected:
    void SetUp() override {
        UseWaveBackend();
        ASSERT_EQ(soundSystem.Init(), 1);
    }
    void TearDown() override { soundSystem.Shutdown(); }

    // Waits until none of the sources plays (at most a few seconds), then closes the device
    // and reads what it wrote.
    Capture Finish() {
        for (int waited = 0; waited < 5000; waited += 10) {
            bool any = false;
            for (ALuint source : soundSystem.sources) {
                ALint state = 0;
                alGetSourcei(source, AL_SOURCE_STATE, &state);
                any = any || state == AL_PLAYING;
            }
            if (!any) {
                break;
            }
            SleepMs(10);
        }
        SleepMs(60);
        soundSystem.Shutdown();
        Capture c;
        EXPECT_TRUE(ReadCapture(&c));
        return c;
    }

    int LoadTone(int slot, float hz, float seconds, int channels, unsigned mask, int bits,
                 int rate = 22050) {
        const std::vector<int16_t> s = Sine(hz, seconds, rate, channels, mask);
        std::vector<uint8_t> wav;
        if (bits == 8) {
            const std::vector<uint8_t> s8 = To8Bit(s);
            wav = EncodeWav(s8.data(), s8.size(), channels, static_cast<uint32_t>(rate));
        } else {
            wav = EncodeWav(s.data(), s.size(), channels, static_cast<uint32_t>(rate));
        }
        return soundSystem.LoadWavFromMemory(wav.data(), static_cast<uint32_t>(wav.size()), slot);
    }
};

// ---- A played sample appears in the output ----

struct LayoutCase {
    const char* label;
    int channels;
    int bits;
    unsigned mask;  // channels carrying the tone
    bool heardLeft;
    bool heardRight;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.label; }

class PlayedSample : public SoundOutput, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PlayedSample, IsHeardAtItsOwnPitchOnItsChannels) {
    const LayoutCase& c = GetParam();
    constexpr float kHz = 1000.0f;
    ASSERT_EQ(LoadTone(3, kHz, 0.3f, c.channels, c.mask, c.bits), 1);
    ASSERT_EQ(soundSystem.Play2D(3, 0), 1);
    const Capture out = Finish();
    ASSERT_GT(out.left.size(), static_cast<size_t>(kWindow * 4));
    const std::vector<float>* sides[2] = {&out.left, &out.right};
    const bool heard[2] = {c.heardLeft, c.heardRight};
    for (int side = 0; side < 2; ++side) {
        const float level = PeakTone(*sides[side], kHz);
        if (heard[side]) {
            EXPECT_GT(level, 0.1f) << "side " << side;
            // played at the file's rate: not an octave off either way
            EXPECT_GT(level, 4.0f * PeakTone(*sides[side], 2.0f * kHz)) << "side " << side;
            EXPECT_GT(level, 4.0f * PeakTone(*sides[side], 0.5f * kHz)) << "side " << side;
        } else {
            EXPECT_LT(PeakRms(*sides[side]), 0.01f) << "side " << side;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PlayedSample,
    ::testing::Values(LayoutCase{"Mono8", 1, 8, 1, true, true},
                      LayoutCase{"Mono16", 1, 16, 1, true, true},
                      LayoutCase{"Stereo8", 2, 8, 3, true, true},
                      LayoutCase{"Stereo16", 2, 16, 3, true, true},
                      LayoutCase{"Stereo16LeftOnly", 2, 16, 1, true, false},
                      LayoutCase{"Stereo8RightOnly", 2, 8, 2, false, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SoundOutput, MonoPlayedFlatIsCentred) {
    ASSERT_EQ(LoadTone(1, 800.0f, 0.3f, 1, 1, 16), 1);
    ASSERT_EQ(soundSystem.Play2D(1, 2), 1);
    const Capture out = Finish();
    const float left = PeakRms(out.left);
    const float right = PeakRms(out.right);
    EXPECT_GT(left, 0.05f);
    EXPECT_NEAR(left, right, 0.1f * left);
}

// ---- PlayAt: the side and the distance scale ----

struct PanCase {
    const char* label;
    Vec3 listener;
    float yaw;
    Vec3 sound;
    bool right;  // heard on the listener's right, else on the left
};

void PrintTo(const PanCase& c, std::ostream* os) { *os << c.label; }

class PlayAtPans : public SoundOutput, public ::testing::WithParamInterface<PanCase> {};

TEST_P(PlayAtPans, ToTheListenersSide) {
    const PanCase& c = GetParam();
    ASSERT_EQ(LoadTone(2, 700.0f, 0.3f, 1, 1, 16), 1);
    const Vec3 angles{0.0f, c.yaw, 0.0f};
    ASSERT_EQ(soundSystem.PlayAt(2, 0, &c.listener, &angles, &c.sound, 1.0f, 1.0f, 0), 1);
    const Capture out = Finish();
    const float left = PeakRms(out.left);
    const float right = PeakRms(out.right);
    const float loud = c.right ? right : left;
    const float quiet = c.right ? left : right;
    EXPECT_GT(loud, 0.02f);
    EXPECT_GT(loud, 2.0f * quiet) << "left " << left << " right " << right;
}

// Yaw 0 faces +z and yaw 90 faces +x, so the right hand points to -x and +z respectively.
INSTANTIATE_TEST_SUITE_P(
    Sides, PlayAtPans,
    ::testing::Values(PanCase{"Yaw0MinusXIsRight", {}, 0.0f, {-300.0f, 0.0f, 0.0f}, true},
                      PanCase{"Yaw0PlusXIsLeft", {}, 0.0f, {300.0f, 0.0f, 0.0f}, false},
                      PanCase{"Yaw90PlusZIsRight", {}, 90.0f, {0.0f, 0.0f, 300.0f}, true},
                      PanCase{"Yaw90MinusZIsLeft", {}, 90.0f, {0.0f, 0.0f, -300.0f}, false},
                      PanCase{"Yaw180PlusXIsRight", {}, 180.0f, {300.0f, 0.0f, 0.0f}, true},
                      PanCase{"ListenerAwayFromOrigin",
                              {5000.0f, 100.0f, -2000.0f},
                              0.0f,
                              {4700.0f, 100.0f, -2000.0f},
                              true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SoundOutput, PositionsUseTheWorldScale) {
    // Two tones straight ahead: one inside the first OpenAL unit (250 world units, full
    // gain), one at 2500 world units = 5 OpenAL units (inverse distance: a fifth).
    ASSERT_EQ(LoadTone(1, 1000.0f, 0.4f, 1, 1, 16), 1);
    ASSERT_EQ(LoadTone(2, 1500.0f, 0.4f, 1, 1, 16), 1);
    const Vec3 listener{};
    const Vec3 angles{};
    const Vec3 nearPoint{0.0f, 0.0f, 250.0f};
    const Vec3 farPoint{0.0f, 0.0f, 2500.0f};
    ASSERT_EQ(soundSystem.PlayAt(1, 0, &listener, &angles, &nearPoint, 1.0f, 1.0f, 0), 1);
    ASSERT_EQ(soundSystem.PlayAt(2, 1, &listener, &angles, &farPoint, 1.0f, 1.0f, 0), 1);
    const Capture out = Finish();
    const float nearLevel = PeakTone(out.left, 1000.0f);
    const float farLevel = PeakTone(out.left, 1500.0f);
    ASSERT_GT(nearLevel, 0.05f);
    EXPECT_NEAR(farLevel / nearLevel, 0.2f, 0.05f);
}

// ---- Source rotation and cutting ----

enum class PlayKind { Flat, Positioned };

void PrintTo(PlayKind k, std::ostream* os) { *os << (k == PlayKind::Flat ? "Play2D" : "PlayAt"); }

class SourceRotation : public SoundOutput, public ::testing::WithParamInterface<PlayKind> {};

TEST_P(SourceRotation, FifteenthPlayReusesSourceZero) {
    for (int slot = 1; slot <= 15; ++slot) {
        ASSERT_EQ(LoadTone(slot, 300.0f + 20.0f * slot, 0.05f, 1, 1, 16), 1);
    }
    const Vec3 origin{};
    const Vec3 ahead{0.0f, 0.0f, 100.0f};
    for (int slot = 1; slot <= 15; ++slot) {
        const int started = GetParam() == PlayKind::Flat
                                ? soundSystem.Play2D(slot, kNextSource)
                                : soundSystem.PlayAt(slot, kNextSource, &origin, &origin, &ahead,
                                                     1.0f, 1.0f, 0);
        ASSERT_EQ(started, 1) << "play " << slot;
    }
    // Plays 1..14 went to sources 0..13; the fifteenth took source 0 again.
    for (int source = 0; source < kSoundSources; ++source) {
        ALint buffer = 0;
        alGetSourcei(soundSystem.sources[source], AL_BUFFER, &buffer);
        const int slot = source == 0 ? 15 : source + 1;
        EXPECT_EQ(static_cast<ALuint>(buffer), soundSystem.sampleBuffers[slot])
            << "source " << source;
    }
    EXPECT_EQ(soundSystem.nextSource, 1);
}

INSTANTIATE_TEST_SUITE_P(Plays, SourceRotation,
                         ::testing::Values(PlayKind::Flat, PlayKind::Positioned),
                         [](const auto& info) {
                             return std::string(info.param == PlayKind::Flat ? "Play2D"
                                                                             : "PlayAt");
                         });

TEST_F(SoundOutput, NewPlayOnASourceCutsTheOldOne) {
    ASSERT_EQ(LoadTone(1, 600.0f, 2.0f, 1, 1, 16), 1);
    ASSERT_EQ(LoadTone(2, 1500.0f, 0.2f, 1, 1, 16), 1);
    ASSERT_EQ(soundSystem.Play2D(1, 0), 1);
    SleepMs(300);
    ASSERT_EQ(soundSystem.Play2D(2, 0), 1);
    const Capture out = Finish();
    ASSERT_GT(PeakTone(out.left, 600.0f), 0.1f);
    ASSERT_GT(PeakTone(out.left, 1500.0f), 0.1f);
    // After the second tone nothing of the first (2 s long) remains, and they never overlap
    // beyond the one window where one ends and the other begins.
    int overlapping = 0;
    for (size_t i = 0; i + kWindow <= out.left.size(); i += kWindow) {
        const bool first = ToneLevel(out.left, i, i + kWindow, 600.0f) > 0.05f;
        const bool second = ToneLevel(out.left, i, i + kWindow, 1500.0f) > 0.05f;
        overlapping += first && second ? 1 : 0;
    }
    EXPECT_LE(overlapping, 1);
    const size_t tail = out.left.size() - kWindow;
    EXPECT_LT(Rms(out.left, tail, out.left.size()), 0.01f);
}

TEST_F(SoundOutput, BadSlotsAndSourcesAreRefused) {
    ASSERT_EQ(LoadTone(1, 600.0f, 0.1f, 1, 1, 16), 1);
    const Vec3 v{};
    EXPECT_EQ(soundSystem.Play2D(1, kSoundSources), 0);
    EXPECT_EQ(soundSystem.Play2D(1, -2), 0);
    EXPECT_EQ(soundSystem.PlayAt(1, 14, &v, &v, &v, 1.0f, 1.0f, 0), 0);
    EXPECT_EQ(soundSystem.Play2D(kSoundSamples, 0), 0);
    EXPECT_EQ(soundSystem.Play2D(-1, 0), 0);
    EXPECT_EQ(soundSystem.Play2D(7, 0), 0);  // an empty slot plays nothing
    EXPECT_EQ(LoadTone(kSoundSamples, 600.0f, 0.1f, 1, 1, 16), 0);
    EXPECT_EQ(LoadTone(-1, 600.0f, 0.1f, 1, 1, 16), 0);
    EXPECT_EQ(soundSystem.Play2D(1, 0), 1);
}

// ---- Loading through the package system ----

struct LoadCase {
    const char* label;
    const char* name;
    int slot;
    int result;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.label; }

class LoadSampleCases : public SoundOutput, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadSampleCases, LoadsWavFilesByName) {
    const LoadCase& c = GetParam();
    const std::filesystem::path folder =
        std::filesystem::path(UseWaveBackend()).parent_path() / "data";
    std::filesystem::create_directories(folder / "sound");
    const std::vector<int16_t> s = Sine(500.0f, 0.1f, 22050, 1, 1);
    const std::vector<uint8_t> wav = EncodeWav(s.data(), s.size(), 1, 22050);
    std::vector<uint8_t> broken = wav;
    broken[34] = 24;  // bits
    broken[32] = 3;   // block align 3: a 24-bit file
    ASSERT_TRUE(WriteFileBytes((folder / "sound/tone.wav").string(), wav));
    ASSERT_TRUE(WriteFileBytes((folder / "sound/deep.wav").string(), broken));

    PackageSystem packages;
    std::snprintf(packages.folder, sizeof packages.folder, "%s", folder.string().c_str());
    EXPECT_EQ(soundSystem.LoadSample(&packages, c.name, c.slot), c.result);
    if (c.slot >= 0 && c.slot < kSoundSamples) {
        EXPECT_EQ(soundSystem.Play2D(c.slot, 0), c.result);
    }
    EXPECT_EQ(soundSystem.LoadSample(nullptr, c.name, c.slot), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadSampleCases,
    ::testing::Values(LoadCase{"Present", "sound\\tone.wav", 5, 1},
                      LoadCase{"Missing", "sound\\none.wav", 5, 0},
                      LoadCase{"TwentyFourBit", "sound\\deep.wav", 6, 0},
                      LoadCase{"SlotOutOfRange", "sound\\tone.wav", 200, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Without a device ----

TEST(SoundWithoutDevice, EveryCallDoesNothing) {
    SoundSystem silent;  // never initialised: no device
    const std::vector<int16_t> s = Sine(500.0f, 0.1f, 22050, 1, 1);
    const std::vector<uint8_t> wav = EncodeWav(s.data(), s.size(), 1, 22050);
    const Vec3 v{};
    EXPECT_EQ(silent.LoadWavFromMemory(wav.data(), static_cast<uint32_t>(wav.size()), 1), 0);
    EXPECT_EQ(silent.Play2D(1, 0), 0);
    EXPECT_EQ(silent.Play2D(1, kNextSource), 0);
    // Play2D takes its source from the rotation before it looks for a device; PlayAt only
    // once a device is open.
    EXPECT_EQ(silent.nextSource, 1);
    EXPECT_EQ(silent.PlayAt(1, 0, &v, &v, &v, 1.0f, 1.0f, 0), 0);
    EXPECT_EQ(silent.PlayAt(1, kNextSource, &v, &v, &v, 1.0f, 1.0f, 1), 0);
    EXPECT_EQ(silent.nextSource, 1);
    silent.SetListener(&v, &v);
    silent.Shutdown();
    EXPECT_EQ(silent.device, nullptr);
    EXPECT_EQ(silent.sampleBuffers[1], 0u);
}

}  // namespace
