// SPDX-License-Identifier: GPL-3.0-or-later
// The real game ends cleanly whatever ends it. Each case starts the game binary on an X server
// of its own, brings it to a moment (the title, after VID_RESTART, after an Alt+Enter
// full-screen toggle, inside the texture preload of a level started from the title or of
// LOCATION_LOAD, inside LMAP_BUILD's bake of a large location, hung in its end, at the title
// with FIFOs planted at old aside names) and then ends the X server or sends quit signals. In every
// case the process is gone within 5 seconds (a generous bound: the real ends take a small part
// of it), has used at most a second of CPU after the event, and "config.hbt" is either the
// old file or a complete new one.
#include "tests/SanitizerBuild.h"
#include "tests/core/GameProcess.h"
#include "tests/world/LightmapScenes.h"

#include "base/WorkerCount.h"
#include "game/Demo.h"

#include "formats/LocationWriter.h"
#include "formats/ModelWriter.h"
#include "formats/TgaWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace gameprocess;

constexpr double kEndBound = 5.0;        // seconds from the event to the process's end
// Seconds of CPU from the event to the end; the sanitizer build runs slower and scans its heap
// for leaks at exit.
constexpr double kCpuAfterEvent = kUnderAddressSanitizer ? 4.0 : 1.0;
constexpr double kStartBound = 60.0;     // seconds for the game to reach the moment

// The old configuration, with a high score the game keeps and writes back.
const char* const kOldConfig =
    "// the old configuration\r\nVID_SIZE 640,480\r\nHIGHSCORE 4242\r\n";

// A complete file as the game writes it, with the old file's high score; the camera stands
// wherever the game left it.
bool CompleteNewConfig(const std::string& text) {
    static const std::regex complete(
        "//\\*{59}\r\n"
        "//Created by Halvek2\\. Do not modify as any changes may be lost\r\n"
        "//\\*{59}\r\n"
        "VID_FULL [01]\r\nVID_VSYNC 0\r\nVID_SIZE [0-9]+,[0-9]+\r\nVID_QUALITY 0\r\n"
        "CAMERA_POS -?[0-9]+\\.[0-9]{2},-?[0-9]+\\.[0-9]{2},-?[0-9]+\\.[0-9]{2}\r\n"
        "CAMERA_ROT -?[0-9]+\\.[0-9]{2},-?[0-9]+\\.[0-9]{2},-?[0-9]+\\.[0-9]{2}\r\n"
        "HIGHSCORE 4242\r\n");
    return std::regex_match(text, complete);
}

enum Moment {
    AT_TITLE,
    AFTER_VID_RESTART,
    AFTER_FULL_SCREEN_TOGGLE,
    DURING_LEVEL_LOAD,     // the first level, started by Space on the title
    DURING_LOCATION_LOAD,  // LOCATION_LOAD from autoexec.hbt
    DURING_LMAP_BUILD,
    HUNG_IN_ITS_END,       // a first SIGTERM started the end, which cannot finish
    FIFOS_PLANTED,         // at the title, with FIFOs at the names an end once wrote through
    RECORDING,             // a demo recording of the first level under way (DEMO_RECORD)
};

enum Event {
    END_DISPLAY,
    SEND_SIGTERM,
    SEND_SIGINT,
    SEND_SIGHUP,
};

enum Outcome {
    SAVED_AND_ENDED,       // exit status 0, the new configuration
    DISPLAY_LOST,          // non-zero status, one line on standard error, the new configuration
    ENDED_BY_SIGNAL,       // the signal's default action at once, the old configuration
};

struct EndCase {
    const char* label;
    Moment moment;
    Event event;
    Outcome outcome;
};

