// SPDX-License-Identifier: GPL-3.0-or-later
// What the store asks of a database: one parameterised statement at a time ($1, $2, ...),
// rows back as text, and a migration script run in one transaction with its number recorded.
// SQLite (server/SqliteStore.cpp) and PostgreSQL (server/PostgresStore.cpp) each give these;
// the store's SQL is written once over them (server/Store.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A statement's parameter: a number, a text or NULL.
struct SqlValue {
    enum Kind : uint8_t { NUMBER, TEXT, NONE };
    Kind kind = NONE;
    int64_t number = 0;
    std::string text;
};

inline SqlValue SqlNumber(int64_t n) {
    SqlValue v;
    v.kind = SqlValue::NUMBER;
    v.number = n;
    return v;
}
inline SqlValue SqlText(const std::string& t) {
    SqlValue v;
    v.kind = SqlValue::TEXT;
    v.text = t;
    return v;
}
inline SqlValue SqlNull() {
    return SqlValue{};
}

struct SqlRow {
    std::vector<std::string> values;  // as text
    std::vector<uint8_t> nulls;       // 1 where the value is NULL
};

struct SqlResult {
    std::vector<SqlRow> rows;
    int64_t affected = 0;  // rows changed by an INSERT, UPDATE or DELETE
};

struct SqliteStore {
    SqliteStore();
    ~SqliteStore();
    bool Open(const std::string& path, std::string* error);
    bool Exec(const std::string& sql, const std::vector<SqlValue>& params, SqlResult* result, std::string* error);
    // The versions already applied.
    bool AppliedMigrations(std::vector<int>* versions, std::string* error);
    bool Migrate(int version, const char* script, std::string* error);

    struct Impl;
    std::unique_ptr<Impl> impl;
};

struct PostgresStore {
    PostgresStore();
    ~PostgresStore();
    bool Open(const std::string& url, std::string* error);
    bool Exec(const std::string& sql, const std::vector<SqlValue>& params, SqlResult* result, std::string* error);
    bool AppliedMigrations(std::vector<int>* versions, std::string* error);
    bool Migrate(int version, const char* script, std::string* error);

    struct Impl;
    std::unique_ptr<Impl> impl;
};
