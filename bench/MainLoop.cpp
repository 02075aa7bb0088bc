// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of the main loop's own work: one pass with no event and no tick due, and one game
// tick with nothing loaded (no window, no game).
#include "core/MainLoop.h"
#include "base/Timer.h"

#include <benchmark/benchmark.h>

namespace {

void BM_EmptyPass(benchmark::State& state) {
    timer.Init(TIMER_PERFORMANCE_COUNTER);
    timer.SetInterval(kGameTickSlot, 1000000);  // never due while measuring
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunPass());
    }
}
BENCHMARK(BM_EmptyPass);

void BM_GameTick(benchmark::State& state) {
    for (auto _ : state) {
        GameTick();
    }
    benchmark::DoNotOptimize(mainLoop.statsTickCount);
}
BENCHMARK(BM_GameTick);

}  // namespace
