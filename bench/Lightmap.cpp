// SPDX-License-Identifier: GPL-3.0-or-later
// Lightmap bake: the engine's builder against the plain one-triangle-after-another bake on a
// generated scene of 300 boxes lit by 16 shadow-casting lights at quality 0.2. Reports both
// times, their ratio and whether the sheets and corner records came out identical, and what a
// second worker gives: the engine's bake on one worker against the same bake on two, in the
// same run (goals: ratio >= 300 and second_core >= 1.9, pinned to two cores):
//
//   taskset -c 0,1 bench/bench_Lightmap --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "formats/LocationWriter.h"
#include "tests/world/LightmapReference.h"
#include "tests/world/LightmapScenes.h"
#include "world/Lightmapper.h"
#include "world/Location.h"

namespace {

constexpr float kQuality = 0.2f;

std::unique_ptr<Location> Scene() {
    SceneRecipe shape;
    shape.seed = 2024;
    shape.boxes = 300;
    shape.lights = 16;
    shape.area = 300.0f;
    shape.lightRadius = 150.0f;
    const std::vector<uint8_t> bytes = EncodeLocation(GenerateScene(shape));
    auto loc = std::make_unique<Location>();
    loc->Parse(bytes.data(), static_cast<uint32_t>(bytes.size()));
    loc->lightmaps.quality = kQuality;
    return loc;
}

bool Identical(const Lightmapper& got, const ReferenceLightmaps& want) {
    if (got.sheetCount != want.sheetCount || got.regionCount != want.regionCount) {
        return false;
    }
    for (int s = 0; s < kMaxSheets; ++s) {
        if (got.sheetImages[s] != want.sheets[s]) {
            return false;
        }
    }
    for (int i = 0; i < kMaxLocationObjects; ++i) {
        if (got.corners[i].size() != want.corners[i].size() ||
            std::memcmp(got.corners[i].data(), want.corners[i].data(),
                        want.corners[i].size() * sizeof(LightmapCorner)) != 0) {
            return false;
        }
    }
    return true;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One iteration: the plain bake once, then the engine's bake (best of three).
void BM_LightmapBake(benchmark::State& state) {
    auto loc = Scene();
    for (auto _ : state) {
        loc->lightmaps.Bake(*loc);  // gathers the lights the plain bake uses
        ReferenceLightmaps want;
        auto start = std::chrono::steady_clock::now();
        ReferenceBake(*loc, loc->lightmaps.lights, loc->lightmaps.lightCount, kQuality, &want);
        const double plain = Seconds(start);
        double fast = 1e30;
        for (int run = 0; run < 3; ++run) {
            start = std::chrono::steady_clock::now();
            loc->lightmaps.Bake(*loc);
            const double t = Seconds(start);
            fast = t < fast ? t : fast;
        }
        state.counters["plain_s"] = plain;
        state.counters["engine_s"] = fast;
        state.counters["ratio"] = plain / fast;
        state.counters["identical"] = Identical(loc->lightmaps, want) ? 1.0 : 0.0;
        state.counters["regions"] = loc->lightmaps.regionCount;
        state.counters["sheets"] = loc->lightmaps.sheetCount;
    }
}

// Plain arithmetic with no memory traffic, split over `threads` threads: what two cores give
// at best at this moment (another program on the same cores takes its share).
double SpinSeconds(int threads) {
    constexpr long kSteps = 40000000;
    auto spin = [](long steps) {
        double x = 1.0;
        for (long i = 0; i < steps; ++i) {
            x = x * 1.0000001 + 0.5;
            x = x > 1e6 ? x - 1e6 : x;
        }
        benchmark::DoNotOptimize(x);
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> others;
    for (int t = 1; t < threads; ++t) {
        others.emplace_back(spin, kSteps / threads);
    }
    spin(kSteps / threads);
    for (std::thread& t : others) {
        t.join();
    }
    return Seconds(start);
}

// The bake's time on one worker over its time on two (HALVEK_JOBS sets the pool's size), each
// the best of nine runs taken in turn, so a passing load slows both alike; beside it the same
// ratio for a plain arithmetic loop, the most two cores give at the time.
void BM_SecondCore(benchmark::State& state) {
    auto loc = Scene();
    const char* const before = std::getenv("HALVEK_JOBS");
    const std::string saved = before != nullptr ? before : "";
    for (auto _ : state) {
        double best[2] = {1e30, 1e30};
        double spin[2] = {1e30, 1e30};
        for (int run = 0; run < 9; ++run) {
            spin[0] = std::min(spin[0], SpinSeconds(1));
            spin[1] = std::min(spin[1], SpinSeconds(2));
            for (int workers = 1; workers <= 2; ++workers) {
                setenv("HALVEK_JOBS", workers == 1 ? "1" : "2", 1);
                const auto start = std::chrono::steady_clock::now();
                loc->lightmaps.Bake(*loc);
                const double t = Seconds(start);
                best[workers - 1] = std::min(best[workers - 1], t);
            }
        }
        state.counters["one_worker_s"] = best[0];
        state.counters["two_workers_s"] = best[1];
        state.counters["second_core"] = best[0] / best[1];
        state.counters["spin_second_core"] = spin[0] / spin[1];
    }
    if (before != nullptr) {
        setenv("HALVEK_JOBS", saved.c_str(), 1);
    } else {
        unsetenv("HALVEK_JOBS");
    }
}

// The engine's bake alone, for tracking its own speed.
void BM_EngineBake(benchmark::State& state) {
    auto loc = Scene();
    for (auto _ : state) {
        loc->lightmaps.Bake(*loc);
        benchmark::DoNotOptimize(loc->lightmaps.regionCount);
    }
}

}  // namespace

BENCHMARK(BM_LightmapBake)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_SecondCore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineBake)->Unit(benchmark::kMillisecond)->UseRealTime();
