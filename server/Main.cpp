// SPDX-License-Identifier: GPL-3.0-or-later
// halvek2-board: the leaderboard server. It verifies every submitted run by playing it again
// through the game's own rules, so the time on the board is the one its own simulation
// measured.
//
//   halvek2-board --levels GAMEDATA --data DIR [--listen 127.0.0.1:8642]
//   halvek2-board --levels GAMEDATA --database postgresql://host/db [--worker]
//
// Exit status: 0 after SIGINT or SIGTERM, 1 when it cannot start (the reason on one line),
// 2 for a wrong command line.
#include "server/Board.h"
#include "server/Store.h"
#include "server/Verifier.h"
#include "server/Worker.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kExitStopped = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The defaults named here are plain text, not taken from the code: a default changed in Options,
// such as workers = 1, has to be changed here as well.
const char* const kUsage =
    "usage: halvek2-board --levels GAMEDATA (--data DIR | --database postgresql://...) [options]\n"
    "  --levels DIR          the game's data folder (or a folder holding its package): the levels\n"
    "  --proofs DIR          the levels' proofs NN.hdm, whose times the pages show\n"
    "  --data DIR            where the SQLite database board.sqlite is kept\n"
    "  --database URL        PostgreSQL instead (a password is best kept in PGPASSFILE)\n"
    "  --listen HOST:PORT    the address served (default 127.0.0.1:8642; port 0: any free one)\n"
    "  --worker              verify queued runs only, serving nothing\n"
    "  --workers N           verification threads (default 1)\n"
    "  --lease SECONDS       a taken run goes back to the queue after this (default 60)\n"
    "  --time-limit SECONDS  verification time per run at most (default 10)\n"
    "  --rate N              requests per second per address (default 50; 0: no limit)\n"
    "  --submit-rate N       runs submitted per minute per address (default 30; 0: no limit)\n"
    "  --threads N           requests served at once (default 8)\n";

// What the command line asks for. ParseOptions fills it over the defaults, so a field whose option
// is not given keeps the value it starts with. The worker threads hold a reference to the worker
// part, so the object has to live until they are joined.
struct Options {
    std::string levels;
    std::string proofs;
    std::string data;
    std::string database;
    bool workerOnly = false;
    int workers = 1;
    BoardOptions board;
    WorkerOptions worker;
};

// Reads the whole text as one number from low to high, both ends included; out is left alone on
// failure. A fraction passes, and callers that want an integer cut it with their cast, so "2.7"
// workers become 2.
bool Number(const char* text, double low, double high, double* out) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // No digits, as in an empty text, leaves end at the start, and "10s" leaves it on the "s";
    // both are refused. The range test is written as a negation so that NaN, for which both
    // comparisons are false, is refused too.
    if (end == text || *end != '\0' || !(value >= low && value <= high)) {
        return false;
    }
    *out = value;
    return true;
}

// "127.0.0.1:8642", "[::1]:8642", "0.0.0.0:80".
bool ParseListen(const std::string& text, BoardOptions* board) {
    // The last colon parts host from port, since an IPv6 host has colons of its own: "[::1]:8642"
    // splits at index 5 into "[::1]" and "8642". A text that starts with its only colon has no
    // host and is refused.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    std::string host = text.substr(0, colon);
    // The brackets belong to the notation, not to the host, so "[::1]" is kept as "::1"; main puts
    // them back when it prints the URL. "[]" becomes empty and is refused below.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    double port = 0;
    if (host.empty() || !Number(text.c_str() + colon + 1, 0, 65535, &port)) {
        return false;
    }
    // Written only once both halves have passed, so a refused text leaves the board's defaults
    // untouched.
    board->host = host;
    board->port = static_cast<int>(port);
    return true;
}

