// SPDX-License-Identifier: GPL-3.0-or-later
// What time attack costs on shipped level 10, played with its proof's keys from the level's
// start to the finish (every figure is per play tick, over the whole run):
//   BM_Level10PlayTick          the bare play tick (the baseline);
//   BM_Level10RunNoGhost        the same through time attack (the run recorded, the timer and
//                               splits), no ghost;
//   BM_Level10RunWithGhost      time attack racing the proof's ghost (its track looked up);
//   BM_RetryWithGhost           the restart key's work (the start restored, the ghost set);
//   BM_GhostTrack               the race's one-off work at its start: the ghost's run
//                               simulated once into its track (per race, not per tick).
// The ghost's run is simulated once when the race is set up, so a tick only looks its frame
// up: the goal is at most 5% over BM_Level10RunNoGhost. What drawing the
// ghost costs against one more actor, per frame of an 800 x 600 window 300 ticks into the
// race (BM_Frame/0 without the ghost, /1 with it, /2 with a copy of the player instead), when a
// display is there.
//
// Each figure is read as a ratio to the baseline of the same run. Run pinned to two cores:
//   LP_NUM_THREADS=2 ../scripts/with-display taskset -c 0,1 bench/bench_TimeAttack
//       --benchmark_repetitions=9 --benchmark_report_aggregates_only=true   (one command line,
//       from the build folder)
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/TimeAttack.h"
#include "platform/Input.h"
#include "platform/Renderer.h"
#include "render/LightmapTextures.h"
#include "render/TextureCache.h"
#include "resources/PackageSystem.h"
#include "screens/GameScreens.h"
#include "screens/LiveGame.h"
#include "screens/TimeAttackPlay.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

PackageSystem* DataFiles() {
    static PackageSystem files;
    static bool ready = false;
    if (!ready) {
        std::snprintf(files.folder, sizeof files.folder, "data");
        ready = true;
    }
    return &files;
}

// The proof, read from the source tree beside the build folder or from the working folder.
const Demo& Proof() {
    static Demo demo;
    static bool loaded = false;
    if (!loaded) {
        DemoError error;
        for (const char* path : {"../content/levels/10.hdm", "content/levels/10.hdm"}) {
            if (LoadDemo(path, &demo, &error, 0)) {
                loaded = true;
                break;
            }
        }
    }
    return demo;
}

double Smallest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

