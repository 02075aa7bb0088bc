// SPDX-License-Identifier: GPL-3.0-or-later
// Verification workers: each takes the oldest queued run from the store under a lease of its
// own, plays it with the verifier and records the verdict while it still holds the lease.
// Threads of the board process (with SQLite) or `halvek2-board --worker` processes (with
// PostgreSQL, on any number of machines) share one queue this way. Each turn prints one line:
//
//   halvek2-board: worker host:1234/1 took run 17
//   halvek2-board: run 17 verified: 0:09.50 (475 ticks)
//   halvek2-board: run 18 refused: malformed: line 3: ...
#pragma once

#include "server/Store.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

struct WorkerOptions {
    int64_t leaseMs = 60000;     // a run taken and not finished within this goes back to the queue
    double timeLimit = 10.0;     // seconds of verification per run at most
    int64_t idleWaitMs = 250;    // how long an idle worker waits before looking at the queue again
};

// Wakes idle workers of this process at once when a run is submitted here.
struct WorkerWake {
    std::mutex mutex;
    std::condition_variable signal;
    uint64_t submitted = 0;

    void Notify();
    // Waits up to ms for a submission after `seen`.
    void Wait(uint64_t seen, int64_t ms);
};

// One turn: takes one run and records its verdict. STORE_FOUND when a run was taken (whether
// or not its verdict could still be recorded), STORE_NONE when the queue had none for it.
StoreFound VerifyNextRun(Store* store, const WorkerOptions& options, const std::string& worker);
// Turns until stop is set.
void RunWorker(Store* store, const WorkerOptions& options, const std::string& worker, const std::atomic<bool>* stop,
               WorkerWake* wake);

// "host:pid/n": names a worker in the log and in the runs it verified.
std::string WorkerName(int number);