// False with the fault for anything but the options above.
bool ParseOptions(int argc, char** argv, Options* o, std::string* fault, bool* help) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Null when the option is the last word. It is taken before the index moves on, so it
        // still points at the right word after takes has stepped past it.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        double n = 0;
        // Every option with a value goes through here: on success it steps over the value, so the
        // loop does not read it as an option, and on failure it words the fault. The caller's
        // check has to test value for null before it looks inside, as the && chains do.
        const auto takes = [&](bool ok) {
            if (!ok) {
                *fault = value == nullptr ? arg + " needs a value" : "bad value for " + arg + ": " + value;
                return false;
            }
            ++i;
            return true;
        };
        if (arg == "--help") {
            *help = true;
            // Returns before the checks for required options, so --help works alone. A bad option
            // standing before it is still reported first.
            return true;
        } else if (arg == "--worker") {
            o->workerOnly = true;
        } else if (arg == "--levels") {
            if (!takes(value != nullptr)) return false;
            o->levels = value;
        } else if (arg == "--proofs") {
            if (!takes(value != nullptr)) return false;
            o->proofs = value;
        } else if (arg == "--data") {
            if (!takes(value != nullptr)) return false;
            o->data = value;
        } else if (arg == "--database") {
            if (!takes(value != nullptr && (std::strncmp(value, "postgresql://", 13) == 0 ||
                                            std::strncmp(value, "postgres://", 11) == 0))) return false;
            o->database = value;
        } else if (arg == "--listen") {
            if (!takes(value != nullptr && ParseListen(value, &o->board))) return false;
        } else if (arg == "--workers") {
            // 0 is accepted: a serving board then verifies nothing itself and leaves the queue to
            // other processes run with --worker.
            if (!takes(value != nullptr && Number(value, 0, 256, &n))) return false;
            o->workers = static_cast<int>(n);
        } else if (arg == "--lease") {
            if (!takes(value != nullptr && Number(value, 1, 86400, &n))) return false;
            // Seconds are turned into milliseconds before the cast, so fractions survive: 1.5
            // becomes 1500.
            o->worker.leaseMs = static_cast<int64_t>(n * 1000);
        } else if (arg == "--time-limit") {
            if (!takes(value != nullptr && Number(value, 0.1, 3600, &n))) return false;
            o->worker.timeLimit = n;
        } else if (arg == "--rate") {
            if (!takes(value != nullptr && Number(value, 0, 1e6, &n))) return false;
            o->board.requestsPerSecond = n;
            // The burst follows the rate at twice its size: 50 requests per second give a burst of
            // 100.
            o->board.requestBurst = 2 * n;
        } else if (arg == "--submit-rate") {
            if (!takes(value != nullptr && Number(value, 0, 1e6, &n))) return false;
            o->board.submitsPerMinute = n;
            // The burst follows the rate but is held between 1 and 10: 30 gives 10, 4 gives 4 and
            // 0.5 gives 1.
            o->board.submitBurst = n < 10 ? (n < 1 ? 1 : n) : 10;
        } else if (arg == "--threads") {
            if (!takes(value != nullptr && Number(value, 1, 1024, &n))) return false;
            o->board.threads = static_cast<int>(n);
        } else {
            *fault = "unknown option " + arg;
            return false;
        }
    }
    // An empty value, as in --levels "", passes the loop and is caught here as if the option had
    // not been given.
    if (o->levels.empty()) {
        *fault = "--levels is required";
        return false;
    }
    if (o->data.empty() && o->database.empty()) {
        *fault = "--data or --database is required";
        return false;
    }
    // Checked after the loop, so the order of the two options does not matter and a default is
    // held against a given value. With a limit of 10 s the lease needs 11000 ms: 11 passes, 10.5
    // does not. A shorter lease could hand a run to a second worker while the first is still
    // playing it.
    if (o->worker.leaseMs < static_cast<int64_t>(o->worker.timeLimit * 1000) + 1000) {
        *fault = "--lease must be at least a second longer than --time-limit";
        return false;
    }
    return true;
}

