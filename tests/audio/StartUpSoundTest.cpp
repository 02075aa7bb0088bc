// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start-up with sound: the OpenAL banner written from the device that really
// opened (or the line saying there is none), and the music stream joined to the package
// system and the game tick.
#include "audio/MusicStream.h"
#include "audio/SoundSystem.h"
#include "base/Console.h"
#include "core/MainLoop.h"
#include "base/ByteWriter.h"
#include "formats/VorbisWriter.h"
#include "resources/PackageSystem.h"
#include "WaveCapture.h"

#include "screens/LiveGame.h"
#include "tests/DisplayGuard.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string kSeparator(83, '=');

// The log's lines, oldest first.
std::vector<std::string> Lines(const Console& c) {
    std::vector<std::string> lines;
    for (int i = kConsoleLines - 1; i >= 0; --i) {
        lines.emplace_back(c.log[i]);
    }
    return lines;
}

// The lines the given texts become in the log, oldest first (wrapped as the log wraps).
std::vector<std::string> LinesOf(const std::vector<std::string>& texts) {
    Console probe;
    probe.Clear();
    probe.Print("marker");
    for (const std::string& text : texts) {
        probe.Printf("%s", text.c_str());
    }
    int added = 0;
    while (added < kConsoleLines - 1 && std::string(probe.log[added]) != "marker") {
        ++added;
    }
    std::vector<std::string> lines;
    for (int i = added - 1; i >= 0; --i) {
        lines.emplace_back(probe.log[i]);
    }
    return lines;
}

// Where a block of lines appears in the log, or -1.
int FindBlock(const std::vector<std::string>& log, const std::vector<std::string>& block) {
    for (size_t i = 0; i + block.size() <= log.size(); ++i) {
        bool same = true;
        for (size_t j = 0; j < block.size() && same; ++j) {
            same = log[i + j] == block[j];
        }
        if (same) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const char* Al(ALenum name) {
    const ALchar* s = alGetString(name);
    return s != nullptr ? s : "";
}

const char* Gl(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s != nullptr ? reinterpret_cast<const char*>(s) : "";
}

struct BannerCase {
    const char* label;
    bool deviceOpens;
};

void PrintTo(const BannerCase& c, std::ostream* os) { *os << c.label; }

class StartUpSound : public ::testing::TestWithParam<BannerCase> {
protected:
    void TearDown() override {
        musicStream.Release();
        musicStream = MusicStream();
        soundSystem.Shutdown();
    }
};

TEST_P(StartUpSound, WritesTheOpenAlBannerAfterTheGlBanner) {
    REQUIRE_DISPLAY();
    const BannerCase& c = GetParam();
    const std::filesystem::path output = UseWaveBackend();
    // OpenAL Soft reads its configuration now; a folder in place of the output file then
    // makes the wave device fail to open, as on a machine without sound.
    alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    std::error_code ignored;
    std::filesystem::remove_all(output, ignored);
    if (!c.deviceOpens) {
        ASSERT_TRUE(std::filesystem::create_directory(output));
    }
    console.Clear();
    ASSERT_EQ(StartUp(), 1);
    std::filesystem::remove_all(output, ignored);

    std::vector<std::string> texts = {kSeparator};
    if (c.deviceOpens) {
        ASSERT_NE(soundSystem.device, nullptr);
        ASSERT_NE(soundSystem.deviceName, nullptr);
        EXPECT_STRNE(soundSystem.deviceName, "");
        EXPECT_STREQ(soundSystem.deviceName,
                     alcGetString(soundSystem.device, ALC_DEVICE_SPECIFIER));
        texts.push_back("Initialising OpenAL:");
        texts.push_back(std::string("Device found: ") + soundSystem.deviceName);
        texts.push_back(std::string(Al(AL_VERSION)) + ", " + Al(AL_RENDERER) + ", " +
                        Al(AL_VENDOR));
        EXPECT_NE(std::string(Al(AL_EXTENSIONS)), "");
        texts.push_back(std::string("Listing extensions: ") + Al(AL_EXTENSIONS));
    } else {
        EXPECT_EQ(soundSystem.device, nullptr);
        texts.push_back("Could not initialise OpenAL");
    }
    texts.push_back(kSeparator);

    const std::vector<std::string> log = Lines(console);
    const std::vector<std::string> block = LinesOf(texts);
    const int at = FindBlock(log, block);
    ASSERT_GE(at, 1) << "OpenAL banner missing";
    // Right after the OpenGL banner, which ends with its description of the context (or the
    // pad line); no banner of anything the game does not use comes between.
    const std::string before = log[static_cast<size_t>(at) - 1];
    const std::string glLine = std::string(Gl(GL_VERSION)) + ", " + Gl(GL_RENDERER) + ", " +
                               Gl(GL_VENDOR);
    EXPECT_TRUE(before == LinesOf({glLine}).back() || before == "Joysticks found.") << before;
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("Winsock"), std::string::npos) << line;
        EXPECT_EQ(line.find("GLSL"), std::string::npos) << line;
    }
    EXPECT_EQ(musicStream.packageSystem, &packageSystem);
}

INSTANTIATE_TEST_SUITE_P(Devices, StartUpSound,
                         ::testing::Values(BannerCase{"WaveDevice", true},
                                           BannerCase{"NoDevice", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(GameTickMusic, UpdatesTheMusicStream) {
    UseWaveBackend();
    ASSERT_EQ(soundSystem.Init(), 1);
    const std::filesystem::path folder =
        std::filesystem::path(UseWaveBackend()).parent_path() / "tick_data";
    std::filesystem::create_directories(folder / "sound");
    const std::vector<int16_t> s = Sine(440.0f, 0.5f, 44100, 1, 1);
    ASSERT_TRUE(WriteFileBytes((folder / "sound/music.ogg").string(),
                               EncodeOggVorbis(s.data(), s.size(), 1, 44100, 0.4f)));
    PackageSystem packages;
    std::snprintf(packages.folder, sizeof packages.folder, "%s", folder.string().c_str());
    musicStream.packageSystem = &packages;
    musicStream.PlayTrack("sound\\music.ogg");
    const uint32_t playingSlot = musicStream.currentSlot;
    ASSERT_NE(musicStream.tracks[playingSlot], nullptr);
    musicStream.StopMusic();
    // The stopped track is let go by the stream's update inside the next game tick. The game
    // is paused with no level, so its own tick starts no music.
    ASSERT_NE(musicStream.tracks[playingSlot], nullptr);
    const uint8_t state = liveGame.gameState;
    const uint8_t orbit = liveGame.orbitMode;
    liveGame.gameState = GAME_PLAY;
    liveGame.orbitMode = 1;
    GameTick();
    liveGame.gameState = state;
    liveGame.orbitMode = orbit;
    EXPECT_EQ(musicStream.tracks[playingSlot], nullptr);
    musicStream.Release();
    musicStream = MusicStream();
    soundSystem.Shutdown();
}

}  // namespace
