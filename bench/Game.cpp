// SPDX-License-Identifier: GPL-3.0-or-later
// The game's share of its budgets. One PlayTick on a generated level with 100 actors (the
// player on a floor, keys, platforms, spikes, enemies and collapsing platforms around it) and
// a full pool of 5000 particles, against the same tick on a level with the player alone and
// no particles, each as a share of the 20 ms tick. And the particle pass drawing 5000 camera-
// facing textured quads on the GL at hand (llvmpipe under scripts/with-display), against an
// empty frame, as a share of the 20 ms frame budget (frames run at most at the tick rate).
//
//   scripts/with-display taskset -c 0,1 build/bench/bench_Game --benchmark_repetitions=10
#include "base/Console.h"
#include "formats/LocationWriter.h"
#include "formats/ModelWriter.h"
#include "formats/TgaWriter.h"
#include "game/GameFlow.h"
#include "screens/LiveGame.h"
#include "game/LevelLoad.h"
#include "game/ParticleSystem.h"
#include "platform/Renderer.h"
#include "resources/PackageSystem.h"
#include "render/TextureCache.h"
#include "screens/ParticleDraws.h"
#include "game/Actor.h"
#include "world/Location.h"
#include "world/Model.h"
#include "render/View.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The keys every measured tick holds.
TickInput benchInput;

namespace fs = std::filesystem;

constexpr double kBudgetSeconds = 0.020;
const fs::path kFolder = "bench_game_" + std::to_string(getpid());

struct FolderRemover {
    ~FolderRemover() { fs::remove_all(kFolder); }
} folderRemover;

LocationEntityData Entity(const std::string& name, float x, float z) {
    LocationEntityData e;
    e.name = name;
    e.position = {x, 0.0f, z};
    return e;
}

// The player at the centre of a wide floor; the other actors stand in a ring well away from
// it, so nothing is collected or touched while the ticks run.
LocationData BenchLevel(int others) {
    LocationData level;
    level.name = "Bench";
    LocationObjectData floor;
    floor.name = "floor";
    floor.textureName = "textures\\floor.tga";
    floor.model = BoxModel({-2000, -20, -2000}, {2000, 0, 2000}, MF_SOLID);
    level.objects.push_back(floor);
    level.entities.push_back(Entity("player", 0, 0));
    static const char* const kNames[] = {"key", "platform", "spike", "enemy_ant", "collapse"};
    for (int i = 0; i < others; ++i) {
        const float x = 400.0f + 30.0f * static_cast<float>(i % 20);
        const float z = 400.0f + 60.0f * static_cast<float>(i / 20);
        // Enemies are named after their model; the others are numbered.
        const std::string kind = kNames[i % 5];
        const std::string name = kind == "enemy_ant" ? kind : kind + std::to_string(i);
        level.entities.push_back(Entity(name, x, z));
    }
    return level;
}

bool WriteData() {
    console.echo = 0;  // the flow lines would fill the report
    fs::remove_all(kFolder);
    fs::create_directories(kFolder / "levels");
    bool ok = true;
    for (const char* name : {"tunnik.hmd", "light.hmd"}) {
        ok = ok && WriteModel((kFolder / name).string(), BoxModel({-5, 0, -5}, {5, 36, 5}));
    }
    for (const char* name : {"keys.hmd", "platform.hmd", "spikes.hmd", "enemy_ant.hmd",
                             "platform_collapse.hmd"}) {
        ok = ok && WriteModel((kFolder / name).string(), BoxModel({-8, 0, -8}, {8, 10, 8}));
    }
    ok = ok && WriteLocation((kFolder / "levels" / "01.hlc").string(), BenchLevel(99));
    ok = ok && WriteLocation((kFolder / "levels" / "02.hlc").string(), BenchLevel(0));
    // The fire strip: 16 cells of 16 x 16 texels.
    TgaImage fire;
    fire.width = 256;
    fire.height = 16;
    fire.bitsPerPixel = 32;
    fire.pixels.assign(static_cast<size_t>(256) * 16 * 4, 200);
    ok = ok && WriteTga((kFolder / "particle_fire.tga").string(), fire, false);
    std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "%s",
                  kFolder.string().c_str());
    return ok;
}