const EndCase kEndCases[] = {
    {"DisplayEndsAtTheTitle", AT_TITLE, END_DISPLAY, DISPLAY_LOST},
    {"DisplayEndsAfterVidRestart", AFTER_VID_RESTART, END_DISPLAY, DISPLAY_LOST},
    {"DisplayEndsAfterFullScreenToggle", AFTER_FULL_SCREEN_TOGGLE, END_DISPLAY, DISPLAY_LOST},
    {"DisplayEndsDuringLevelLoad", DURING_LEVEL_LOAD, END_DISPLAY, DISPLAY_LOST},
    {"SigtermAtTheTitle", AT_TITLE, SEND_SIGTERM, SAVED_AND_ENDED},
    {"SigintAtTheTitle", AT_TITLE, SEND_SIGINT, SAVED_AND_ENDED},
    {"SighupAtTheTitle", AT_TITLE, SEND_SIGHUP, SAVED_AND_ENDED},
    {"SigtermDuringLevelLoad", DURING_LEVEL_LOAD, SEND_SIGTERM, SAVED_AND_ENDED},
    {"SigintDuringLevelLoad", DURING_LEVEL_LOAD, SEND_SIGINT, SAVED_AND_ENDED},
    {"SighupDuringLevelLoad", DURING_LEVEL_LOAD, SEND_SIGHUP, SAVED_AND_ENDED},
    {"DisplayEndsDuringLocationLoad", DURING_LOCATION_LOAD, END_DISPLAY, DISPLAY_LOST},
    {"SigtermDuringLocationLoad", DURING_LOCATION_LOAD, SEND_SIGTERM, SAVED_AND_ENDED},
    {"SigtermDuringLmapBuild", DURING_LMAP_BUILD, SEND_SIGTERM, SAVED_AND_ENDED},
    {"SigintDuringLmapBuild", DURING_LMAP_BUILD, SEND_SIGINT, SAVED_AND_ENDED},
    {"SighupDuringLmapBuild", DURING_LMAP_BUILD, SEND_SIGHUP, SAVED_AND_ENDED},
    {"SecondSigtermWhileTheEndHangs", HUNG_IN_ITS_END, SEND_SIGTERM, ENDED_BY_SIGNAL},
    {"FifosAtTheOldAsideNamesDoNotHangTheEnd", FIFOS_PLANTED, SEND_SIGTERM, SAVED_AND_ENDED},
    {"SigtermWhileRecording", RECORDING, SEND_SIGTERM, SAVED_AND_ENDED},
    {"SighupWhileRecording", RECORDING, SEND_SIGHUP, SAVED_AND_ENDED},
    {"DisplayEndsWhileRecording", RECORDING, END_DISPLAY, DISPLAY_LOST},
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) { return out << c.label; }

// The screen matches a full-screen size that Alt+Enter snaps 1280 to, so full screen is granted.
const char* const kScreen = "1280x960x24";

// A level whose texture preload takes seconds: one small box per object, each with a texture
// of its own in a folder the test watches, and a player.
constexpr int kLoadObjects = 250;
const char* const kLoadTextures = "test_textures";

void WriteLoadLevel(const fs::path& data, const fs::path& file) {
    fs::create_directory(data / kLoadTextures);
    TgaImage image;
    image.width = 128;
    image.height = 128;
    image.bitsPerPixel = 24;
    LocationData level;
    level.name = "preload";
    for (int i = 0; i < kLoadObjects; ++i) {
        image.pixels.assign(128 * 128 * 3, static_cast<uint8_t>(i));
        const std::string texture = "t" + std::to_string(1000 + i) + ".tga";
        WriteTga((data / kLoadTextures / texture).string(), image, false);
        const float x = static_cast<float>(i % 16) * 10.0f;
        const float z = static_cast<float>(i / 16) * 10.0f;
        level.objects.push_back(LocationObjectData{
            "box" + std::to_string(i), std::string(kLoadTextures) + "\\" + texture,
            BoxModel(Vec3{x, 0, z}, Vec3{x + 5, 5, z + 5}, MF_SOLID)});
    }
    level.entities.push_back(LocationEntityData{"player", Vec3{20, 10, 20}, Vec3{}, ""});
    WriteLocation((data / file).string(), level);
}

// The data folder's levels/ with the test's level as the first one.
void UseLoadLevelFirst(const fs::path& data) {
    const fs::path built = fs::read_symlink(data / "levels");
    fs::remove(data / "levels");
    fs::create_directory(data / "levels");
    for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
        if (entry.path().filename() != "01.hlc") {
            fs::create_symlink(entry.path(), data / "levels" / entry.path().filename());
        }
    }
    WriteLoadLevel(data, fs::path("levels") / "01.hlc");
}

// A location whose bake at LMAP_QUALITY 40 takes minutes on the game's two bake workers.
void WriteBakeLocation(const fs::path& data) {
    SceneRecipe recipe;
    recipe.boxes = 500;
    recipe.lights = 32;
    recipe.area = 300.0f;
    recipe.lightRadius = 600.0f;
    WriteLocation((data / "test_bake.hlc").string(), GenerateScene(recipe));
}

