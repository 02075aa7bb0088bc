// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded backend: one SQLite file, one connection shared by the process's threads under
// a mutex, in WAL mode so readers do not wait for a writer; a second process on the same file
// (a `--worker`) waits for the file's lock up to the busy timeout. Prepared statements are
// kept by their text.
#include "server/SqlBackend.h"

#include <sqlite3.h>

#include <map>
#include <mutex>

namespace {

constexpr int kBusyTimeoutMs = 10000;

const char* const kMigrationTable =
    "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)";

}  // namespace

struct SqliteStore::Impl {
    sqlite3* db = nullptr;
    std::mutex mutex;
    std::map<std::string, sqlite3_stmt*> statements;

    // Statements go first: sqlite3_close refuses and leaves the connection open while a prepared
    // statement remains. With a null db it does nothing.
    ~Impl() {
        for (auto& [sql, statement] : statements) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
    }

    // sqlite3_errmsg describes the connection's latest failure, so this must run before another
    // SQLite call replaces the text.
    std::string Fault(const std::string& what) const {
        return what + ": " + sqlite3_errmsg(db);
    }

    // One step of a statement taking the migration's number: SQLITE_ROW, SQLITE_DONE or an
    // error code.
    int StepWithVersion(const char* sql, int version) {
        sqlite3_stmt* statement = nullptr;
        int step = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (step == SQLITE_OK) {
            step = sqlite3_bind_int(statement, 1, version);
        }
        if (step == SQLITE_OK) {
            step = sqlite3_step(statement);
        }
        // Finalized on failure too (null is harmless), so this statement is not left open when the
        // script, COMMIT or ROLLBACK follows.
        sqlite3_finalize(statement);
        return step;
    }

    bool Script(const char* sql, std::string* error) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            *error = std::string("SQLite: ") + (message != nullptr ? message : "failed");
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    // The returned statement stays owned by the map; null means error is set. The caller must hold
    // the mutex, since a statement carries bindings and a position. Entries stay until the
    // destructor, so sql should be fixed text with the varying values in params.
    sqlite3_stmt* Prepared(const std::string& sql, std::string* error) {
        auto found = statements.find(sql);
        if (found != statements.end()) {
            // The reset also covers an Exec that returned at a failed bind. Clearing the bindings
            // makes a parameter the caller leaves out NULL instead of the last call's value.
            sqlite3_reset(found->second);
            sqlite3_clear_bindings(found->second);
            return found->second;
        }
        // The store writes $1, $2, ...; SQLite numbers its parameters ?1, ?2, ...
        std::string text = sql;
        // "$2" becomes "?2", which binds at index 2 wherever it stands. Each '$' is replaced, so
        // the SQL must not hold one inside a literal.
        for (char& c : text) {
            c = c == '$' ? '?' : c;
        }
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, text.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            *error = Fault("SQLite prepare");
            return nullptr;
        }
        statements[sql] = statement;
        return statement;
    }
};

// Defined here, where Impl is complete, because unique_ptr has to be able to delete it.
SqliteStore::SqliteStore() = default;
SqliteStore::~SqliteStore() = default;

