// SPDX-License-Identifier: GPL-3.0-or-later
// The store's operations, each one parameterised statement written once for both backends.
// Where the dialects part (the queue's row lock), the statement says which is which.
//
// Sections: dispatch to the backend - opening and migrations - runs - the queue - the board.
#include "server/Store.h"

#include "server/Migrations.h"
#include "server/SqlBackend.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

// RETURNING hands the new id back as a row, so both backends deliver it the same way. The state is
// left out here and comes from the table's definition.
const char* const kAddRun = "INSERT INTO runs (player, demo, submitted_at) VALUES ($1, $2, $3) RETURNING id";
// FindRun reads these columns by position; a change to their order has to be made there too.
const char* const kFindRun =
    "SELECT id, player, state, level_hash, ticks, splits, reason, submitted_at, verified_at FROM runs WHERE id = $1";
const char* const kFindDemo = "SELECT demo FROM runs WHERE id = $1";
// The oldest queued run whose lease is free or has run out. PostgreSQL locks the row it picks
// and skips rows other workers hold, so workers never wait on one another; SQLite's writes are
// one at a time anyway.
const char* const kTakeRunPostgres =
    "UPDATE runs SET lease_token = $1, lease_until = $2, attempts = attempts + 1 WHERE id = ("
    " SELECT id FROM runs WHERE state = 'queued' AND (lease_until IS NULL OR lease_until < $3)"
    " ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING id, demo, attempts";
// The same parameters and returned columns as the PostgreSQL form, so TakeRun can use either.
const char* const kTakeRunSqlite =
    "UPDATE runs SET lease_token = $1, lease_until = $2, attempts = attempts + 1 WHERE id = ("
    " SELECT id FROM runs WHERE state = 'queued' AND (lease_until IS NULL OR lease_until < $3)"
    " ORDER BY id LIMIT 1) RETURNING id, demo, attempts";
// Only the holder of the run's lease records its verdict, and only once.
const char* const kFinishRun =
    "UPDATE runs SET state = $1, level_hash = $2, ticks = $3, splits = $4, reason = $5, verified_at = $6,"
    " verified_by = $7, lease_token = NULL, lease_until = NULL"
    " WHERE id = $8 AND state = 'queued' AND lease_token = $9";
// Each player's best run (fewest ticks, then the earlier verification), fastest first, from
// the table the verdicts keep (server/Migrations.h).
const char* const kTop =
    "SELECT run_id, player, ticks, verified_at FROM bests WHERE level_hash = $1"
    " ORDER BY ticks, verified_at, run_id LIMIT $2";
const char* const kBoardVersion = "SELECT version FROM board_version WHERE one = 1";
const char* const kCountRuns = "SELECT COUNT(*) FROM runs WHERE state = $1";

// NULL, a missing column and text that is not a number all read as 0, so a caller cannot tell them
// from a stored 0.
int64_t Number(const SqlRow& row, size_t column) {
    if (column >= row.values.size() || row.nulls[column] != 0) {
        return 0;
    }
    return std::strtoll(row.values[column].c_str(), nullptr, 10);
}

// NULL reads as empty text, because both backends put an empty string in values beside the null
// mark.
std::string Text(const SqlRow& row, size_t column) {
    return column < row.values.size() ? row.values[column] : std::string();
}

}  // namespace

// Wall-clock time, so a lease or date stored by one process can be compared in another. It can
// jump when the system clock is set, unlike a steady clock.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Defined here because Store.h only declares the two backends, and unique_ptr needs their full
// types to delete them.
Store::Store() = default;
Store::~Store() = default;

// ---- dispatch to the backend ----

bool Store::Exec(const char* sql, const std::vector<SqlValue>& params, SqlResult* result) {
    // Cleared for each statement, so error describes the latest one and not an earlier failure.
    error.clear();
    // At most one backend is set, since Open closes the previous one before making another.
    if (postgres) {
        return postgres->Exec(sql, params, result, &error);
    }
    if (sqlite) {
        return sqlite->Exec(sql, params, result, &error);
    }
    error = "the database is not open";
    return false;
}

// ---- opening and migrations ----

