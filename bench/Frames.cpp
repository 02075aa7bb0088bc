// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of the game's frames on the GL at hand: the title screen and level 1 in play, each
// with a full pool of 5000 particles in view, once more with an empty pool, and as the game
// draws them with the particles of their own, at 800 x 600.
// Per frame it reports the time as a share of the 20 ms frame budget (frames run at most at
// the tick rate), the pixels shaded per screen pixel (overdraw: the samples that passed,
// counted by an occlusion query), and the texture binds per distinct texture drawn. Each
// scene is measured as the game draws it (nearest first, nothing under the HUD's band) and,
// as the baseline in the same run, in stored order over the whole screen; a frame that only
// clears is the floor. Run it from the build folder (it reads the built data), on llvmpipe
// with two threads, pinned to two cores:
//
//   LP_NUM_THREADS=2 ../scripts/with-display taskset -c 0,1 bench/bench_Frames
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "base/Console.h"
#include "game/Actor.h"
#include "game/GameFlow.h"
#include "screens/LiveGame.h"
#include "game/LevelLoad.h"
#include "game/ParticleSystem.h"
#include "game/Random.h"
#include "platform/Renderer.h"
#include "render/LightmapTextures.h"
#include "render/LitMeshes.h"
#include "render/Panels.h"
#include "render/Passes.h"
#include "resources/PackageSystem.h"
#include "render/TextureCache.h"
#include "screens/GameScenes.h"
#include "screens/TitleScreen.h"

#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <ctime>
#include <set>

// Every texture bind of the engine goes through here on its way to the GL, so the benchmark
// can count them.
namespace {

// The keys every measured tick holds.
TickInput benchInput;
uint64_t bindCount = 0;
std::set<GLuint> boundTextures;
}  // namespace

// The GL library's own entry point may call back into this one on its way to the driver; only
// the outermost call is the engine's bind.
extern "C" void glBindTexture(GLenum target, GLuint texture) {
    using BindProc = void (*)(GLenum, GLuint);
    static const BindProc real = reinterpret_cast<BindProc>(dlsym(RTLD_NEXT, "glBindTexture"));
    static int depth = 0;
    if (texture != 0 && depth == 0) {
        ++bindCount;
        boundTextures.insert(texture);
    }
    ++depth;
    real(target, texture);
    --depth;
}

