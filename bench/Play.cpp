// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of the player's physics on a level of 200 solid objects: one landing prediction
// (the jump assist makes up to 13 in the tick of a running jump), the take-off tick of a
// running jump at a deadly drop where the assist tries every yaw, and a tick in mid-liveGame.air. The
// "budget" counter is the share of the 20 ms game tick. The baseline is a tick of the same
// level with the player standing still.
//
// Run pinned to two cores, with repetitions for the median and the minimum:
//   taskset -c 0,1 build/bench/bench_Play --benchmark_repetitions=9
//       --benchmark_report_aggregates_only=true   (one command line)
#include "formats/LocationWriter.h"
#include "formats/ModelWriter.h"
#include "game/Actor.h"
#include "game/GameFlow.h"
#include "screens/LiveGame.h"
#include "game/ParticleSystem.h"
#include "game/PlaySteps.h"
#include "platform/Renderer.h"
#include "world/CollisionSet.h"
#include "world/Location.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The keys every measured tick holds.
TickInput benchInput;

constexpr Vec3 kPlayerMin{-7, 0, -7};
constexpr Vec3 kPlayerMax{7, 36, 7};

// The take-off: the end of a walkway at height 0, facing out over a pit whose floor is 190
// below, with no ledge in reach of any yaw the assist tries.
constexpr Vec3 kTakeOff{0, 0, 318};
constexpr float kTakeOffYaw = 0.0f;

LocationObjectData Solid(Vec3 lo, Vec3 hi) {
    return LocationObjectData{"box", "textures\\01\\stone.tga", BoxModel(lo, hi, MF_SOLID)};
}

// 100 floor tiles of the pit (the landings fall inside tiles, not on their seams), 99 ledges climbing round the axis inside radius 250 and the
// walkway of the take-off: 200 solid objects.
LocationData BenchLevel() {
    LocationData level;
    level.name = "bench";
    for (int i = 0; i < 10; ++i) {
        for (int k = 0; k < 10; ++k) {
            const float x = -660.0f + 120.0f * static_cast<float>(i);
            const float z = -660.0f + 120.0f * static_cast<float>(k);
            level.objects.push_back(Solid({x, -200, z}, {x + 120, -190, z + 120}));
        }
    }
    for (int i = 0; i < 99; ++i) {
        const float a = static_cast<float>(i) * 0.37f;
        const float x = 200.0f * std::sin(a);
        const float z = 200.0f * std::cos(a) - 60.0f;
        const float y = 20.0f + 4.0f * static_cast<float>(i);
        level.objects.push_back(Solid({x - 30, y - 10, z - 20}, {x + 30, y, z + 20}));
    }
    level.objects.push_back(Solid({-20, -10, 280}, {20, 0, 320}));
    return level;
}

std::unique_ptr<Model> BoxActorModel() {
    const std::vector<uint8_t> bytes = EncodeModel(BoxModel(kPlayerMin, kPlayerMax));
    auto model = std::make_unique<Model>();
    model->Parse(bytes.data(), static_cast<uint32_t>(bytes.size()));
    model->Interpolate(0, 0, 1.0f);
    return model;
}

void SetUpLevel() {
    const std::vector<uint8_t> bytes = EncodeLocation(BenchLevel());
    levelLocation.Parse(bytes.data(), static_cast<uint32_t>(bytes.size()));
    liveGame.actors.Clear();
    liveGame.collision.RemoveAll();
    const int slot = liveGame.actors.Add();
    Actor* a = liveGame.actors.slots[slot].get();
    std::snprintf(a->kind, sizeof a->kind, "player");
    a->model = BoxActorModel();
    liveGame.collision.CreateBody(slot);
    liveGame.collision.Body(slot)->SetBox(0, &kPlayerMin, &kPlayerMax, &kTakeOff);
    liveGame.hasPlayer = 1;
    liveGame.playerSlot = static_cast<uint32_t>(slot);
    liveGame.particles.Clear();
}

// The player at rest at the take-off, Up and Space down: the next tick is a running jump.
void ReadyToJump() {
    liveGame.Player()->position = kTakeOff;
    liveGame.Player()->rotation = {0, kTakeOffYaw, 0};
    liveGame.Player()->velocity = {0, 0.1f, 0};
    liveGame.Player()->animState = 0;
    liveGame.lastGround = kTakeOff;
    liveGame.onGround = 1;
    liveGame.onConveyor = 0;
    liveGame.levelComplete = 0;
    liveGame.air = 100.0f;
    benchInput.held |= TICK_KEY_UP;
    benchInput.held |= TICK_KEY_JUMP;
}

// Lets go of the jump flames the tick spawned (the two lowest slots), so every iteration
// meets the same pool.
void DropFlames() {
    liveGame.particles.pool[0].active = 0;
    liveGame.particles.pool[1].active = 0;
}

double Smallest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

void SetBudget(benchmark::State& state) {
    state.counters["budget"] = benchmark::Counter(
        0.020, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StandingTickBaseline(benchmark::State& state) {
    SetUpLevel();
    ReadyToJump();
    benchInput.held &= static_cast<uint8_t>(~TICK_KEY_UP);
    benchInput.held &= static_cast<uint8_t>(~TICK_KEY_JUMP);
    for (auto _ : state) {
        PlayTick(liveGame, benchInput);
    liveGame.events.Clear();
        liveGame.air = 100.0f;
    }
    SetBudget(state);
}
BENCHMARK(BM_StandingTickBaseline)->ComputeStatistics("min", Smallest);

void BM_PredictLanding(benchmark::State& state) {
    SetUpLevel();
    ReadyToJump();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PredictLanding(liveGame, kTakeOff, kTakeOffYaw));
    }
    SetBudget(state);
}
BENCHMARK(BM_PredictLanding)->ComputeStatistics("min", Smallest);

void BM_RunningJumpTakeOffTick(benchmark::State& state) {
    SetUpLevel();
    ReadyToJump();
    PlayTick(liveGame, benchInput);
    liveGame.events.Clear();
    ReadyToJump();
    const float drop = kTakeOff.y - PredictLanding(liveGame, kTakeOff, kTakeOffYaw).y;
    ReadyToJump();
    PlayTick(liveGame, benchInput);
    liveGame.events.Clear();
    if (drop <= 80.0f || liveGame.Player()->animState != 2 || liveGame.Player()->rotation.y != kTakeOffYaw) {
        state.SkipWithError("the take-off is not a running jump that the assist cannot turn");
        return;
    }
    DropFlames();
    for (auto _ : state) {
        ReadyToJump();
        PlayTick(liveGame, benchInput);
    liveGame.events.Clear();
        DropFlames();
    }
    SetBudget(state);
}
BENCHMARK(BM_RunningJumpTakeOffTick)->ComputeStatistics("min", Smallest);

void BM_RunningJumpMidAirTick(benchmark::State& state) {
    SetUpLevel();
    ReadyToJump();
    for (int t = 0; t < 20; ++t) {
        PlayTick(liveGame, benchInput);
    liveGame.events.Clear();
    }
    const Vec3 position = liveGame.Player()->position;
    const Vec3 velocity = liveGame.Player()->velocity;
    for (auto _ : state) {
        liveGame.Player()->position = position;
        liveGame.Player()->velocity = velocity;
        PlayTick(liveGame, benchInput);
    liveGame.events.Clear();
        liveGame.air = 100.0f;
    }
    SetBudget(state);
}
BENCHMARK(BM_RunningJumpMidAirTick)->ComputeStatistics("min", Smallest);

}  // namespace