namespace {

// A template because the two backends share method names but no base class.
template <typename Backend>
bool BringUpToDate(Backend* backend, bool isPostgres, std::string* error) {
    // This list may be out of date by the time it is used, if another process is migrating too;
    // Migrate looks again under its lock.
    std::vector<int> applied;
    if (!backend->AppliedMigrations(&applied, error)) {
        return false;
    }
    for (const Migration& m : kMigrations) {
        if (std::find(applied.begin(), applied.end(), m.version) != applied.end()) {
            continue;
        }
        // Steps run in the order of kMigrations and each commits by itself. If the third fails,
        // the first two stay applied and the next Open resumes at the third.
        if (!backend->Migrate(m.version, isPostgres ? m.postgres : m.sqlite, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool Store::Open(const std::string& dataFolder, const std::string& databaseUrl) {
    // Whatever was open is gone even if the new open fails; the store is then closed, and
    // statements fail until a later Open succeeds.
    Close();
    error.clear();
    if (!databaseUrl.empty()) {
        postgres = std::make_unique<PostgresStore>();
        if (!postgres->Open(databaseUrl, &error) || !BringUpToDate(postgres.get(), true, &error)) {
            // The message is in the store's own error, so it outlives the backend dropped here.
            postgres.reset();
            return false;
        }
        return true;
    }
    sqlite = std::make_unique<SqliteStore>();
    if (!sqlite->Open(dataFolder + "/board.sqlite", &error) || !BringUpToDate(sqlite.get(), false, &error)) {
        sqlite.reset();
        return false;
    }
    return true;
}

void Store::Close() {
    sqlite.reset();
    postgres.reset();
}

bool Store::IsPostgres() const {
    return postgres != nullptr;
}

// ---- runs ----

bool Store::AddRun(const std::string& player, const std::string& demo, int64_t now, int64_t* id) {
    SqlResult result;
    if (!Exec(kAddRun, {SqlText(player), SqlText(demo), SqlNumber(now)}, &result)) {
        return false;
    }
    // Guards the rows[0] below; a successful insert should return exactly one row.
    if (result.rows.empty()) {
        error = "the new run has no id";
        return false;
    }
    *id = Number(result.rows[0], 0);
    return true;
}

StoreFound Store::FindRun(int64_t id, StoredRun* run) {
    SqlResult result;
    if (!Exec(kFindRun, {SqlNumber(id)}, &result)) {
        return STORE_ERROR;
    }
    if (result.rows.empty()) {
        return STORE_NONE;
    }
    // For a run still queued the verdict columns are NULL, which turns into an empty levelHash,
    // splits and reason, and 0 for ticks and verifiedAt.
    const SqlRow& row = result.rows[0];
    run->id = Number(row, 0);
    run->player = Text(row, 1);
    run->state = Text(row, 2);
    run->levelHash = Text(row, 3);
    run->ticks = static_cast<uint32_t>(Number(row, 4));
    run->splits = Text(row, 5);
    run->reason = Text(row, 6);
    run->submittedAt = Number(row, 7);
    run->verifiedAt = Number(row, 8);
    return STORE_FOUND;
}

StoreFound Store::FindDemo(int64_t id, std::string* demo) {
    SqlResult result;
    if (!Exec(kFindDemo, {SqlNumber(id)}, &result)) {
        return STORE_ERROR;
    }
    if (result.rows.empty()) {
        return STORE_NONE;
    }
    *demo = Text(result.rows[0], 0);
    return STORE_FOUND;
}

bool Store::CountRuns(const std::string& state, int64_t* count) {
    SqlResult result;
    // COUNT gives a row even when nothing matches, so a state without runs yields 0 and true.
    if (!Exec(kCountRuns, {SqlText(state)}, &result) || result.rows.empty()) {
        return false;
    }
    *count = Number(result.rows[0], 0);
    return true;
}

// ---- the queue ----

StoreFound Store::TakeRun(const std::string& token, int64_t now, int64_t leaseMs, QueuedRun* run) {
    SqlResult result;
    const char* sql = postgres ? kTakeRunPostgres : kTakeRunSqlite;
    // Choosing and leasing are one statement, so two workers cannot take the same run between a
    // read and a write. With now 1000000 and leaseMs 60000 the lease ends at 1060000; the test is
    // strictly less, so the run can be taken again from 1060001.
    if (!Exec(sql, {SqlText(token), SqlNumber(now + leaseMs), SqlNumber(now)}, &result)) {
        return STORE_ERROR;
    }
    if (result.rows.empty()) {
        return STORE_NONE;
    }
    run->id = Number(result.rows[0], 0);
    run->demo = Text(result.rows[0], 1);
    // RETURNING gives the row after the update, so the count already includes this lease.
    run->attempts = static_cast<int>(Number(result.rows[0], 2));
    return STORE_FOUND;
}

StoreFound Store::FinishRun(int64_t id, const std::string& token, const RunVerdict& verdict, int64_t now) {
    SqlResult result;
    // The order matches $1 to $9 in kFinishRun. A verified run stores hash, ticks and splits with
    // no reason; a refused one stores only the reason and leaves the other three NULL.
    const std::vector<SqlValue> params = {
        SqlText(verdict.verified ? kRunVerified : kRunRefused),
        verdict.verified ? SqlText(verdict.levelHash) : SqlNull(),
        verdict.verified ? SqlNumber(verdict.ticks) : SqlNull(),
        verdict.verified ? SqlText(verdict.splits) : SqlNull(),
        verdict.verified ? SqlNull() : SqlText(verdict.reason),
        SqlNumber(now),
        SqlText(verdict.worker),
        SqlNumber(id),
        SqlText(token),
    };
    if (!Exec(kFinishRun, params, &result)) {
        return STORE_ERROR;
    }
    // No row changes when the id is unknown, the verdict is already recorded or the token was
    // replaced. The statement compares the token and not lease_until, so a late verdict still
    // counts if nobody has taken the run since. Tokens must therefore differ between workers.
    return result.affected == 1 ? STORE_FOUND : STORE_NONE;
}

// ---- the board ----

bool Store::Top(const std::string& levelHash, int n, std::vector<BoardEntry>* entries) {
    SqlResult result;
    // n must not be negative: SQLite reads a negative LIMIT as no limit, while PostgreSQL refuses
    // it.
    if (!Exec(kTop, {SqlText(levelHash), SqlNumber(n)}, &result)) {
        return false;
    }
    // Cleared only after the query succeeded, so a failure leaves the caller's entries as they
    // were.
    entries->clear();
    for (const SqlRow& row : result.rows) {
        BoardEntry entry;
        entry.id = Number(row, 0);
        entry.player = Text(row, 1);
        entry.ticks = static_cast<uint32_t>(Number(row, 2));
        entry.verifiedAt = Number(row, 3);
        entries->push_back(std::move(entry));
    }
    return true;
}

bool Store::BoardVersion(int64_t* version) {
    SqlResult result;
    // The version sits in a single row, picked by one = 1; without that row the call fails and
    // leaves *version untouched.
    if (!Exec(kBoardVersion, {}, &result) || result.rows.empty()) {
        return false;
    }
    *version = Number(result.rows[0], 0);
    return true;
}
