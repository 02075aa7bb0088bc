// SPDX-License-Identifier: GPL-3.0-or-later
// Headless replay: each shipped proof (content/levels/NN.hdm) played as tools/replay plays it,
// in one process over the built data: the demo's start-up (its level file checked against the
// demo's hash while it loads, by StartCheckedDemoPlayback) and its ticks
// (PlayDemoHeadless) timed apart. Goals: a start-up under 10 ms, and all ten proofs in under
// 2x the ticks' own time ((start-ups + ticks) / ticks). The same ten proofs are then played by
// the tool itself, one process each (tool_ratio: their wall time over the ticks').
// Run from the build folder, pinned to two cores:
//
//   taskset -c 0,1 bench/bench_Replay --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include "base/Console.h"
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "resources/PackageSystem.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kLevels = 10;

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

void BM_ReplayProofs(benchmark::State& state) {
    console.echo = 0;
    std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "%s", "data");
    if (!packageSystem.FolderExists()) {
        state.SkipWithError("run from the build folder (no data folder here)");
        return;
    }
    static Simulation sim(&packageSystem);
    GameState& g = sim.state;
    DemoSession session;
    std::vector<Demo> demos(kLevels);
    std::vector<std::string> paths;
    for (int level = 1; level <= kLevels; ++level) {
        char path[512];
        std::snprintf(path, sizeof path, "%s/content/levels/%02d.hdm", HALVEK_SOURCE_DIR, level);
        paths.push_back(path);
        DemoError error;
        if (!LoadDemo(path, &demos[level - 1], &error, 0)) {
            state.SkipWithError("a proof does not load");
            return;
        }
    }
    double ticks = 0.0;
    for (auto _ : state) {
        double startUps = 0.0;
        double longest = 0.0;
        ticks = 0.0;
        for (const Demo& demo : demos) {
            auto start = std::chrono::steady_clock::now();
            char why[160];
            if (StartCheckedDemoPlayback(session, g, demo, "proof", why, sizeof why) != DEMO_START_PLAYING) {
                state.SkipWithError("a proof's level did not load");
                return;
            }
            const double startUp = Ms(start);
            start = std::chrono::steady_clock::now();
            g.events.Clear();
            PlayDemoHeadless(session, g);
            g.events.Clear();
            ticks += Ms(start);
            startUps += startUp;
            longest = std::max(longest, startUp);
        }
        state.counters["startup_ms_mean"] = startUps / kLevels;
        state.counters["startup_ms_max"] = longest;
        state.counters["ticks_ms"] = ticks;
        state.counters["ratio"] = (startUps + ticks) / ticks;
    }
    // The tool as a user runs it: one process per proof.
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : paths) {
        const std::string tool = std::string(HALVEK_BINARY_DIR) + "/tools/replay/replay";
        const char* argv[] = {tool.c_str(), "--quiet", "--data", "data", path.c_str(), nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, const_cast<char* const*>(argv),
                        environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("tools/replay did not pass a proof");
            return;
        }
    }
    state.counters["tool_ratio"] = Ms(start) / ticks;
}
BENCHMARK(BM_ReplayProofs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
