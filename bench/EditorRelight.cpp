// SPDX-License-Identifier: GPL-3.0-or-later
// The level editor's relight on level 10: for a table of one-item edits, the time from the edit
// to the unlit picture (the level compiled and read, what the editor shows at once) and to the
// lit one (compiled and baked in the background, then swapped in), as p50 and p95 over the
// table and its repetitions, each as a ratio against the full bake of the unedited level
// measured in the same run (goals, pinned to two cores: lit p95 under 500 ms, the full bake
// under 5 s):
//
//   taskset -c 0,1 bench/bench_EditorRelight
#include <benchmark/benchmark.h>

#include "editor/LevelBuild.h"
#include "editor/LevelDocument.h"
#include "world/Location.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

LevelDocument LevelTen() {
    std::ifstream in(std::string(HALVEK_SOURCE_DIR) + "/content/levels/10.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    LevelDocument doc;
    std::string error;
    doc.Load(text.str(), &error);
    return doc;
}

int Named(const LevelJson& list, const char* name) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].value("name", "") == name) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

struct Edit {
    const char* what;
    std::function<EditStep(LevelDocument&)> make;
};

const Edit kEdits[] = {
    {"move a ledge", [](LevelDocument& d) { d.selection = {{Named(d.Objects(), "oneway1")}, {}};
                                             return MoveSelection(d, {16, 0, 0}); }},
    {"resize the belt", [](LevelDocument& d) { d.selection = {{Named(d.Objects(), "belt")}, {}};
                                                return ResizeSelection(d, 5, 32); }},
    {"add a box", [](LevelDocument& d) { return AddBox(d, {0, 40, 0}, {64, 48, 64}); }},
    {"delete a ledge", [](LevelDocument& d) { d.selection = {{Named(d.Objects(), "oneway4")}, {}};
                                               return DeleteSelection(d); }},
    {"add a light", [](LevelDocument& d) { return AddLight(d, {0, 200, 0}, {1, 0.9f, 0.8f}, 400, true); }},
    {"move a light", [](LevelDocument& d) { d.selection = {{}, {Named(d.Entities(), "light_left")}};
                                             return MoveSelection(d, {0, 32, 0}); }},
    {"turn a ledge", [](LevelDocument& d) { d.selection = {{Named(d.Objects(), "oneway3")}, {}};
                                             return RotateSelection(d, 1); }},
};

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t at = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[at];
}

void EditorRelightLevel10(benchmark::State& state) {
    std::vector<double> unlit;
    std::vector<double> lit;
    std::vector<double> full;
    for (auto _ : state) {
        LevelDocument doc = LevelTen();
        std::string error;
        // The full bake at save, of the level as shipped: the baseline of this run.
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(BuildLevelFile(doc, true, &error));
        full.push_back(Milliseconds(Clock::now() - start));
        for (const Edit& edit : kEdits) {
            doc.Apply(edit.make(doc));
            const Clock::time_point t0 = Clock::now();
            const std::vector<uint8_t> quick = BuildLevelFile(doc, false, &error);
            Location shown;
            shown.Parse(quick.data(), static_cast<uint32_t>(quick.size()));
            unlit.push_back(Milliseconds(Clock::now() - t0));
            const Clock::time_point t1 = Clock::now();
            const std::vector<uint8_t> baked = BuildLevelFile(doc, true, &error);
            Location lightmapped;
            lightmapped.Parse(baked.data(), static_cast<uint32_t>(baked.size()));
            lit.push_back(Milliseconds(Clock::now() - t1));
            doc.Undo();
        }
    }
    const double fullMedian = Percentile(full, 0.5);
    state.counters["full_bake_ms_min"] = *std::min_element(full.begin(), full.end());
    state.counters["full_bake_ms_p50"] = fullMedian;
    state.counters["unlit_ms_p50"] = Percentile(unlit, 0.5);
    state.counters["unlit_ms_p95"] = Percentile(unlit, 0.95);
    state.counters["lit_ms_p50"] = Percentile(lit, 0.5);
    state.counters["lit_ms_p95"] = Percentile(lit, 0.95);
    state.counters["lit_p50_to_full"] = Percentile(lit, 0.5) / fullMedian;
    state.counters["unlit_p50_to_full"] = Percentile(unlit, 0.5) / fullMedian;
}
BENCHMARK(EditorRelightLevel10)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
