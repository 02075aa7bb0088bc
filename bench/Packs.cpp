// SPDX-License-Identifier: GPL-3.0-or-later
// Installing a level pack of the ten shipped levels 1 to 10 with their proofs: the whole
// install (the package read and checked, its files written aside, every proof played headless
// on the worker pool, the folder renamed into place) against reading the same file into memory
// in the same run. Counters: install_ms, read_ms and beyond_read_ms (the install's time less
// the read's; goal under 2000 ms on two cores), install_over_read (their ratio), workers (the
// pool's size) and peak_rise_mb (what the install added to the process's peak memory). Run from the build folder, pinned to two cores:
//
//   taskset -c 0,1 bench/bench_Packs --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include "base/BoundedRead.h"
#include "base/Console.h"
#include "base/WorkerCount.h"
#include "formats/PackageWriter.h"
#include "game/Pack.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kLevels = 10;

// The process's peak resident memory so far, in MB.
double PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

bool ReadInto(const std::string& path, std::vector<uint8_t>* bytes) {
    return ReadBoundedFile(path.c_str(), kMaxPackFileBytes, 0, bytes).Ok();
}

// The ten-level pack, written once into the bench's folder; its path, or "" when it cannot be.
std::string TenLevelPack(const fs::path& work) {
    std::string manifest = "{\"id\": \"ten\", \"version\": 1, \"title\": \"Ten\", \"author\": \"Bench\", "
                           "\"licence\": \"GPL-3.0-or-later\", \"description\": \"\", \"levels\": [";
    std::vector<PackageFileEntry> entries;
    for (int level = 1; level <= kLevels; ++level) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", level);
        manifest += std::string(level > 1 ? ", " : "") + "{\"id\": \"l" + number + "\", \"name\": \"Level " + number + "\"}";
        PackageFileEntry hlc{std::string("levels\\") + number + ".hlc", {}};
        PackageFileEntry hdm{std::string("levels\\") + number + ".hdm", {}};
        if (!ReadInto(std::string("data/levels/") + number + ".hlc", &hlc.bytes) ||
            !ReadInto(std::string(HALVEK_SOURCE_DIR) + "/content/levels/" + number + ".hdm", &hdm.bytes)) {
            return "";
        }
        entries.push_back(std::move(hlc));
        entries.push_back(std::move(hdm));
    }
    manifest += "]}";
    entries.insert(entries.begin(), PackageFileEntry{"pack.json", std::vector<uint8_t>(manifest.begin(), manifest.end())});
    const std::string path = (work / "ten.hpk").string();
    return WritePackage(path, entries) ? path : "";
}

void BM_InstallTenLevelPack(benchmark::State& state) {
    console.echo = 0;
    const fs::path work = fs::absolute("bench-packs");
    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(work);
    // The pack is made in a child process, so this one's peak memory is the install's alone.
    const pid_t child = fork();
    if (child == 0) {
        _exit(TenLevelPack(work).empty() ? 1 : 0);
    }
    int status = 1;
    waitpid(child, &status, 0);
    const std::string pack = (work / "ten.hpk").string();
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("run from the build folder (the data and the proofs are needed)");
        return;
    }
    PackPlaces places;
    places.dataFolder = fs::absolute("data").string();
    places.packsFolder = (work / "packs").string();
    double install = 0.0;
    double read = 0.0;
    const double peakBefore = PeakMb();
    for (auto _ : state) {
        fs::remove_all(places.packsFolder, error);
        auto start = std::chrono::steady_clock::now();
        {
            std::vector<uint8_t> bytes;
            ReadInto(pack, &bytes);
            benchmark::DoNotOptimize(bytes.data());
        }
        read = Ms(start);
        start = std::chrono::steady_clock::now();
        const PackInstallResult result = InstallPack(pack, places, false);
        install = Ms(start);
        if (result.status != PACK_INSTALLED) {
            state.SkipWithError(("the pack was refused: " + result.reason).c_str());
            break;
        }
    }
    state.counters["install_ms"] = install;
    state.counters["read_ms"] = read;
    state.counters["beyond_read_ms"] = install - read;
    state.counters["install_over_read"] = read > 0.0 ? install / read : 0.0;
    state.counters["workers"] = WorkerCount();
    // What the first install added to the process's peak (the pack file is about 42 MB); the
    // later ones stay under that peak.
    state.counters["peak_rise_mb"] = PeakMb() - peakBefore;
    fs::remove_all(work, error);
}
BENCHMARK(BM_InstallTenLevelPack)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