// 5000 live particles that never age, spread over a screen-filling patch in front of the
// view that the particle benchmark sets up.
void FillParticles() {
    liveGame.particles.Clear();
    for (int i = 0; i < kMaxParticles; ++i) {
        ParticleSpawn s;
        s.position = {static_cast<float>(i % 100) * 4.0f - 200.0f,
                      static_cast<float>(i / 100) * 6.0f - 150.0f,
                      -300.0f - static_cast<float>(i % 7) * 20.0f};
        s.texture = "particle_fire.tga";
        s.startWidth = s.endWidth = s.startHeight = s.endHeight = 12.0f;
        s.frameCount = 16;
        s.frame = static_cast<float>(i % 16);
        s.startAlpha = 0.6f;
        s.endAlpha = 0.6f;
        liveGame.particles.Spawn(s);
    }
    liveGame.particles.Update(&liveGame.random);
}

// Starts the level of the given number as a new game would, ready for ticks.
bool StartBenchLevel(uint32_t level, bool particles) {
    static const bool written = WriteData();
    if (!written) {
        return false;
    }
    liveGame.gameState = GAME_TITLE;
    liveGame.lives = 3;
    liveGame.levelNumber = level;
    StartLevel(liveGame);
    if (liveGame.gameState != GAME_PLAY || liveGame.Player() == nullptr) {
        return false;
    }
    if (particles) {
        FillParticles();
    }
    return true;
}

void RunTicks(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        liveGame.air = 100.0f;  // never runs out while measuring
        PlayTick(liveGame, benchInput);
        liveGame.events.Clear();
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["budget_share"] =
        spent.count() / static_cast<double>(state.iterations()) / kBudgetSeconds;
    int actors = 0;
    for (const auto& actor : liveGame.actors.slots) {
        actors += actor ? 1 : 0;
    }
    state.counters["actors"] = actors;
    state.counters["particles"] = liveGame.particles.drawCount;
}

void BM_PlayTickFullLevel(benchmark::State& state) {
    if (!StartBenchLevel(1, true)) {
        state.SkipWithError("the bench level did not start");
        return;
    }
    RunTicks(state);
}

void BM_PlayTickPlayerAlone(benchmark::State& state) {
    if (!StartBenchLevel(2, false)) {
        state.SkipWithError("the bench level did not start");
        return;
    }
    liveGame.particles.Clear();
    RunTicks(state);
}

bool OpenWindow() {
    static const bool open = renderer.Create("Halvek2 bench", 800, 600, 0) != 0;
    if (open) {
        textureCache.packages = &packageSystem;
        viewState.yaw = 180.0f;
        viewState.pitch = 0.0f;
        viewState.fieldOfView = 60.0f;
    }
    return open;
}

void EmptyFrame() {
    renderer.Clear();
    SetupView3D();
    glFinish();
}

void ParticleFrame() {
    renderer.Clear();
    SetupView3D();
    DrawParticles(liveGame.particles);
    glFinish();
}

void RunFrames(benchmark::State& state, void (*frame)()) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame();
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["budget_share"] =
        spent.count() / static_cast<double>(state.iterations()) / kBudgetSeconds;
}

void BM_ParticlePass5000(benchmark::State& state) {
    if (!WriteData() || !OpenWindow()) {
        state.SkipWithError("no display for a GL window");
        return;
    }
    FillParticles();
    RunFrames(state, ParticleFrame);
    state.counters["particles"] = liveGame.particles.drawCount;
}

void BM_EmptyFrame(benchmark::State& state) {
    if (!OpenWindow()) {
        state.SkipWithError("no display for a GL window");
        return;
    }
    RunFrames(state, EmptyFrame);
}

// A copy of the whole game state (the way a ghost or a verifier starts from the live game),
// on the 100-actor level with a full particle pool: more actors and particles than any
// shipped level holds, so level 10's copy costs no more. budget_share is its share of a tick.
void BM_GameStateCopy(benchmark::State& state) {
    if (!StartBenchLevel(1, true)) {
        state.SkipWithError("the bench level did not start");
        return;
    }
    auto copy = std::make_unique<GameState>();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        *copy = liveGame;
        benchmark::DoNotOptimize(copy->random);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["budget_share"] = spent.count() / static_cast<double>(state.iterations()) / kBudgetSeconds;
}

double Min(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK(BM_PlayTickPlayerAlone)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);
BENCHMARK(BM_PlayTickFullLevel)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);
BENCHMARK(BM_GameStateCopy)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);
BENCHMARK(BM_ParticlePass5000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Min);

}  // namespace