void PerTick(benchmark::State& state, uint64_t ticks) {
    state.counters["per_tick"] = benchmark::Counter(static_cast<double>(ticks),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Level10PlayTick(benchmark::State& state) {
    const Demo& proof = Proof();
    if (proof.end == 0) {
        state.SkipWithError("no proof of level 10 (run from the build folder)");
        return;
    }
    Simulation sim(DataFiles());
    DemoSession session;
    session.quiet = 1;
    StartDemoPlayback(session, sim.state, proof, "10");
    const GameState start = sim.state;
    uint64_t ticks = 0;
    uint64_t live = 0;
    for (auto _ : state) {
        GameState g = start;
        g.random = proof.random;
        for (uint32_t t = 1; t <= proof.end && g.levelComplete == 0; ++t) {
            PlayTick(g, PlayedInput(proof.InputAt(t)));
            g.events.Clear();
            ++ticks;
            live += g.particles.drawCount;
        }
        benchmark::DoNotOptimize(g.score);
    }
    PerTick(state, ticks);
    state.counters["particles"] = ticks != 0 ? static_cast<double>(live) / static_cast<double>(ticks) : 0.0;
}
BENCHMARK(BM_Level10PlayTick)->ComputeStatistics("min", Smallest)->Unit(benchmark::kMillisecond);

void TimeAttackRun(benchmark::State& state, bool ghost) {
    const Demo& proof = Proof();
    if (proof.end == 0) {
        state.SkipWithError("no proof of level 10 (run from the build folder)");
        return;
    }
    Simulation sim(DataFiles());
    TimeAttack attack;
    attack.quiet = 1;
    // An assisted run keeps no record: the finish's one-off work (the count-down played on to
    // complete the record's demo) stays out of the per-tick figure.
    attack.assisted = 1;
    StartTimeAttack(attack, sim.state, 10, ghost ? &proof : nullptr, ghost ? "proof" : nullptr);
    uint64_t ticks = 0;
    uint64_t live = 0;
    for (auto _ : state) {
        RetryTimeAttack(attack, sim.state);
        sim.state.random = proof.random;
        for (uint32_t t = 1; t <= proof.end && attack.phase == ATTACK_RACING; ++t) {
            TickInput input = PlayedInput(proof.InputAt(t));
            TimeAttackBeforeTick(attack, sim.state, &input);
            PlayTick(sim.state, input);
            TimeAttackAfterTick(attack, sim.state);
            sim.state.events.Clear();
            ++ticks;
            live += sim.state.particles.drawCount;
        }
        benchmark::DoNotOptimize(attack.timer.finishTick);
    }
    PerTick(state, ticks);
    state.counters["particles"] = ticks != 0 ? static_cast<double>(live) / static_cast<double>(ticks) : 0.0;
}

void BM_Level10RunNoGhost(benchmark::State& state) {
    TimeAttackRun(state, false);
}
BENCHMARK(BM_Level10RunNoGhost)->ComputeStatistics("min", Smallest)->Unit(benchmark::kMillisecond);

void BM_Level10RunWithGhost(benchmark::State& state) {
    TimeAttackRun(state, true);
}
BENCHMARK(BM_Level10RunWithGhost)->ComputeStatistics("min", Smallest)->Unit(benchmark::kMillisecond);

// The restart key's work: the live state back at the level's start and the ghost set again.
void BM_RetryWithGhost(benchmark::State& state) {
    const Demo& proof = Proof();
    if (proof.end == 0) {
        state.SkipWithError("no proof of level 10 (run from the build folder)");
        return;
    }
    Simulation sim(DataFiles());
    TimeAttack attack;
    attack.quiet = 1;
    StartTimeAttack(attack, sim.state, 10, &proof, "proof");
    for (auto _ : state) {
        RetryTimeAttack(attack, sim.state);
        sim.state.events.Clear();
    }
}
BENCHMARK(BM_RetryWithGhost)->ComputeStatistics("min", Smallest)->Unit(benchmark::kMicrosecond);

// The ghost's track made from the level's start: one whole simulation of the raced run.
void BM_GhostTrack(benchmark::State& state) {
    const Demo& proof = Proof();
    if (proof.end == 0) {
        state.SkipWithError("no proof of level 10 (run from the build folder)");
        return;
    }
    Simulation sim(DataFiles());
    TimeAttack attack;
    attack.quiet = 1;
    StartTimeAttack(attack, sim.state, 10, nullptr, nullptr);
    GhostTrack track;
    for (auto _ : state) {
        BuildGhostTrack(attack.start, proof, "proof", &track);
        benchmark::DoNotOptimize(track.finishTick);
    }
    state.counters["frames"] = static_cast<double>(track.frames.size());
    state.counters["bytes"] = static_cast<double>(track.frames.size() * sizeof(GhostFrame));
}
BENCHMARK(BM_GhostTrack)->ComputeStatistics("min", Smallest)->Unit(benchmark::kMillisecond);

// ---- frames --------------------------------------------------------------------------------

// The window and the live game 300 ticks into a race of level 10 against its proof's ghost,
// the player playing the proof too (so both heroes are in view).
bool RaceInWindow() {
    static int ready = -1;
    if (ready >= 0) {
        return ready == 1;
    }
    ready = 0;
    const Demo& proof = Proof();
    std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "data");
    if (proof.end == 0 || !renderer.Create("Halvek2 time attack", 800, 600, 0)) {
        return false;
    }
    InstallSheetTextureUpload();
    textureCache.packages = &packageSystem;
    renderer.lightScale = 1.0f;
    LoadLiveGameAssets();
    timeAttack.quiet = 1;
    timeAttack.assisted = 1;
    if (!StartGhostRace(proof, "proof")) {
        return false;
    }
    liveGame.random = proof.random;
    for (uint32_t t = 1; t <= 300; ++t) {
        const DemoInput d = proof.InputAt(t);
        const int keys[] = {0x26, 0x28, 0x25, 0x27, 0x20, 0x50};
        for (int k = 0; k < 6; ++k) {
            inputState.keys[keys[k]] = (d.keys >> k) & 1;
        }
        TickGameScreen();
    }
    ready = GhostHero(timeAttack) != nullptr ? 1 : 0;
    return ready == 1;
}

enum FrameCase : int {
    FRAME_PLAIN = 0,       // the baseline: the race's frame without the ghost
    FRAME_GHOST = 1,       // with the ghost's hero
    FRAME_ONE_ACTOR = 2,   // without the ghost, one more actor (a copy of the player) instead
};

void BM_Frame(benchmark::State& state) {
    if (!RaceInWindow()) {
        state.SkipWithError("no window (run under scripts/with-display, from the build folder)");
        return;
    }
    const int which = static_cast<int>(state.range(0));
    timeAttack.ghost.present = which == FRAME_GHOST ? 1 : 0;
    int extra = -1;
    if (which == FRAME_ONE_ACTOR) {
        extra = liveGame.actors.Add();
        *liveGame.actors.slots[extra] = *liveGame.Player();
        liveGame.actors.slots[extra]->position.x += 30.0f;
    }
    for (auto _ : state) {
        renderer.polygonCount = 0;
        renderer.Clear();
        RenderGameScreen();
        glFinish();
    }
    state.counters["triangles"] = renderer.polygonCount;
    state.SetLabel(which == FRAME_PLAIN ? "plain" : which == FRAME_GHOST ? "ghost" : "one more actor");
    if (extra >= 0) {
        liveGame.actors.Remove(extra);
    }
    timeAttack.ghost.present = 1;
}
BENCHMARK(BM_Frame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)
    ->ComputeStatistics("min", Smallest);

}  // namespace
