// SPDX-License-Identifier: GPL-3.0-or-later
// The board's storage: runs as they were submitted (the demo text as it came), their place in
// the verification queue, and the verdicts. Two backends behind this one interface: an
// embedded SQLite file in the board's data folder (the default, nothing to set up) and
// PostgreSQL (--database postgresql://...), where any number of workers on any number of
// machines share the queue through SELECT ... FOR UPDATE SKIP LOCKED. The schema is made by
// numbered migrations (server/Migrations.h), the same steps in each backend's dialect. Every
// statement takes its values as parameters; no SQL is built from a request.
//
// The queue: a worker takes the oldest queued run whose lease is free or has run out, under a
// lease token of its own; its verdict is recorded only while it still holds that lease and the
// run is still queued, so a worker that died (or stalled past its lease) leaves the run to the
// next one, and a run is never verified twice into the board.
//
// Failures are return values with a line saying why (`error`); no exception leaves the store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SqliteStore;
struct PostgresStore;
struct SqlValue;
struct SqlResult;

// A run's place in its life, as stored and as the API names it.
constexpr const char* kRunQueued = "queued";
constexpr const char* kRunVerified = "verified";
constexpr const char* kRunRefused = "refused";

struct StoredRun {
    int64_t id = 0;
    std::string player;
    std::string state;        // queued, verified, refused
    std::string levelHash;    // the level it was verified on; empty until then
    uint32_t ticks = 0;       // the finish tick the board's simulation measured
    std::string splits;       // JSON array of {"split", "tick"}
    std::string reason;       // why it was refused
    int64_t submittedAt = 0;  // Unix time in milliseconds
    int64_t verifiedAt = 0;   // when the verdict was recorded; 0 while queued
};

// A run taken from the queue by a worker.
struct QueuedRun {
    int64_t id = 0;
    std::string demo;
    int attempts = 0;  // how many leases it has been given, this one included
};

// The verdict a worker records.
struct RunVerdict {
    bool verified = false;
    std::string levelHash;
    uint32_t ticks = 0;
    std::string splits;
    std::string reason;
    std::string worker;  // who verified it, for the operator
};

// One line of a level's board: a player's best verified run.
struct BoardEntry {
    int64_t id = 0;
    std::string player;
    uint32_t ticks = 0;
    int64_t verifiedAt = 0;
};

// What a lookup found.
enum StoreFound : int {
    STORE_ERROR = -1,
    STORE_NONE = 0,
    STORE_FOUND = 1,
};

struct Store {
    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // SQLite in dataFolder/board.sqlite when databaseUrl is empty, PostgreSQL otherwise; the
    // schema brought up to date either way.
    bool Open(const std::string& dataFolder, const std::string& databaseUrl);
    void Close();
    bool IsPostgres() const;

    // A new queued run; its id in *id.
    bool AddRun(const std::string& player, const std::string& demo, int64_t now, int64_t* id);
    StoreFound FindRun(int64_t id, StoredRun* run);
    StoreFound FindDemo(int64_t id, std::string* demo);
    // The oldest queued run with no live lease, now leased to `token` until now + leaseMs.
    StoreFound TakeRun(const std::string& token, int64_t now, int64_t leaseMs, QueuedRun* run);
    // Records the verdict while `token` still holds the run's lease: STORE_FOUND when
    // recorded, STORE_NONE when the lease was lost (another worker has the run).
    StoreFound FinishRun(int64_t id, const std::string& token, const RunVerdict& verdict, int64_t now);
    // The best verified run of each player on the level, fastest first (ties: the earlier
    // verification), at most n.
    bool Top(const std::string& levelHash, int n, std::vector<BoardEntry>* entries);
    // A number that changes whenever a verdict is recorded, by any process: pages cached
    // under one number are never shown after it changes.
    bool BoardVersion(int64_t* version);
    // Runs in each state, for the operator and the tests.
    bool CountRuns(const std::string& state, int64_t* count);

    std::string error;  // the last failure, one line

private:
    // One statement on whichever backend is open; false with `error` set.
    bool Exec(const char* sql, const std::vector<SqlValue>& params, SqlResult* result);

    std::unique_ptr<SqliteStore> sqlite;
    std::unique_ptr<PostgresStore> postgres;
};

// The time in milliseconds since the Unix epoch.
int64_t NowMs();