bool IsLoopback(const std::string& host) {
    return host == "127.0.0.1" || host == "::1" || host == "localhost" || host.rfind("127.", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Line buffering makes each message appear at once even when stdout is a pipe or a log file,
    // where it would otherwise wait for a full buffer.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    std::string fault;
    bool help = false;
    if (!ParseOptions(argc, argv, &options, &fault, &help)) {
        std::fprintf(stderr, "halvek2-board: %s\n%s", fault.c_str(), kUsage);
        return kExitUsage;
    }
    if (help) {
        std::printf("%s", kUsage);
        // Help that was asked for goes to stdout with status 0; the same text after a wrong
        // command line goes to stderr with status 2.
        return kExitStopped;
    }
    // The signals that end the board are taken by one thread, which stops the rest in order.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    // Blocked before this function starts a thread, because a new thread inherits the mask. A
    // thread that left one of these signals unblocked could take it, and the default action would
    // end the process with no orderly stop.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    // Writing to a connection the other side has closed then fails with an error instead of
    // killing the process.
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    // The levels are loaded before the store is opened and before any worker starts, so a bad
    // levels folder ends the program with nothing to undo.
    if (!VerifierStart(options.levels, options.proofs, &error)) {
        std::fprintf(stderr, "halvek2-board: %s\n", error.c_str());
        return kExitFailed;
    }
    std::printf("halvek2-board: %zu levels from %s\n", VerifierLevels().size(), options.levels.c_str());
    Store store;
    if (!store.Open(options.data, options.database)) {
        std::fprintf(stderr, "halvek2-board: %s\n", store.error.c_str());
        return kExitFailed;
    }
    // Built in worker mode too but never bound there, which is why the signal thread checks
    // workerOnly before it stops the board.
    Board board;
    WorkerWake wake;
    if (!options.workerOnly) {
        // Bound before any thread exists: returning past a running std::thread would call
        // std::terminate, so every failure exit of main stands above the first worker.
        if (!board.Bind(&store, &wake, options.board, &error)) {
            std::fprintf(stderr, "halvek2-board: %s\n", error.c_str());
            return kExitFailed;
        }
        if (!IsLoopback(options.board.host)) {
            std::printf("halvek2-board: serving %s, beyond this machine\n", options.board.host.c_str());
        }
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    // A process that only verifies would have nothing to do with 0 workers, so it gets one.
    const int workerCount = options.workerOnly && options.workers == 0 ? 1 : options.workers;
    for (int i = 0; i < workerCount; ++i) {
        // std::thread copies its arguments, so the options go through std::cref and the store,
        // stop flag and wake as pointers. All of these are declared before the threads and outlive
        // them, since main joins every worker before it returns.
        workers.emplace_back(RunWorker, &store, std::cref(options.worker), WorkerName(i + 1), &stop, &wake);
    }
    std::thread signals([&] {
        int signal = 0;
        // Sleeps until one of the blocked signals arrives and takes it as an ordinary return, so
        // the code after it may print and lock, which a signal handler may not.
        sigwait(&ending, &signal);
        std::printf("halvek2-board: stopping (%s)\n", strsignal(signal));
        // Set before the notification, so that a worker woken by it already finds the flag raised.
        stop = true;
        wake.Notify();
        if (!options.workerOnly) {
            board.Stop();
        }
    });
    if (options.workerOnly) {
        std::printf("halvek2-board: %d workers on the %s queue\n", workerCount,
                    store.IsPostgres() ? "PostgreSQL" : "SQLite");
    } else {
        // An IPv6 host is put back in brackets. The port is the board's own, not the one in the
        // options, because --listen may ask for port 0 and get any free one.
        std::printf("halvek2-board: listening on http://%s%s%s:%d\n", options.board.host.find(':') != std::string::npos ? "[" : "",
                    options.board.host.c_str(), options.board.host.find(':') != std::string::npos ? "]" : "",
                    board.port);
        board.Serve();
    }
    // In worker mode this is where main waits for the ending signal. The workers are joined after
    // it, when stop is certain to be set.
    signals.join();
    for (std::thread& worker : workers) {
        worker.join();
    }
    return kExitStopped;
}
