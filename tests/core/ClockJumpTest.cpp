// SPDX-License-Identifier: GPL-3.0-or-later
// A clock jump while the game plays (a debugger pause, a frozen process): the game is frozen
// with SIGSTOP in the first level with its music, left for 10 seconds and resumed with
// SIGCONT. It must go on as before: the pass after the jump runs at most the catch-up cap of
// ticks and the rest of the due ticks are dropped, the level and the lives are as they were,
// and the music stream is refilled and playing, not cut; the quit signal still ends it the
// normal way.
//
// The game runs in a process of its own: this test program started again, whose global test
// environment (below) sees the report pipe in its environment, runs the start-up, a new game
// and the loop, and writes one line per pass that ran ticks.
#include "audio/MusicStream.h"
#include "core/MainLoop.h"
#include "game/GameFlow.h"
#include "platform/System.h"
#include "screens/LiveGame.h"
#include "base/Timer.h"
#include "tests/DisplayGuard.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kReportVariable = "HALVEK_CLOCK_JUMP_REPORT";

// ---- The game's side: the start-up, a new game and the loop, reported pass by pass ----------

struct MusicProgress {
    const MusicTrack* track = nullptr;
    ogg_int64_t position = -1;
    uint32_t refills = 0;   // passes in which the current track had decoded further
};

int MusicPlaying(MusicProgress* music) {
    MusicTrack* track = musicStream.tracks[musicStream.currentSlot];
    if (track == nullptr || !track->decoderOpen) {
        return 0;
    }
    const ogg_int64_t position = ov_pcm_tell(&track->decoder);
    if (track == music->track && position != music->position) {
        ++music->refills;
    }
    music->track = track;
    music->position = position;
    return track->playing != 0 && track->IsSourcePlaying() ? 1 : 0;
}

void Report(int fd, const char* line) {
    const size_t length = std::char_traits<char>::length(line);
    if (write(fd, line, length) != static_cast<ssize_t>(length)) {
        _exit(3);
    }
}

void RunReportedGame(int fd) {
    messageBoxesShown = false;
    if (StartUp() == 0) {
        _exit(2);
    }
    NewGame(liveGame);
    Report(fd, "ready\n");
    MusicProgress music;
    mainLoop.quitRequested = 0;
    while (mainLoop.quitRequested == 0) {
        mainLoop.ticksThisPass = 0;
        const int idle = RunPass();
        if (mainLoop.ticksThisPass > 0) {
            char line[128];
            std::snprintf(line, sizeof line, "pass %u %d %u %d %d\n", mainLoop.ticksThisPass,
                          MusicPlaying(&music), music.refills, liveGame.gameState,
                          liveGame.lives);
            Report(fd, line);
        }
        if (idle) {
            WaitForEvent(timer.MsUntilDue(kGameTickSlot));
        }
    }
    ShutDown();
    _exit(0);
}

// Runs the game instead of the tests when this program was started as the game's process.
class ReportedGame : public ::testing::Environment {
public:
    void SetUp() override {
        const char* fd = std::getenv(kReportVariable);
        if (fd != nullptr) {
            RunReportedGame(std::atoi(fd));
        }
    }
};
::testing::Environment* const reportedGame =
    ::testing::AddGlobalTestEnvironment(new ReportedGame);

// ---- The test's side ------------------------------------------------------------------------

struct Pass {
    Clock::time_point at;
    uint32_t ticks = 0;
    int music = 0;
    uint32_t refills = 0;
    int state = 0;
    int lives = 0;
};

// The game's report, read as it comes.
class ReportReader {
public:
    explicit ReportReader(int fd) : fd(fd), thread([this] { Read(); }) {}
    ~ReportReader() {
        stopping = true;
        thread.join();
        close(fd);
    }

