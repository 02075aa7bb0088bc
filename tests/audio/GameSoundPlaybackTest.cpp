// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own sounds played by the engine through OpenAL Soft's wave-file backend: the
// menu music streamed from the built data folder and samples loaded from it come out of the
// device audible and unclipped.
#include "audio/MusicStream.h"
#include "audio/SoundSystem.h"
#include "resources/PackageSystem.h"
#include "WaveCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr size_t kWindow = 2205;  // 50 ms

class GamePlayback : public ::testing::Test {
protected:
    PackageSystem packages;  // the built "data" folder under the working directory

    void SetUp() override {
        // The backend is chosen before Init, which opens the output device.
        UseWaveBackend();
        ASSERT_EQ(soundSystem.Init(), 1);
        musicStream.packageSystem = &packages;
    }
    // After a test that called Finish, this releases the music and shuts the sound system down a
    // second time, so both calls must bear repeating. The fresh MusicStream drops the global's
    // pointer to packages, which dies with the fixture.
    void TearDown() override {
        musicStream.Release();
        musicStream = MusicStream();
        soundSystem.Shutdown();
    }

    // Ends the output and closes the sound system before reading the capture, so nothing can be
    // played afterwards. A failed read is an EXPECT because gtest's ASSERT macros need a function
    // returning void.
    Capture Finish() {
        EndOutput(soundSystem.device);
        musicStream.Release();
        soundSystem.Shutdown();
        Capture c;
        EXPECT_TRUE(ReadCapture(&c));
        return c;
    }
};

// The largest magnitude in either channel; the right one must be at least as long as the left.
float Peak(const Capture& c) {
    float peak = 0.0f;
    for (size_t i = 0; i < c.left.size(); ++i) {
        peak = std::max({peak, std::fabs(c.left[i]), std::fabs(c.right[i])});
    }
    return peak;
}

// The loudest 50 ms of a channel, as RMS.
float LoudestWindow(const std::vector<float>& s) {
    float best = 0.0f;
    // Windows do not overlap, and a tail shorter than one window is left out.
    for (size_t i = 0; i + kWindow <= s.size(); i += kWindow) {
        best = std::max(best, Rms(s, i, i + kWindow));
    }
    return best;
}

TEST_F(GamePlayback, MenuMusicIsAudibleAndUnclipped) {
    musicStream.PlayTrack("sound\\music_menu.ogg");
    MusicTrack* track = musicStream.tracks[musicStream.currentSlot];
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->playing, 1u) << "data/sound/music_menu.ogg did not start";
    // 125 turns of 20 ms, at least 2.5 s, keep the stream fed and leave a margin over the 2 s of
    // frames asked for below.
    for (int t = 0; t < 2500; t += 20) {
        musicStream.Update();
        SleepMs(20);
    }
    const Capture out = Finish();
    ASSERT_GT(out.left.size(), 2 * 44100u);
    EXPECT_GT(Rms(out.left, 0, out.left.size()), 0.03f);
    EXPECT_GT(Rms(out.right, 0, out.right.size()), 0.03f);
    EXPECT_LT(Peak(out), 0.999f) << "the music clips at the device";
}

class GameSamplePlayback : public GamePlayback, public ::testing::WithParamInterface<const char*> {};

TEST_P(GameSamplePlayback, IsAudibleAndUnclipped) {
    ASSERT_EQ(soundSystem.LoadSample(&packages, GetParam(), 1), 1) << GetParam();
    ASSERT_EQ(soundSystem.Play2D(1, 0), 1);
    SleepMs(1300);
    const Capture out = Finish();
    // The loudest window is measured, as silence after a short sample would pull down the RMS of
    // the whole capture.
    EXPECT_GT(LoudestWindow(out.left), 0.02f) << GetParam();
    EXPECT_LT(Peak(out), 0.999f) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Samples, GameSamplePlayback,
                         ::testing::Values("sound\\run01.wav", "sound\\jump01.wav",
                                           "sound\\collect01.wav", "sound\\die01.wav"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // Drops the 6 characters of the folder and the 4 of ".wav":
                             // "sound\run01.wav" has 15, so 5 remain, "run01". A gtest parameter
                             // name may not hold a backslash or a dot.
                             name = name.substr(6, name.size() - 10);
                             return name;
                         });

}  // namespace
