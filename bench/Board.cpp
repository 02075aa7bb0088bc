// SPDX-License-Identifier: GPL-3.0-or-later
// The leaderboard server's speed, on loopback only, bounded in count. Both benchmarks run the
// board in this process (the same store, HTTP server and worker code as halvek2-board), on a
// SQLite database in a scratch folder, over the built data folder and the shipped proofs' keys
// played as time-attack runs (the runs players send).
//
//   BM_BoardVerifies     runs verified per second by one worker (one core), submitted over
//                        HTTP and queued in the store, against the headless replay's own
//                        speed (the verifier on the same demos with nothing round it); the
//                        ratio is what the server keeps of it (goal >= 0.8)
//   BM_BoardTop          GET /levels/<hash>/top?n=10 per second with 100,000 verified runs
//                        stored, against GET /style.css (a response with no store behind it);
//                        also the store's own top query per second, uncached
//
// Run from the build folder (it reads data/ and the proofs beside the sources), pinned to two
// cores, with repetitions for the median and the minimum:
//   taskset -c 0,1 bench/bench_Board --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true   (one command line)
#include "game/Demo.h"
#include "game/TimeAttack.h"
#include "resources/PackageSystem.h"
#include "server/Board.h"
#include "server/Store.h"
#include "server/Verifier.h"
#include "server/Worker.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRunsPerRound = 40;
constexpr int kRequestsPerRound = 2000;
constexpr int kStoredRuns = 100000;
constexpr int kPlayers = 5000;

double Smallest(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One board in this process: store, HTTP on a free loopback port, one worker thread.
struct BenchBoard {
    std::string folder;
    Store store;
    Board board;
    WorkerWake wake;
    WorkerOptions workerOptions;
    std::atomic<bool> stop{false};
    std::thread server;
    std::thread worker;
    std::vector<std::string> proofs;
    PackageSystem files;
    bool ready = false;

    explicit BenchBoard(bool withWorker) {
        char name[] = "/tmp/halvek2_bench_board_XXXXXX";
        folder = mkdtemp(name) != nullptr ? name : "";
        std::string error;
        if (folder.empty() || !VerifierStart("data", "", &error) || !store.Open(folder, "")) {
            std::fprintf(stderr, "bench_Board: %s%s (run it from the build folder)\n", error.c_str(),
                         store.error.c_str());
            return;
        }
        std::snprintf(files.folder, sizeof files.folder, "data");
        for (int n = 1; n <= 99; ++n) {
            char path[64];
            std::snprintf(path, sizeof path, "/content/levels/%02d.hdm", n);
            const std::string text = ReadText(HALVEK_SOURCE_DIR + std::string(path));
            if (text.empty()) {
                break;
            }
            // The proof's keys as a player's time-attack run: what the board is sent.
            Demo keys;
            DemoError demoError;
            Demo run;
            if (ParseDemo(text.data(), text.size(), &keys, &demoError) && PlayKeysAsTimeAttack(&files, keys, &run)) {
                proofs.push_back(FormatDemo(run));
            }
        }
        BoardOptions options;
        options.port = 0;
        options.requestsPerSecond = 0;
        options.submitsPerMinute = 0;
        if (proofs.empty() || !board.Bind(&store, &wake, options, &error)) {
            std::fprintf(stderr, "bench_Board: no proofs, or %s\n", error.c_str());
            return;
        }
        server = std::thread([this] { board.Serve(); });
        if (withWorker) {
            worker = std::thread([this] { RunWorker(&store, workerOptions, "bench", &stop, &wake); });
        }
        ready = true;
    }

    ~BenchBoard() {
        stop = true;
        wake.Notify();
        if (ready) {
            board.Stop();
            server.join();
        }
        if (worker.joinable()) {
            worker.join();
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

void BM_BoardVerifies(benchmark::State& state) {
    BenchBoard b(true);
    if (!b.ready) {
        state.SkipWithError("the board did not start");
        return;
    }
    httplib::Client client("127.0.0.1", b.board.port);
    int64_t submitted = 0;
    for (auto _ : state) {
        // The baseline: the same demos verified with nothing round them.
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRunsPerRound; ++i) {
            benchmark::DoNotOptimize(VerifyRun(b.proofs[i % b.proofs.size()]));
        }
        const double replay = kRunsPerRound / Since(start);
        // Through the board: submitted over HTTP, queued, taken and recorded by the worker.
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRunsPerRound; ++i) {
            client.Post("/runs?player=bench", b.proofs[i % b.proofs.size()], "text/plain");
        }
        submitted += kRunsPerRound;
        int64_t verified = 0;
        while (b.store.CountRuns(kRunVerified, &verified) && verified < submitted) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double board = kRunsPerRound / Since(start);
        state.counters["replay_runs_per_s"] = replay;
        state.counters["board_runs_per_s_per_core"] = board;
        state.counters["ratio"] = board / replay;
    }
}
BENCHMARK(BM_BoardVerifies)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Smallest);

// 100,000 verified runs over the levels, written straight into the board's database file in
// one transaction (the store's own statements would take one commit each).
bool FillBoard(const BenchBoard& b) {
    sqlite3* db = nullptr;
    if (sqlite3_open((b.folder + "/board.sqlite").c_str(), &db) != SQLITE_OK) {
        return false;
    }
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO runs (player, demo, submitted_at, state, level_hash, ticks, splits, verified_at)"
                       " VALUES (?1, 'demo', ?2, 'queued', ?3, ?4, '[]', ?2)",
                       -1, &insert, nullptr);
    const std::vector<BoardLevel>& levels = VerifierLevels();
    uint32_t random = 12345;
    for (int i = 0; i < kStoredRuns; ++i) {
        random = random * 1103515245u + 12345u;
        const std::string player = "player" + std::to_string(random % kPlayers);
        sqlite3_bind_text(insert, 1, player.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, 1700000000000 + i);
        sqlite3_bind_text(insert, 3, levels[i % levels.size()].hashText.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, 400 + static_cast<int>((random >> 8) % 2000));
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // Verdicts as the workers record them: the board's best-run table follows.
    sqlite3_exec(db, "UPDATE runs SET state = 'verified'", nullptr, nullptr, nullptr);
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

void BM_BoardTop(benchmark::State& state) {
    BenchBoard b(false);
    if (!b.ready || !FillBoard(b)) {
        state.SkipWithError("the board did not start or could not be filled");
        return;
    }
    httplib::Client client("127.0.0.1", b.board.port);
    client.set_keep_alive(true);
    const std::string top = "/levels/" + VerifierLevels()[0].hashText + "/top?n=10";
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRequestsPerRound; ++i) {
            benchmark::DoNotOptimize(client.Get("/style.css"));
        }
        const double plain = kRequestsPerRound / Since(start);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRequestsPerRound; ++i) {
            const auto res = client.Get(top.c_str());
            if (!res || res->status != 200) {
                state.SkipWithError("top failed");
                return;
            }
        }
        const double served = kRequestsPerRound / Since(start);
        start = std::chrono::steady_clock::now();
        std::vector<BoardEntry> entries;
        constexpr int kQueries = 50;
        for (int i = 0; i < kQueries; ++i) {
            b.store.Top(VerifierLevels()[i % VerifierLevels().size()].hashText, 10, &entries);
        }
        state.counters["static_per_s"] = plain;
        state.counters["top_per_s"] = served;
        state.counters["ratio"] = served / plain;
        state.counters["uncached_top_queries_per_s"] = kQueries / Since(start);
    }
}
BENCHMARK(BM_BoardTop)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", Smallest);

}  // namespace