    bool Ready() {
        std::lock_guard<std::mutex> lock(mutex);
        return ready;
    }
    std::vector<Pass> Since(Clock::time_point start) {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Pass> out;
        for (const Pass& p : passes) {
            if (p.at >= start) {
                out.push_back(p);
            }
        }
        return out;
    }

private:
    void Read() {
        std::string pending;
        char chunk[4096];
        while (!stopping) {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) {
                continue;
            }
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n <= 0) {
                return;  // the game ended
            }
            pending.append(chunk, static_cast<size_t>(n));
            for (size_t end = pending.find('\n'); end != std::string::npos;
                 end = pending.find('\n')) {
                Take(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
    }
    void Take(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        if (line == "ready") {
            ready = true;
            return;
        }
        std::istringstream fields(line);
        std::string word;
        Pass p;
        p.at = Clock::now();
        fields >> word >> p.ticks >> p.music >> p.refills >> p.state >> p.lives;
        if (word == "pass") {
            passes.push_back(p);
        }
    }

    int fd;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    bool ready = false;
    std::vector<Pass> passes;
    std::thread thread;
};

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Waits until the condition holds; false after `seconds`. The bounds are generous: on a busy
// machine the game may render only a few frames a second.
template <typename Condition>
bool WaitFor(Condition done, double seconds) {
    const Clock::time_point start = Clock::now();
    while (!done()) {
        if (SecondsSince(start) > seconds) {
            return false;
        }
        Sleep(0.02);
    }
    return true;
}

class ClockJump : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/halvek2_jump_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        fs::create_symlink(fs::current_path() / "data", folder / "data");
    }
    void TearDown() override {
        if (game > 0) {
            kill(game, SIGKILL);
            waitpid(game, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // This program again, in the folder, as the game's process reporting to `reportFd`.
    void StartGame(int reportFd) {
        game = fork();
        if (game == 0) {
            if (chdir(folder.c_str()) != 0) {
                _exit(127);
            }
            setenv(kReportVariable, std::to_string(reportFd).c_str(), 1);
            // The environment runs before any test, and only when a test is selected.
            execl("/proc/self/exe", "game", "--gtest_filter=ClockJump.*",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    fs::path folder;
    pid_t game = -1;
};

TEST_F(ClockJump, TenFrozenSecondsGoOnWithTheCatchUpCapAndTheMusicPlaying) {
    REQUIRE_DISPLAY();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    StartGame(fds[1]);
    ASSERT_GT(game, 0);
    close(fds[1]);
    ReportReader report(fds[0]);
    const Clock::time_point started = Clock::now();
    ASSERT_TRUE(WaitFor([&report] { return report.Ready(); }, 60.0)) << "the game did not start";
    // Playing the level with its music.
    WaitFor(
        [&] {
            const std::vector<Pass> passes = report.Since(started);
            return !passes.empty() && passes.back().music == 1 &&
                   passes.back().state == GAME_PLAY;
        },
        60.0);
    const std::vector<Pass> before = report.Since(started);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.back().music, 1) << "no music before the jump";
    EXPECT_EQ(before.back().state, GAME_PLAY);

    ASSERT_EQ(kill(game, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, WUNTRACED), game);
    ASSERT_TRUE(WIFSTOPPED(status));
    Sleep(10.0);
    const Clock::time_point resumed = Clock::now();
    ASSERT_EQ(kill(game, SIGCONT), 0);
    // At least three seconds of play after the jump, and until the stream has been refilled
    // after the catch-up pass (a buffer lasts about 1.5 s).
    WaitFor(
        [&] {
            const std::vector<Pass> passes = report.Since(resumed);
            return SecondsSince(resumed) >= 3.0 && !passes.empty() &&
                   passes.back().refills > passes.front().refills;
        },
        60.0);
    const std::vector<Pass> after = report.Since(resumed);
    const double seconds = SecondsSince(resumed);

    ASSERT_FALSE(after.empty()) << "the game did not go on";
    uint32_t ticks = 0;
    for (const Pass& p : after) {
        EXPECT_LE(p.ticks, kMaxTicksPerPass);
        ticks += p.ticks;
    }
    // The first pass catches up by at most the cap; the 400 further due ticks are dropped,
    // not carried into the passes after it, which go on at the tick rate. The slack of one
    // second's ticks covers a pass that was under way at the stop and reported after it on a
    // loaded machine; carried ticks would exceed it by hundreds.
    EXPECT_LE(ticks, kMaxTicksPerPass + static_cast<uint32_t>(seconds * 50.0) + 50u);
    EXPECT_GE(ticks, kMaxTicksPerPass);
    const Pass& last = after.back();
    EXPECT_EQ(last.state, GAME_PLAY);
    EXPECT_EQ(last.lives, before.back().lives);
    EXPECT_EQ(last.music, 1) << "the music was cut";
    EXPECT_GT(last.refills, after.front().refills) << "the music stream was not refilled";

    ASSERT_EQ(kill(game, SIGTERM), 0);
    const Clock::time_point ending = Clock::now();
    pid_t ended = 0;
    while ((ended = waitpid(game, &status, WNOHANG)) == 0 && SecondsSince(ending) < 60.0) {
        Sleep(0.01);
    }
    ASSERT_EQ(ended, game) << "no end after SIGTERM";
    game = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists(folder / "config.hbt"));
}

}  // namespace