bool SqliteStore::Open(const std::string& path, std::string* error) {
    impl = std::make_unique<Impl>();
    if (sqlite3_open_v2(path.c_str(), &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        *error = "cannot open the database " + path + ": " + (impl->db ? sqlite3_errmsg(impl->db) : "no memory");
        // A failed open can still leave a handle; the Impl destructor closes it.
        impl.reset();
        return false;
    }
    sqlite3_busy_timeout(impl->db, kBusyTimeoutMs);
    // WAL mode is remembered in the file; synchronous and foreign_keys belong to the connection
    // and are set at each open.
    return impl->Script("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;", error) &&
           impl->Script(kMigrationTable, error);
}

bool SqliteStore::Exec(const std::string& sql, const std::vector<SqlValue>& params, SqlResult* result,
                       std::string* error) {
    // Held until the rows are copied out: the statement, the error text and the change count all
    // belong to the shared connection.
    std::lock_guard<std::mutex> lock(impl->mutex);
    sqlite3_stmt* statement = impl->Prepared(sql, error);
    if (statement == nullptr) {
        return false;
    }
    for (size_t i = 0; i < params.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const SqlValue& value = params[i];
        int bound = SQLITE_OK;
        if (value.kind == SqlValue::NUMBER) {
            bound = sqlite3_bind_int64(statement, index, value.number);
        } else if (value.kind == SqlValue::TEXT) {
            // SQLITE_TRANSIENT makes SQLite copy the text, so the cached statement does not point
            // into params after the call.
            bound = sqlite3_bind_text(statement, index, value.text.data(), static_cast<int>(value.text.size()),
                                      SQLITE_TRANSIENT);
        } else {
            bound = sqlite3_bind_null(statement, index);
        }
        if (bound != SQLITE_OK) {
            *error = impl->Fault("SQLite bind");
            return false;
        }
    }
    result->rows.clear();
    const int columns = sqlite3_column_count(statement);
    // Stepped to SQLITE_DONE even when one row is expected, so that an UPDATE with RETURNING
    // completes and commits.
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) {
            break;
        }
        if (step != SQLITE_ROW) {
            *error = impl->Fault("SQLite");
            sqlite3_reset(statement);
            return false;
        }
        SqlRow row;
        for (int c = 0; c < columns; ++c) {
            // Text before bytes: sqlite3_column_text may convert a number, and the count is then
            // that of the converted text. The pointer does not outlast the next step, hence the
            // copy.
            const unsigned char* text = sqlite3_column_text(statement, c);
            const int bytes = sqlite3_column_bytes(statement, c);
            row.nulls.push_back(text == nullptr ? 1 : 0);
            row.values.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "",
                                    text != nullptr ? static_cast<size_t>(bytes) : 0);
        }
        result->rows.push_back(std::move(row));
    }
    result->affected = sqlite3_changes(impl->db);
    sqlite3_reset(statement);
    return true;
}

bool SqliteStore::AppliedMigrations(std::vector<int>* versions, std::string* error) {
    SqlResult result;
    if (!Exec("SELECT version FROM schema_migrations ORDER BY version", {}, &result, error)) {
        return false;
    }
    versions->clear();
    for (const SqlRow& row : result.rows) {
        versions->push_back(std::stoi(row.values[0]));
    }
    return true;
}

bool SqliteStore::Migrate(int version, const char* script, std::string* error) {
    // The mutex is not recursive, so the steps below use Script and StepWithVersion; Exec would
    // lock it again.
    std::lock_guard<std::mutex> lock(impl->mutex);
    // BEGIN IMMEDIATE: a second process starting at the same time waits, then sees the step
    // applied and skips it.
    if (!impl->Script("BEGIN IMMEDIATE", error)) {
        return false;
    }
    // SQLITE_ROW means the version is recorded and the script is skipped. SQLITE_DONE means no
    // such row, and after the insert below it means success.
    int applied = impl->StepWithVersion("SELECT 1 FROM schema_migrations WHERE version = ?1", version);
    if (applied == SQLITE_DONE) {
        // The script runs inside this transaction, so it must hold no BEGIN or COMMIT of its own.
        applied = impl->Script(script, error)
                      ? impl->StepWithVersion("INSERT INTO schema_migrations (version, applied_at) VALUES "
                                              "(?1, CAST(strftime('%s','now') AS INTEGER) * 1000)",
                                              version)
                      : SQLITE_ERROR;
    }
    if (applied != SQLITE_ROW && applied != SQLITE_DONE) {
        // A failed script has already set its message. The caller must pass error in empty, or
        // older text would hide a failed lookup or insert.
        if (error->empty()) {
            *error = impl->Fault("SQLite migration " + std::to_string(version));
        }
        // The rollback reports into a spare string, keeping the error that caused it.
        std::string ignored;
        impl->Script("ROLLBACK", &ignored);
        return false;
    }
    return impl->Script("COMMIT", error);
}
