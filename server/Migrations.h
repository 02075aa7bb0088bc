// SPDX-License-Identifier: GPL-3.0-or-later
// The schema of the board's database, as numbered migrations: each is applied once, in order,
// in its own transaction, and its number recorded in schema_migrations. Steps are only ever
// added at the end; a change to the schema is a new step. Each step is written once per
// backend where their dialects differ (SQLite's INTEGER PRIMARY KEY, PostgreSQL's identity).
//
//   runs             one row per submitted run: who, the demo as it came, the queue lease,
//                    the verdict (level, ticks, splits or reason) and when
//   bests            (2) each player's best verified run per level, kept by a trigger as
//                    verdicts are recorded, so a level's top reads a few index rows instead
//                    of ranking every run
//   board_version    one row; its number rises with every verdict recorded (a trigger on
//                    runs, so it rises in the same transaction as the verdict, whichever
//                    process records it)
#pragma once

struct Migration {
    int version;
    const char* sqlite;    // a script of statements
    const char* postgres;  // the same in PostgreSQL's dialect
};

inline constexpr Migration kMigrations[] = {
    {1,
     "CREATE TABLE runs ("
     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
     " player TEXT NOT NULL,"
     " demo TEXT NOT NULL,"
     " submitted_at BIGINT NOT NULL,"
     " state TEXT NOT NULL DEFAULT 'queued',"
     " level_hash TEXT,"
     " ticks INTEGER,"
     " splits TEXT,"
     " reason TEXT,"
     " verified_at BIGINT,"
     " verified_by TEXT,"
     " lease_token TEXT,"
     " lease_until BIGINT,"
     " attempts INTEGER NOT NULL DEFAULT 0);"
     "CREATE INDEX runs_queue ON runs (state, id);"
     "CREATE INDEX runs_board ON runs (level_hash, state, ticks);"
     "CREATE TABLE board_version (one INTEGER PRIMARY KEY CHECK (one = 1), version BIGINT NOT NULL);"
     "INSERT INTO board_version (one, version) VALUES (1, 0);"
     "CREATE TRIGGER runs_verdict AFTER UPDATE OF state ON runs"
     " WHEN OLD.state = 'queued' AND NEW.state <> 'queued'"
     " BEGIN UPDATE board_version SET version = version + 1 WHERE one = 1; END;",
     "CREATE TABLE runs ("
     " id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
     " player TEXT NOT NULL,"
     " demo TEXT NOT NULL,"
     " submitted_at BIGINT NOT NULL,"
     " state TEXT NOT NULL DEFAULT 'queued',"
     " level_hash TEXT,"
     " ticks INTEGER,"
     " splits TEXT,"
     " reason TEXT,"
     " verified_at BIGINT,"
     " verified_by TEXT,"
     " lease_token TEXT,"
     " lease_until BIGINT,"
     " attempts INTEGER NOT NULL DEFAULT 0);"
     "CREATE INDEX runs_queue ON runs (state, id);"
     "CREATE INDEX runs_board ON runs (level_hash, state, ticks);"
     "CREATE TABLE board_version (one INTEGER PRIMARY KEY CHECK (one = 1), version BIGINT NOT NULL);"
     "INSERT INTO board_version (one, version) VALUES (1, 0);"
     "CREATE FUNCTION runs_verdict() RETURNS trigger AS $$"
     " BEGIN UPDATE board_version SET version = version + 1 WHERE one = 1; RETURN NULL; END"
     " $$ LANGUAGE plpgsql;"
     "CREATE TRIGGER runs_verdict AFTER UPDATE OF state ON runs FOR EACH ROW"
     " WHEN (OLD.state = 'queued' AND NEW.state <> 'queued') EXECUTE FUNCTION runs_verdict();"},
    {2,
     "CREATE TABLE bests ("
     " level_hash TEXT NOT NULL, player TEXT NOT NULL, run_id BIGINT NOT NULL,"
     " ticks INTEGER NOT NULL, verified_at BIGINT NOT NULL, PRIMARY KEY (level_hash, player));"
     "CREATE INDEX bests_board ON bests (level_hash, ticks, verified_at, run_id);"
     "INSERT INTO bests (level_hash, player, run_id, ticks, verified_at)"
     " SELECT level_hash, player, id, ticks, verified_at FROM ("
     "  SELECT level_hash, player, id, ticks, verified_at, ROW_NUMBER() OVER"
     "  (PARTITION BY level_hash, player ORDER BY ticks, verified_at, id) AS place"
     "  FROM runs WHERE state = 'verified') AS ranked WHERE place = 1;"
     "CREATE TRIGGER runs_best AFTER UPDATE OF state ON runs"
     " WHEN OLD.state = 'queued' AND NEW.state = 'verified'"
     " BEGIN INSERT INTO bests (level_hash, player, run_id, ticks, verified_at)"
     " VALUES (NEW.level_hash, NEW.player, NEW.id, NEW.ticks, NEW.verified_at)"
     " ON CONFLICT (level_hash, player) DO UPDATE SET run_id = excluded.run_id, ticks = excluded.ticks,"
     " verified_at = excluded.verified_at WHERE excluded.ticks < bests.ticks; END;",
     "CREATE TABLE bests ("
     " level_hash TEXT NOT NULL, player TEXT NOT NULL, run_id BIGINT NOT NULL,"
     " ticks INTEGER NOT NULL, verified_at BIGINT NOT NULL, PRIMARY KEY (level_hash, player));"
     "CREATE INDEX bests_board ON bests (level_hash, ticks, verified_at, run_id);"
     "INSERT INTO bests (level_hash, player, run_id, ticks, verified_at)"
     " SELECT level_hash, player, id, ticks, verified_at FROM ("
     "  SELECT level_hash, player, id, ticks, verified_at, ROW_NUMBER() OVER"
     "  (PARTITION BY level_hash, player ORDER BY ticks, verified_at, id) AS place"
     "  FROM runs WHERE state = 'verified') AS ranked WHERE place = 1;"
     "CREATE FUNCTION runs_best() RETURNS trigger AS $$"
     " BEGIN INSERT INTO bests (level_hash, player, run_id, ticks, verified_at)"
     " VALUES (NEW.level_hash, NEW.player, NEW.id, NEW.ticks, NEW.verified_at)"
     " ON CONFLICT (level_hash, player) DO UPDATE SET run_id = excluded.run_id, ticks = excluded.ticks,"
     " verified_at = excluded.verified_at WHERE excluded.ticks < bests.ticks; RETURN NULL; END"
     " $$ LANGUAGE plpgsql;"
     "CREATE TRIGGER runs_best AFTER UPDATE OF state ON runs FOR EACH ROW"
     " WHEN (OLD.state = 'queued' AND NEW.state = 'verified') EXECUTE FUNCTION runs_best();"},
};
inline constexpr int kMigrationCount = static_cast<int>(sizeof(kMigrations) / sizeof(kMigrations[0]));
