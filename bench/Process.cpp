// SPDX-License-Identifier: GPL-3.0-or-later
// The game as a program, side by side with a bare SDL2 GL window (this program started again
// with --bare-window: it makes an 800 x 600 GL window, clears it, swaps once and says so):
//
// - start-up: from exec to the title's first frame shown (the game's STATS_DUMP_AFTER 1 line,
//   printed right after its first buffer swap) against exec to the bare window's swap;
//   goal: ratio <= 1.5;
// - memory: the resident size at that moment, the game at the title against the bare window
//   (goal: ratio <= 1.4), and the game in level 10 (started by DEMO_PLAY of its proof) against
//   the title (goal: no more than 20 MiB above it).
//
// The runs take turns (bare, title, level 10, ...), so a passing load slows all alike; each
// figure is given as min and median. Run from the build folder, on llvmpipe with two threads,
// pinned to two cores:
//
//   LP_NUM_THREADS=2 ../scripts/with-display taskset -c 0,1 bench/bench_Process
#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kBareLine = "First frame shown";
constexpr const char* kGameLine = "Frame times: 1 in";
constexpr int kRounds = 7;
constexpr int kTimeoutMs = 60000;

// ---- The bare window -----------------------------------------------------------------------

int BareWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "bare window: %s\n", SDL_GetError());
        return 1;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    std::puts(kBareLine);
    std::fflush(stdout);
    // Held open until the benchmark has read its resident size and ends it.
    for (;;) {
        pause();
    }
}

// ---- Starting a program and waiting for its line -------------------------------------------

struct Launch {
    double ms = 0.0;       // exec to the line
    double rssMiB = 0.0;   // resident size when the line came
    bool ok = false;
};

double ResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atof(line.c_str() + 6) / 1024.0;
        }
    }
    return 0.0;
}

void End(pid_t pid) {
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 10000; waited += 10) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Starts the program in the folder with its output on a pipe and waits for a line that
// begins with `marker`.
Launch Start(const std::vector<std::string>& args, const std::string& folder,
             const char* marker) {
    Launch result;
    int fds[2];
    if (pipe(fds) != 0) {
        return result;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        if (chdir(folder.c_str()) == 0) {
            execv(argv[0], argv.data());
        }
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return result;
    }
    std::string text;
    char buffer[4096];
    while (!result.ok) {
        pollfd p{fds[0], POLLIN, 0};
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > kTimeoutMs || poll(&p, 1, 100) < 0) {
            break;
        }
        if ((p.revents & (POLLIN | POLLHUP)) == 0) {
            continue;
        }
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;  // the program ended without the line
        }
        text.append(buffer, static_cast<size_t>(n));
        for (size_t at = 0; (at = text.find(marker, at)) != std::string::npos; ++at) {
            if (at == 0 || text[at - 1] == '\n') {
                result.ms = std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now() - start)
                                .count();
                result.rssMiB = ResidentMiB(pid);
                result.ok = true;
                break;
            }
        }
    }
    End(pid);
    close(fds[0]);
    return result;
}

// ---- The game's folder ---------------------------------------------------------------------

// A scratch folder of the player's own with the built data linked in, the window at
// 800 x 600 and level 10's proof among its demos; removed at the end.
struct GameFolder {
    std::string path;
    GameFolder() {
        char name[] = "/tmp/halvek2_bench_XXXXXX";
        if (mkdtemp(name) == nullptr) {
            return;
        }
        path = name;
        std::error_code ec;
        fs::create_directory_symlink(fs::path(HALVEK_BINARY_DIR) / "data", fs::path(path) / "data", ec);
        fs::create_directories(fs::path(path) / "demos", ec);
        fs::create_directories(fs::path(path) / "home", ec);
        fs::copy_file(fs::path(HALVEK_SOURCE_DIR) / "content" / "levels" / "10.hdm",
                      fs::path(path) / "demos" / "10.hdm", ec);
        std::ofstream(fs::path(path) / "config.hbt", std::ios::binary) << "VID_SIZE 800,600\r\n";
    }
    ~GameFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string SelfPath() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
}

double Min(std::vector<double> v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

double Median(std::vector<double> v) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    std::vector<double> ms;
    std::vector<double> mib;
};

void BM_StartUpAndMemory(benchmark::State& state) {
    GameFolder folder;
    const std::string game = std::string(HALVEK_BINARY_DIR) + "/halvek2";
    setenv("HOME", (folder.path + "/home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    setenv("ALSOFT_DRIVERS", "null", 1);
    for (auto _ : state) {
        Figures bare;
        Figures title;
        Figures level;
        for (int round = 0; round < kRounds; ++round) {
            const Launch b = Start({SelfPath(), "--bare-window"}, folder.path, kBareLine);
            const Launch t = Start({game, "+STATS_DUMP_AFTER", "1"}, folder.path, kGameLine);
            const Launch l = Start({game, "+DEMO_PLAY", "10", "+STATS_DUMP_AFTER", "1"},
                                   folder.path, kGameLine);
            if (!b.ok || !t.ok || !l.ok) {
                state.SkipWithError("a program did not show its first frame (no display?)");
                return;
            }
            bare.ms.push_back(b.ms);
            bare.mib.push_back(b.rssMiB);
            title.ms.push_back(t.ms);
            title.mib.push_back(t.rssMiB);
            level.ms.push_back(l.ms);
            level.mib.push_back(l.rssMiB);
        }
        std::vector<double> startRatio;
        std::vector<double> memoryRatio;
        std::vector<double> levelAbove;
        for (int i = 0; i < kRounds; ++i) {
            startRatio.push_back(title.ms[i] / bare.ms[i]);
            memoryRatio.push_back(title.mib[i] / bare.mib[i]);
            levelAbove.push_back(level.mib[i] - title.mib[i]);
        }
        state.counters["bare_ms_min"] = Min(bare.ms);
        state.counters["bare_ms_median"] = Median(bare.ms);
        state.counters["title_ms_min"] = Min(title.ms);
        state.counters["title_ms_median"] = Median(title.ms);
        state.counters["startup_ratio_min"] = Min(startRatio);
        state.counters["startup_ratio_median"] = Median(startRatio);
        state.counters["bare_MiB_median"] = Median(bare.mib);
        state.counters["title_MiB_median"] = Median(title.mib);
        state.counters["level10_MiB_median"] = Median(level.mib);
        state.counters["memory_ratio_min"] = Min(memoryRatio);
        state.counters["memory_ratio_median"] = Median(memoryRatio);
        state.counters["level10_above_title_MiB_min"] = Min(levelAbove);
        state.counters["level10_above_title_MiB_median"] = Median(levelAbove);
    }
}
BENCHMARK(BM_StartUpAndMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--bare-window") == 0) {
        return BareWindow();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