class ProcessEnd : public ::testing::TestWithParam<EndCase> {
protected:
    // Prepares the folder and starts the game and its display, then waits for the moment.
    void StartAtMoment(const EndCase& c) {
        std::string autoexec;
        std::string config = kOldConfig;
        if (c.moment == AFTER_VID_RESTART) {
            autoexec = "VID_RESTART\r\n";
        } else if (c.moment == AFTER_FULL_SCREEN_TOGGLE) {
            config += "VID_SIZE 1280,960\r\n";
        } else if (c.moment == DURING_LEVEL_LOAD) {
            UseLoadLevelFirst(folder.root / "data");
            textures = std::make_unique<OpenWatch>(folder.root / "data" / kLoadTextures);
        } else if (c.moment == DURING_LOCATION_LOAD) {
            WriteLoadLevel(folder.root / "data", "test_load.hlc");
            textures = std::make_unique<OpenWatch>(folder.root / "data" / kLoadTextures);
            autoexec = "LOCATION_LOAD test_load.hlc\r\n";
        } else if (c.moment == DURING_LMAP_BUILD) {
            WriteBakeLocation(folder.root / "data");
            autoexec = "LOCATION_LOAD test_bake.hlc\r\nLMAP_QUALITY 40\r\nLMAP_BUILD\r\n";
        } else if (c.moment == HUNG_IN_ITS_END || c.moment == RECORDING) {
            // The test reads the game's standard output to see the recording's level start.
            // The end finishes the recording and prints a line saying so: where the end is to
            // hang, the test stops reading and fills the pipe first, and the end waits there.
            autoexec = c.moment == RECORDING ? "DEMO_RECORD rec\r\n" : "DEMO_RECORD hang\r\n";
            const fs::path out = folder.root / "stdout.fifo";
            ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);
            outputReader = open(out.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(outputReader, 0);
            game.stdoutPath = out;
        } else if (c.moment == FIFOS_PLANTED) {
            // Files written aside once were opened under fixed names; a pipe nobody reads there
            // would hold the end for ever. Now they are made under fresh names and left alone.
            ASSERT_EQ(mkfifo((folder.root / "config.hbt.tmp").c_str(), 0644), 0);
            ASSERT_EQ(mkfifo((folder.root / "config.hbt.new").c_str(), 0644), 0);
        }
        WriteWhole(folder.root / "config.hbt", config);
        WriteWhole(folder.root / "autoexec.hbt", autoexec);
        oldConfig = config;

        // The title's first tick reads the piano roll. A copy of it in the game's own data
        // folder (not a link into the built data, whose opens show in the built folder) lets
        // the watch see that moment.
        const fs::path roll = folder.root / "data" / "piano.hpr";
        fs::remove(roll);
        fs::copy_file(fs::current_path() / "data" / "piano.hpr", roll);
        OpenWatch data(folder.root / "data");

        ASSERT_TRUE(display.Start(kScreen));
        OpenWatch scripts(folder.root);
        ASSERT_TRUE(game.Start(folder.root, display.name));
        ASSERT_TRUE(scripts.WaitForOpens("autoexec.hbt", 1, kStartBound)) << "no start-up";
        if (c.moment == RECORDING) {
            ASSERT_TRUE(ReadOutputUntil("Level 1: ")) << "the recording did not start";
            return;
        }
        if (c.moment == HUNG_IN_ITS_END) {
            HangTheEnd();
            return;
        }
        if (c.moment == DURING_LOCATION_LOAD) {
            ASSERT_TRUE(textures->WaitForOpens("t", 1, kStartBound)) << "no texture preload";
            HoldInTheLoad();
            return;
        }
        if (c.moment == DURING_LMAP_BUILD) {
            // The bake's worker threads run (on a machine with more than one core).
            if (WorkerCount() > 1) {
                ASSERT_TRUE(game.WaitForThread("lightmap-bake", kStartBound)) << "no bake";
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(3000));
            }
            return;
        }
        // The rest of the start-up after the script, then the loop runs the title.
        ASSERT_TRUE(data.WaitForOpens("piano.hpr", 1, kStartBound)) << "no title";
        if (c.moment == AFTER_FULL_SCREEN_TOGGLE) {
            // The toggle rebuilds the window: taken once the first one is gone and another is
            // up, done once the title shows in the new one (its first frame loads the scene's
            // textures again, which takes a busy machine a while).
            const std::vector<std::string> first = GameWindows();
            ASSERT_FALSE(first.empty()) << "no window";
            std::string rebuilt;
            HoldKeysUntil("alt+Return", [&] {
                const std::vector<std::string> now = GameWindows();
                if (now.size() != 1 || now[0] == first[0]) {
                    return false;
                }
                rebuilt = now[0];
                return true;
            });
            if (HasFatalFailure()) {
                return;
            }
            const Clock::time_point start = Clock::now();
            while (!ShowsAPicture(rebuilt) && SecondsSince(start) < kStartBound) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            ASSERT_TRUE(ShowsAPicture(rebuilt)) << "nothing drawn after the toggle";
        }
        if (c.moment == DURING_LEVEL_LOAD) {
            // The first Space opens the main menu, a later one picks its new game.
            // A thread of its own holds the game at the preload's first texture, as soon as the
            // open is seen, while this one taps Space until it has.
            std::atomic<bool> held{false};
            std::thread holder([this, &held] {
                if (textures->WaitForOpens("t", 1, kStartBound)) {
                    HoldInTheLoad();
                }
                held = true;
            });
            TapKeysUntil("space", [&held] { return held.load(); });
            holder.join();
            ASSERT_TRUE(heldInLoad) << "no texture preload";
            return;
        }
    }

    // The game is held where the test saw it, in the middle of its texture preload: a busy
    // machine may give the test no time before the preload's end otherwise. The event is sent
    // to the held game, and the game goes on with it pending (Send).
    void HoldInTheLoad() {
        if (!heldInLoad && kill(game.pid, SIGSTOP) == 0) {
            heldInLoad = true;
        }
    }

    // Reads the game's output until the recording's level has started, then stops reading and
    // fills the pipe, so the end's line about the recording cannot be written; then the first
    // SIGTERM starts the end, which waits on that line.
    void HangTheEnd() {
        ASSERT_TRUE(ReadOutputUntil("Level 1: ")) << "the recording did not start";
        const int filler =
            open(game.stdoutPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(filler, 0);
        const std::string block(4096, '.');
        while (write(filler, block.data(), block.size()) > 0) {
        }
        while (write(filler, ".", 1) > 0) {
        }
        close(filler);
        ASSERT_EQ(kill(game.pid, SIGTERM), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ASSERT_TRUE(game.Running()) << "the end did not hang";
    }

    // Reads the game's standard output until it holds the text (at most kStartBound).
    bool ReadOutputUntil(const std::string& text) {
        const Clock::time_point start = Clock::now();
        while (output.find(text) == std::string::npos && SecondsSince(start) < kStartBound &&
               game.Running()) {
            pollfd wait = {outputReader, POLLIN, 0};
            if (poll(&wait, 1, 100) > 0) {
                char bytes[4096];
                const ssize_t got = read(outputReader, bytes, sizeof bytes);
                if (got > 0) {
                    output.append(bytes, static_cast<size_t>(got));
                }
            }
        }
        return output.find(text) != std::string::npos;
    }

    void TearDown() override {
        if (outputReader >= 0) {
            close(outputReader);
        }
    }

    // Taps the keys every tenth of a second until the game has acted on them.
    template <typename Condition>
    void TapKeysUntil(const char* keys, Condition acted) {
        const std::string tap = "DISPLAY=" + display.name + " xdotool key " + keys;
        const Clock::time_point start = Clock::now();
        bool done = acted();
        while (!done && SecondsSince(start) < kStartBound) {
            ASSERT_EQ(std::system(tap.c_str()), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            done = acted();
        }
        ASSERT_TRUE(done) << keys << " not taken";
    }

    // Holds the keys down, as a player does, until the game has acted on them (at most
    // kStartBound). The game reads the keys once per pass, and on a busy machine a pass can
    // outlast a short press.
    template <typename Condition>
    void HoldKeysUntil(const char* keys, Condition acted) {
        const std::string prefix = "DISPLAY=" + display.name + " xdotool ";
        ASSERT_EQ(std::system((prefix + "keydown " + keys).c_str()), 0);
        const Clock::time_point start = Clock::now();
        bool done = acted();
        while (!done && SecondsSince(start) < kStartBound) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            done = acted();
        }
        ASSERT_EQ(std::system((prefix + "keyup " + keys).c_str()), 0);
        ASSERT_TRUE(done) << keys << " not taken";
    }

    // True when the window shows more than a black picture (its mean brightness, read from
    // the X server).
    bool ShowsAPicture(const std::string& window) {
        const std::string command = "DISPLAY=" + display.name + " timeout 20 import -window " +
                                    window + " -format '%[fx:mean]' info: 2>/dev/null";
        FILE* out = popen(command.c_str(), "r");
        if (out == nullptr) {
            return false;
        }
        double mean = 0.0;
        const bool read = std::fscanf(out, "%lf", &mean) == 1;
        pclose(out);
        return read && mean > 0.05;
    }

    // The X window ids of the game's windows, by their title.
    std::vector<std::string> GameWindows() {
        const std::string command =
            "DISPLAY=" + display.name + " xdotool search --name '^Halvek2$' 2>/dev/null";
        std::vector<std::string> ids;
        FILE* out = popen(command.c_str(), "r");
        if (out == nullptr) {
            return ids;
        }
        char line[64];
        while (std::fgets(line, sizeof line, out) != nullptr) {
            std::string id = line;
            while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) {
                id.pop_back();
            }
            if (!id.empty()) {
                ids.push_back(id);
            }
        }
        pclose(out);
        return ids;
    }

    void Send(Event event) {
        if (event == END_DISPLAY) {
            display.Kill(SIGTERM);
        } else {
            const int signal = event == SEND_SIGTERM ? SIGTERM : (event == SEND_SIGINT ? SIGINT : SIGHUP);
            ASSERT_EQ(kill(game.pid, signal), 0);
        }
        if (heldInLoad) {
            heldInLoad = false;
            ASSERT_EQ(kill(game.pid, SIGCONT), 0);
        }
    }

    GameFolder folder;
    std::unique_ptr<OpenWatch> textures;   // the level's texture folder, while it loads
    bool heldInLoad = false;               // the game is stopped (SIGSTOP) in its preload
    PrivateDisplay display;
    GameProcess game;
    std::string oldConfig;
    int outputReader = -1;  // the read end of the game's standard output, when the test holds it
    std::string output;     // what the test has read of it
};

