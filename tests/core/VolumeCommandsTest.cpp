// SPDX-License-Identifier: GPL-3.0-or-later
// SND_VOLUME and MUSIC_VOLUME as commands: 0 to 100 with the ends held, the usage line with
// the current value, and config.hbt's lines: none at full volume, so a default configuration
// keeps exactly its nine lines, and below full one line each after the others, which running
// the configuration restores.
#include "audio/MusicStream.h"
#include "audio/SoundSystem.h"
#include "base/Console.h"
#include "core/ConfigSettings.h"
#include "core/Commands.h"
#include "screens/LiveGame.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Splits the text of FormatConfig at each LF and cuts the last character, so "HIGHSCORE 120\r\n"
// comes back as "HIGHSCORE 120". Every line must hold at least its CR, because pop_back on an
// empty string is undefined.
std::vector<std::string> ConfigLines() {
    char text[2048];
    const int length = FormatConfig(text, sizeof(text));
    std::vector<std::string> lines;
    // A length of zero or less gives an empty string and so no lines.
    std::stringstream in(std::string(text, length > 0 ? length : 0));
    std::string line;
    while (std::getline(in, line)) {
        line.pop_back();  // the CR
        lines.push_back(line);
    }
    return lines;
}

// The volumes and the console are globals shared between tests, so they are reset before and after
// each one.
class VolumeCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ApplyConfigSettings(ConfigSettings());
        soundSystem.SetVolume(1.0f);
        musicStream.SetVolume(1.0f);
        console.Clear();
    }
    void TearDown() override { SetUp(); }
};

// Both volumes are expected in every case, so a command that moved the other one would fail.
struct VolumeLine {
    const char* line;
    int sound;  // percent afterwards
    int music;
};

// GoogleTest finds this by argument type and shows the command in failure messages.
void PrintTo(const VolumeLine& c, std::ostream* os) { *os << c.line; }

class VolumeCommandLine : public VolumeCommands, public ::testing::WithParamInterface<VolumeLine> {};

TEST_P(VolumeCommandLine, SetsTheVolumeHeldWithinTheRange) {
    const VolumeLine& c = GetParam();
    RunCommand(c.line);
    EXPECT_FLOAT_EQ(soundSystem.volume, c.sound / 100.0f);
    EXPECT_FLOAT_EQ(musicStream.volume, c.music / 100.0f);
}

// Lower case works as well, 250 is held at 100 and -3 at 0, and a word that is no number counts as
// 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, VolumeCommandLine,
    ::testing::Values(VolumeLine{"SND_VOLUME 50", 50, 100}, VolumeLine{"snd_volume 0", 0, 100},
                      VolumeLine{"SND_VOLUME 250", 100, 100},
                      VolumeLine{"SND_VOLUME -3", 0, 100}, VolumeLine{"SND_VOLUME loud", 0, 100},
                      VolumeLine{"MUSIC_VOLUME 37", 100, 37},
                      VolumeLine{"MUSIC_VOLUME 100", 100, 100},
                      VolumeLine{"MUSIC_VOLUME 101", 100, 100}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores here, so "SND_VOLUME -3" becomes
        // "SND_VOLUME__3".
        std::string name;
        for (const char* p = info.param.line; *p != '\0'; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

TEST_F(VolumeCommands, WithoutAValuePrintTheirUsageWithTheCurrentOne) {
    RunCommand("SND_VOLUME 40");
    RunCommand("SND_VOLUME");
    RunCommand("MUSIC_VOLUME");
    // The newest line is at index 0, so the command run last is found there.
    EXPECT_STREQ(console.log[1], "SND_VOLUME <0-100> (40)");
    EXPECT_STREQ(console.log[0], "MUSIC_VOLUME <0-100> (100)");
    EXPECT_FLOAT_EQ(soundSystem.volume, 0.4f);
}

TEST_F(VolumeCommands, AreSavedOnlyBelowFullAfterTheOtherLines) {
    EXPECT_EQ(ConfigLines().size(), 9u);
    // A high score above zero adds its own line: 9 + 1 + 1 for the music makes 11.
    liveGame.highScore = 120;
    RunCommand("MUSIC_VOLUME 0");
    std::vector<std::string> lines = ConfigLines();
    // Stops the test here, since the indexing below needs all these lines.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[8], "CAMERA_ROT 0.00,0.00,0.00");
    EXPECT_EQ(lines[9], "HIGHSCORE 120");
    EXPECT_EQ(lines[10], "MUSIC_VOLUME 0");
    // Set after the music yet listed before it: the order of the commands does not decide the
    // order of the lines.
    RunCommand("SND_VOLUME 55");
    lines = ConfigLines();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[10], "SND_VOLUME 55");
    EXPECT_EQ(lines[11], "MUSIC_VOLUME 0");
    RunCommand("SND_VOLUME 100");
    RunCommand("MUSIC_VOLUME 100");
    // Takes the high score's line out again, which the count of nine needs.
    liveGame.highScore = 0;
    EXPECT_EQ(ConfigLines().size(), 9u);
}

TEST_F(VolumeCommands, RunningTheSavedConfigurationRestoresThem) {
    RunCommand("SND_VOLUME 30");
    RunCommand("MUSIC_VOLUME 75");
    char name[] = "/tmp/halvek2_volume_XXXXXX";
    // mkstemp writes the final name into the array, so it cannot be a constant string.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(WriteConfigFile(name), 1);
    // Back to full first, so that 0.3 and 0.75 can only come from the script.
    soundSystem.SetVolume(1.0f);
    musicStream.SetVolume(1.0f);
    RunScript(name, 0);
    std::remove(name);
    EXPECT_FLOAT_EQ(soundSystem.volume, 0.3f);
    EXPECT_FLOAT_EQ(musicStream.volume, 0.75f);
}

}  // namespace
