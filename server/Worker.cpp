// SPDX-License-Identifier: GPL-3.0-or-later
// The worker's turn: lease, verify, record; the splits stored as JSON.
#include "server/Worker.h"

#include "server/Verifier.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {

// A lease token nobody else can guess or repeat: 128 random bits.
std::string NewLeaseToken() {
    unsigned char bytes[16] = {};
    std::ifstream random("/dev/urandom", std::ios::binary);
    random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    // Worker threads of one process share a pid and may ask for tokens at the same moment; the
    // atomic counter gives each call a number of its own.
    static std::atomic<uint64_t> counter{0};
    std::string token;
    char hex[3];
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        token += hex;
    }
    // Should /dev/urandom be unreadable, the process and a counter still keep tokens apart.
    return token + "-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

std::string SplitsJson(const RunTiming& timing) {
    // Starting from an explicit array makes a run without splits store "[]"; a default json value
    // would dump as "null".
    nlohmann::json splits = nlohmann::json::array();
    for (size_t i = 0; i < timing.splits.size(); ++i) {
        splits.push_back({{"split", RunSplitName(timing, i)}, {"tick", timing.splits[i].tick}});
    }
    return splits.dump();
}

}  // namespace

void WorkerWake::Notify() {
    {
        // The count changes under the mutex, so a waiter cannot test it, miss this change and then
        // go to sleep.
        std::lock_guard<std::mutex> lock(mutex);
        ++submitted;
    }
    signal.notify_all();
}

// The count is compared before sleeping as well as after each wake-up: with seen 4 and submitted
// already 5 it returns at once. A timeout looks the same to the caller, which goes back to the
// queue either way.
void WorkerWake::Wait(uint64_t seen, int64_t ms) {
    std::unique_lock<std::mutex> lock(mutex);
    signal.wait_for(lock, std::chrono::milliseconds(ms), [&] { return submitted != seen; });
}

std::string WorkerName(int number) {
    char host[256] = {};
    // One byte less than the zeroed buffer is offered, so a host name cut short still ends in a
    // terminator.
    if (gethostname(host, sizeof host - 1) != 0) {
        std::snprintf(host, sizeof host, "localhost");
    }
    return std::string(host) + ":" + std::to_string(getpid()) + "/" + std::to_string(number);
}

StoreFound VerifyNextRun(Store* store, const WorkerOptions& options, const std::string& worker) {
    const std::string token = NewLeaseToken();
    QueuedRun run;
    const StoreFound taken = store->TakeRun(token, NowMs(), options.leaseMs, &run);
    if (taken != STORE_FOUND) {
        if (taken == STORE_ERROR) {
            std::printf("halvek2-board: worker %s cannot take a run: %s\n", worker.c_str(), store->error.c_str());
        }
        return taken;
    }
    std::printf("halvek2-board: worker %s took run %lld\n", worker.c_str(), static_cast<long long>(run.id));
    // No start rule is passed, so the default applies and the run must start as time attack does.
    // The time limit has to stay well below the lease, as 10 s against 60 s by default, for the
    // verdict to arrive in time.
    const Verdict verdict = VerifyRun(run.demo, options.timeLimit);
    RunVerdict record;
    record.verified = verdict.state == VERDICT_VERIFIED;
    record.levelHash = verdict.levelHash;
    record.ticks = verdict.timing.finishTick;
    record.splits = SplitsJson(verdict.timing);
    record.reason = verdict.reason;
    record.worker = worker;
    const StoreFound finished = store->FinishRun(run.id, token, record, NowMs());
    const long long id = static_cast<long long>(run.id);
    if (finished == STORE_ERROR) {
        std::printf("halvek2-board: run %lld: the verdict cannot be recorded: %s\n", id, store->error.c_str());
    } else if (finished == STORE_NONE) {
        std::printf("halvek2-board: run %lld: the lease ran out before the verdict; another worker has it\n", id);
    } else if (record.verified) {
        std::printf("halvek2-board: run %lld verified: %s (%u ticks)\n", id,
                    FormatRunTime(record.ticks).c_str(), record.ticks);
    } else {
        std::printf("halvek2-board: run %lld refused: %s\n", id, record.reason.c_str());
    }
    // A verdict that could not be recorded still counts as a turn, so RunWorker goes on to the
    // next run without waiting.
    return STORE_FOUND;
}

void RunWorker(Store* store, const WorkerOptions& options, const std::string& worker, const std::atomic<bool>* stop,
               WorkerWake* wake) {
    // The stop flag is looked at between turns only: a run already taken is verified and its
    // verdict offered to the store first.
    while (!stop->load()) {
        uint64_t seen = 0;
        if (wake != nullptr) {
            std::lock_guard<std::mutex> lock(wake->mutex);
            // The count is read before the queue. A run submitted after the queue proved empty
            // then makes the count differ from seen, and Wait returns at once instead of sleeping
            // through it.
            seen = wake->submitted;
        }
        const StoreFound turn = VerifyNextRun(store, options, worker);
        if (turn == STORE_FOUND) {
            continue;
        }
        if (wake != nullptr) {
            wake->Wait(seen, options.idleWaitMs);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(options.idleWaitMs));
        }
    }
}