namespace {

constexpr double kBudgetSeconds = 0.020;
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSamplesPassed = 0x8914;  // GL_SAMPLES_PASSED

using GenQueries = void (*)(GLsizei, GLuint*);
using QueryOp = void (*)(GLenum, GLuint);
using EndQueryOp = void (*)(GLenum);
using GetQueryResult = void (*)(GLuint, GLenum, GLuint*);

struct Queries {
    GenQueries gen = nullptr;
    QueryOp begin = nullptr;
    EndQueryOp end = nullptr;
    GetQueryResult result = nullptr;
    GLuint query = 0;
};
Queries queries;

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool ready = false;
bool failed = false;

bool OpenWindow() {
    if (ready || failed) {
        return ready;
    }
    if (!renderer.Create("Halvek2 frames", kWidth, kHeight, 0)) {
        failed = true;
        return false;
    }
    InstallSheetTextureUpload();
    textureCache.packages = &packageSystem;
    BuildStartUpPanels();
    LoadLiveGameAssets();
    LoadTitleScene();
    queries.gen = reinterpret_cast<GenQueries>(SDL_GL_GetProcAddress("glGenQueries"));
    queries.begin = reinterpret_cast<QueryOp>(SDL_GL_GetProcAddress("glBeginQuery"));
    queries.end = reinterpret_cast<EndQueryOp>(SDL_GL_GetProcAddress("glEndQuery"));
    queries.result = reinterpret_cast<GetQueryResult>(SDL_GL_GetProcAddress("glGetQueryObjectuiv"));
    if (queries.gen != nullptr) {
        queries.gen(1, &queries.query);
    }
    ready = true;
    return true;
}

float Spread(float range) {
    return (static_cast<float>(NextRandom(&liveGame.random) % 1000) / 500.0f - 1.0f) * range;
}

// Fills every free slot of the pool with still, undying particles scattered around the point.
void FillParticles(const Vec3& around, float range) {
    static const char* const textures[] = {"particle_fire.tga", "particle_sparkle.tga",
                                           "particle_smoke.tga", "particle_leaf.tga"};
    for (int i = 0;; ++i) {
        ParticleSpawn p;
        p.texture = textures[i % 4];
        p.position = {around.x + Spread(range), around.y + Spread(range * 0.5f),
                      around.z + Spread(range)};
        p.startWidth = p.startHeight = p.endWidth = p.endHeight = 6.0f;
        p.frameCount = 16;
        if (liveGame.particles.Spawn(p) < 0) {
            break;
        }
    }
    liveGame.particles.Update(&liveGame.random);
}

// Every case starts from the same state, so the cases differ only in how they draw.
void SetUpTitle() {
    DeleteAllActors(liveGame);
    liveGame.gameState = GAME_TITLE;
    menuMusicStarted = 0;
    liveGame.sceneClock = 0.0f;
    liveGame.random = 1;
    liveGame.particles.Clear();
    for (int i = 0; i < 100; ++i) {
        TitleTick(TickInput{});
    }
    liveGame.fadeAlpha = 0.0f;
    FillParticles({-40, 60, -150}, 160);
}

void SetUpLevel() {
    if (liveGame.gameState != GAME_PLAY) {
        NewGame(liveGame);
        for (int i = 0; i < 25; ++i) {
            PlayTick(liveGame, benchInput);
        liveGame.events.Clear();
        }
    }
    liveGame.fadeAlpha = 0.0f;
    liveGame.random = 1;
    liveGame.particles.Clear();
    const Vec3 at = liveGame.Player() != nullptr ? liveGame.Player()->position : Vec3{0, 0, 0};
    FillParticles(at, 120);
}

void ClearOnly() {}

// The scenes with the particles the game itself made in those ticks (the title's flames,
// sparkles and leaves), as the game draws them: the frame-time goal of half the tick.
void SetUpTitleOwn() {
    SetUpTitle();
    liveGame.particles.Clear();
    liveGame.random = 1;
    for (int i = 0; i < 250; ++i) {
        TitleTick(TickInput{});
    }
    liveGame.fadeAlpha = 0.0f;
}

void SetUpLevelOwn() {
    SetUpLevel();
    liveGame.particles.Clear();
    for (int i = 0; i < 50; ++i) {
        PlayTick(liveGame, benchInput);
        liveGame.events.Clear();
    }
    liveGame.fadeAlpha = 0.0f;
}

// The same scenes with an empty pool: what the scene itself costs.
void SetUpTitleScene() {
    SetUpTitle();
    liveGame.particles.Clear();
    liveGame.particles.Update(&liveGame.random);
}

void SetUpLevelScene() {
    SetUpLevel();
    liveGame.particles.Clear();
    liveGame.particles.Update(&liveGame.random);
}

struct FrameCase {
    const char* name;
    void (*setUp)();
    void (*frame)();
    bool spared;  // nearest first and nothing under the HUD (PassOptions)
};
const FrameCase frameCases[] = {
    {"clear only", ClearOnly, ClearOnly, true},
    {"title, stored order", SetUpTitle, TitleSceneRender, false},
    {"title", SetUpTitle, TitleSceneRender, true},
    {"level 1, stored order", SetUpLevel, GameSceneRender, false},
    {"level 1", SetUpLevel, GameSceneRender, true},
    {"title without particles, stored order", SetUpTitleScene, TitleSceneRender, false},
    {"title without particles", SetUpTitleScene, TitleSceneRender, true},
    {"level 1 without particles, stored order", SetUpLevelScene, GameSceneRender, false},
    {"level 1 without particles", SetUpLevelScene, GameSceneRender, true},
    {"title, its own particles", SetUpTitleOwn, TitleSceneRender, true},
    {"level 1, its own particles", SetUpLevelOwn, GameSceneRender, true},
};
constexpr int kFrameCases = sizeof(frameCases) / sizeof(frameCases[0]);

// One frame counted: the samples that passed and the binds.
void CountOneFrame(const FrameCase& c, benchmark::State& state) {
    bindCount = 0;
    boundTextures.clear();
    renderer.Clear();
    if (queries.query != 0) {
        queries.begin(kSamplesPassed, queries.query);
    }
    c.frame();
    GLuint samples = 0;
    if (queries.query != 0) {
        queries.end(kSamplesPassed);
        queries.result(queries.query, 0x8866 /* GL_QUERY_RESULT */, &samples);
    }
    state.counters["overdraw"] = static_cast<double>(samples) / (kWidth * kHeight);
    state.counters["binds_per_texture"] =
        boundTextures.empty() ? 0.0
                              : static_cast<double>(bindCount) / static_cast<double>(boundTextures.size());
    state.counters["textures"] = static_cast<double>(boundTextures.size());
    state.counters["binds"] = static_cast<double>(bindCount);
    state.counters["triangles"] = renderer.polygonCount;
    state.counters["meshes_in_buffers"] = LitMeshBufferCount();
    state.counters["lit_triangles_sent"] = LitTrianglesSent();
    state.counters["particles"] = liveGame.particles.drawCount;
}

void BM_Frame(benchmark::State& state) {
    if (!OpenWindow()) {
        state.SkipWithError("no display for a GL window");
        return;
    }
    const FrameCase& c = frameCases[state.range(0)];
    state.SetLabel(c.name);
    passOptions.frontToBack = c.spared;
    passOptions.clipUnderHud = c.spared;
    c.setUp();
    // A first frame loads what the scene binds for the first time; the count is of the next.
    renderer.Clear();
    c.frame();
    CountOneFrame(c, state);
    double seconds = 0.0;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        renderer.Clear();
        c.frame();
        glFinish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["budget_share"] = seconds / frames / kBudgetSeconds;
    // The CPU time of every thread (the rasteriser's among them) per frame: what a frame costs
    // whatever else the machine runs at the same time.
    state.counters["cpu_ms"] = (ProcessCpuSeconds() - cpuStart) / frames * 1000.0;
    passOptions = PassOptions();
}
BENCHMARK(BM_Frame)->DenseRange(0, kFrameCases - 1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