TEST_P(ProcessEnd, EndsPromptlyWithTheConfigurationOldOrComplete) {
    const EndCase& c = GetParam();
    ASSERT_FALSE(folder.root.empty());
    StartAtMoment(c);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(game.Running()) << "ended before the event";
    const double cpuAtEvent = game.CpuSeconds();
    const Clock::time_point event = Clock::now();
    Send(c.event);
    const bool ended = game.WaitForEnd(kEndBound);
    const double took = std::chrono::duration<double>(game.endedAt - event).count();
    ASSERT_TRUE(ended) << "still running " << kEndBound << " s after the event";
    EXPECT_LE(took, kEndBound);
    EXPECT_LE(game.totalCpu - cpuAtEvent, kCpuAfterEvent) << "CPU after the event";
    if (textures != nullptr) {
        EXPECT_LT(textures->Opens("t"), kLoadObjects) << "the preload went on to its end";
    }

    const std::string config = ReadWhole(folder.root / "config.hbt");
    const std::string errors = ReadWhole(game.errorFile);
    const bool newFile = CompleteNewConfig(config);
    EXPECT_TRUE(config == oldConfig || newFile) << config;
    if (newFile) {
        // The window's settings as the moment left them.
        const bool toggled = c.moment == AFTER_FULL_SCREEN_TOGGLE;
        const std::string video = toggled ? "VID_FULL 1\r\nVID_VSYNC 0\r\nVID_SIZE 1280,960\r\n"
                                          : "VID_FULL 0\r\nVID_VSYNC 0\r\nVID_SIZE 640,480\r\n";
        EXPECT_NE(config.find(video), std::string::npos) << config;
    }
    if (c.moment == RECORDING) {
        // Every end that saves the settings also writes the recording under way.
        Demo demo;
        DemoError error;
        EXPECT_TRUE(LoadDemo((folder.root / "demos" / "rec.hdm").c_str(), &demo, &error))
            << error.message;
        EXPECT_EQ(demo.level, 1u);
    }
    switch (c.outcome) {
    case SAVED_AND_ENDED:
        ASSERT_TRUE(WIFEXITED(game.status));
        EXPECT_EQ(WEXITSTATUS(game.status), 0);
        EXPECT_TRUE(newFile);
        break;
    case DISPLAY_LOST:
        ASSERT_TRUE(WIFEXITED(game.status));
        EXPECT_NE(WEXITSTATUS(game.status), 0);
        EXPECT_TRUE(newFile);
        EXPECT_EQ(errors, "Halvek2: the connection to display " + display.name + " was lost\n");
        break;
    case ENDED_BY_SIGNAL:
        ASSERT_TRUE(WIFSIGNALED(game.status));
        EXPECT_EQ(WTERMSIG(game.status), SIGTERM);
        EXPECT_EQ(config, oldConfig);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProcessEnd, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
