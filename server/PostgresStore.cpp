// SPDX-License-Identifier: GPL-3.0-or-later
// The PostgreSQL backend over libpqxx: a small pool of connections (one per thread that needs
// one at a time, kept for the next), every statement in its own transaction with its values
// as parameters. A connection that broke is dropped and the next call makes a new one. The
// URL's password, if any, is never printed: libpq also reads it from PGPASSFILE, which keeps
// it off the command line.
#include "server/SqlBackend.h"

#include <pqxx/pqxx>

#include <memory>
#include <mutex>

namespace {

const char* const kMigrationTable =
    "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)";
// Held while migrating, so two processes starting together apply each step once.
constexpr int64_t kMigrationLock = 0x68616c76656b32;  // "halvek2"

// The URL with any password left out, for messages.
std::string Shown(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t at = url.find('@');
    if (scheme == std::string::npos || at == std::string::npos || at < scheme) {
        return url;
    }
    const size_t colon = url.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at) {
        return url;
    }
    return url.substr(0, colon) + ":***" + url.substr(at);
}

}  // namespace

struct PostgresStore::Impl {
    std::string url;
    std::mutex mutex;
    std::vector<std::unique_ptr<pqxx::connection>> idle;

    std::unique_ptr<pqxx::connection> Take() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!idle.empty()) {
                std::unique_ptr<pqxx::connection> c = std::move(idle.back());
                idle.pop_back();
                return c;
            }
        }
        return std::make_unique<pqxx::connection>(url);
    }

    void Give(std::unique_ptr<pqxx::connection> c) {
        if (c && c->is_open()) {
            std::lock_guard<std::mutex> lock(mutex);
            idle.push_back(std::move(c));
        }
    }
};

PostgresStore::PostgresStore() = default;
PostgresStore::~PostgresStore() = default;

bool PostgresStore::Open(const std::string& url, std::string* error) {
    impl = std::make_unique<Impl>();
    impl->url = url;
    try {
        std::unique_ptr<pqxx::connection> c = impl->Take();
        pqxx::work w(*c);
        w.exec(kMigrationTable);
        w.commit();
        impl->Give(std::move(c));
    } catch (const std::exception& e) {
        *error = "cannot open the database " + Shown(url) + ": " + e.what();
        return false;
    }
    return true;
}

bool PostgresStore::Exec(const std::string& sql, const std::vector<SqlValue>& params, SqlResult* result,
                         std::string* error) {
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i].kind == SqlValue::NUMBER) {
            texts[i] = std::to_string(params[i].number);
        } else if (params[i].kind == SqlValue::TEXT) {
            texts[i] = params[i].text;
        } else {
            continue;  // NULL
        }
        values[i] = texts[i].c_str();
    }
    std::unique_ptr<pqxx::connection> c;
    try {
        c = impl->Take();
        pqxx::work w(*c);
        const pqxx::result r = w.exec_params(sql, pqxx::prepare::make_dynamic_params(values));
        w.commit();
        result->rows.clear();
        for (const pqxx::row& row : r) {
            SqlRow out;
            for (const pqxx::field& field : row) {
                out.nulls.push_back(field.is_null() ? 1 : 0);
                out.values.emplace_back(field.is_null() ? "" : field.c_str());
            }
            result->rows.push_back(std::move(out));
        }
        result->affected = static_cast<int64_t>(r.affected_rows());
    } catch (const std::exception& e) {
        *error = std::string("PostgreSQL: ") + e.what();
        // A failed statement may leave the connection broken; a fresh one is made next time.
        return false;
    }
    impl->Give(std::move(c));
    return true;
}

bool PostgresStore::AppliedMigrations(std::vector<int>* versions, std::string* error) {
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

bool PostgresStore::Migrate(int version, const char* script, std::string* error) {
    try {
        std::unique_ptr<pqxx::connection> c = impl->Take();
        pqxx::work w(*c);
        w.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
        const pqxx::result applied = w.exec_params("SELECT 1 FROM schema_migrations WHERE version = $1", version);
        if (applied.empty()) {
            w.exec(script);
            w.exec_params("INSERT INTO schema_migrations (version, applied_at) VALUES "
                          "($1, (EXTRACT(EPOCH FROM now()) * 1000)::BIGINT)",
                          version);
        }
        w.commit();
        impl->Give(std::move(c));
    } catch (const std::exception& e) {
        *error = "PostgreSQL migration " + std::to_string(version) + ": " + e.what();
        return false;
    }
    return true;
}
