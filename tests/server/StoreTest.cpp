// SPDX-License-Identifier: GPL-3.0-or-later
// The store on both backends: the schema made once however often it is opened, the queue's
// leases (a verdict only from the lease's holder, a run taken again after its lease ran out,
// never recorded twice), each player's best on the board and the board version.
#include "BoardProcess.h"

#include "server/Migrations.h"
#include "server/Store.h"

#include <sqlite3.h>

using namespace board_test;

namespace {

enum Backend { SQLITE, POSTGRES };

// Runs each TEST_P once per backend, against a database in a scratch folder made for that one
// test, so run ids and the board version never carry over between tests.
class StoreTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == POSTGRES) {
            // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs
            // against a store that did not open.
            ASSERT_TRUE(cluster.Start(scratch.path)) << cluster.why;
            // Must be set before the store opens: the cluster's URL names the user but no
            // password, and libpq looks that up in the file PGPASSFILE names.
            pass = std::make_unique<PassFileForThisProcess>(cluster.passFile);
            url = cluster.url;
        }
        ASSERT_TRUE(store.Open(scratch.path, url)) << store.error;
    }

    // The default level is the one the board tests ask Top for; a verdict for another level would
    // not show up there.
    RunVerdict Verified(uint32_t ticks, const std::string& level = "00000000000000aa") {
        RunVerdict v;
        v.verified = true;
        v.levelHash = level;
        v.ticks = ticks;
        v.splits = "[]";
        v.worker = "test";
        return v;
    }

    // Adds a run and records it verified in `ticks` at time `at`.
    int64_t AddVerified(const std::string& player, uint32_t ticks, int64_t at) {
        int64_t id = 0;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(store.AddRun(player, "demo", at, &id)) << store.error;
        QueuedRun run;
        // TakeRun is not told which run to take, so this gets the new one only while no other run
        // is waiting. Each call therefore finishes its run before the next is added. The id makes
        // the lease name unique to the run.
        EXPECT_EQ(store.TakeRun("t" + std::to_string(id), at, 1000, &run), STORE_FOUND);
        EXPECT_EQ(run.id, id);
        EXPECT_EQ(store.FinishRun(id, "t" + std::to_string(id), Verified(ticks), at), STORE_FOUND);
        return id;
    }

    // Members are destroyed in reverse order, and that order matters: the store goes first, then
    // PGPASSFILE is put back, then the cluster stops, and the folder holding its data is removed
    // last.
    Scratch scratch;
    PostgresCluster cluster;
    std::unique_ptr<PassFileForThisProcess> pass;
    std::string url;
    Store store;
};

TEST_P(StoreTest, OpeningAgainKeepsTheRunsAndAppliesNoStepTwice) {
    int64_t id = 0;
    ASSERT_TRUE(store.AddRun("ann", "HALVEK2 DEMO 1\n", 1000, &id));
    // The first store is still open here, so the second opens a database already in use and must
    // find the schema in place.
    Store again;
    ASSERT_TRUE(again.Open(scratch.path, url)) << again.error;
    StoredRun run;
    ASSERT_EQ(again.FindRun(id, &run), STORE_FOUND);
    EXPECT_EQ(run.player, "ann");
    EXPECT_EQ(run.state, kRunQueued);
    EXPECT_EQ(run.submittedAt, 1000);
    std::string demo;
    ASSERT_EQ(again.FindDemo(id, &demo), STORE_FOUND);
    EXPECT_EQ(demo, "HALVEK2 DEMO 1\n");
    EXPECT_EQ(again.FindRun(id + 1, &run), STORE_NONE);
}

TEST_P(StoreTest, OnlyTheLeaseHolderRecordsAVerdictAndOnlyOnce) {
    int64_t id = 0;
    ASSERT_TRUE(store.AddRun("ann", "demo", 0, &id));
    QueuedRun run;
    // Taken at 10000 for 5000, the lease ends at 15000; the two takes below fall just before and
    // just after that.
    ASSERT_EQ(store.TakeRun("first", 10000, 5000, &run), STORE_FOUND);
    EXPECT_EQ(run.attempts, 1);
    // Leased: nobody else gets it before the lease runs out ...
    EXPECT_EQ(store.TakeRun("second", 14999, 5000, &run), STORE_NONE);
    // ... after it, the next worker does, and the first worker's verdict no longer counts.
    ASSERT_EQ(store.TakeRun("second", 15001, 5000, &run), STORE_FOUND);
    EXPECT_EQ(run.id, id);
    EXPECT_EQ(run.attempts, 2);
    // A verdict that is turned away must also leave the board version alone, which is why it is
    // still 0 below.
    EXPECT_EQ(store.FinishRun(id, "first", Verified(100), 15002), STORE_NONE);
    int64_t version = -1;
    ASSERT_TRUE(store.BoardVersion(&version));
    EXPECT_EQ(version, 0);
    EXPECT_EQ(store.FinishRun(id, "second", Verified(120), 15003), STORE_FOUND);
    EXPECT_EQ(store.FinishRun(id, "second", Verified(90), 15004), STORE_NONE);  // never twice
    StoredRun stored;
    ASSERT_EQ(store.FindRun(id, &stored), STORE_FOUND);
    EXPECT_EQ(stored.state, kRunVerified);
    // The faster 90 came after the run was finished, so 120 and its time 15003 stay.
    EXPECT_EQ(stored.ticks, 120u);
    EXPECT_EQ(stored.verifiedAt, 15003);
    ASSERT_TRUE(store.BoardVersion(&version));
    EXPECT_EQ(version, 1);
    // 99999 is far past the second lease's end at 20001, so it is the recorded verdict, not a
    // running lease, that keeps the run from being taken.
    EXPECT_EQ(store.TakeRun("third", 99999, 5000, &run), STORE_NONE);  // nothing left queued
}

TEST_P(StoreTest, ARefusedRunKeepsItsReasonAndStaysOffTheBoard) {
    int64_t id = 0;
    ASSERT_TRUE(store.AddRun("mallory", "junk", 0, &id));
    QueuedRun run;
    ASSERT_EQ(store.TakeRun("t", 0, 1000, &run), STORE_FOUND);
    // Its verified flag is left at the default, which FinishRun records as a refusal. STORE_FOUND
    // then means that the verdict was recorded, not that the run passed.
    RunVerdict refused;
    refused.reason = "malformed: line 1: 'junk' is not a demo";
    ASSERT_EQ(store.FinishRun(id, "t", refused, 1), STORE_FOUND);
    StoredRun stored;
    ASSERT_EQ(store.FindRun(id, &stored), STORE_FOUND);
    EXPECT_EQ(stored.state, kRunRefused);
    EXPECT_EQ(stored.reason, refused.reason);
    std::vector<BoardEntry> top;
    ASSERT_TRUE(store.Top("00000000000000aa", 10, &top));
    EXPECT_TRUE(top.empty());
}

TEST_P(StoreTest, TheTopHoldsEachPlayersBestFastestFirstTiesToTheEarlier) {
    // Best times are dee 300, ann 400, bob 450 and cy 450. A limit of 3 cuts off cy, who equals
    // bob but was verified later. Ann's second 400 must not replace her first, so the checks
    // compare ids, not just names.
    const int64_t annSlow = AddVerified("ann", 500, 1);
    const int64_t bob = AddVerified("bob", 450, 2);
    const int64_t annFast = AddVerified("ann", 400, 3);
    const int64_t cy = AddVerified("cy", 450, 4);  // ties with bob, later
    const int64_t annTie = AddVerified("ann", 400, 5);  // ties with her own best, later
    (void)annSlow;
    (void)annTie;
    AddVerified("dee", 300, 6);
    std::vector<BoardEntry> top;
    ASSERT_TRUE(store.Top("00000000000000aa", 3, &top)) << store.error;
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].player, "dee");
    EXPECT_EQ(top[1].id, annFast);
    EXPECT_EQ(top[2].id, bob);
    ASSERT_TRUE(store.Top("00000000000000aa", 10, &top));
    // Six verified runs give four entries, one for each player.
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[3].id, cy);
    ASSERT_TRUE(store.Top("00000000000000bb", 10, &top));
    EXPECT_TRUE(top.empty());
}

// Names and texts reach the database as values, never as SQL.
TEST_P(StoreTest, HostileTextIsStoredAsItIs) {
    // The first name would close a quoted SQL literal; the last holds placeholder forms of
    // PostgreSQL, SQLite and printf, which must come back unexpanded.
    const std::string names[] = {"'; DROP TABLE runs; --", "<script>alert(1)</script>", "Ünïcødé ☃", "$1 ?1 %s"};
    for (const std::string& name : names) {
        int64_t id = 0;
        ASSERT_TRUE(store.AddRun(name, name, 0, &id)) << store.error;
        StoredRun run;
        ASSERT_EQ(store.FindRun(id, &run), STORE_FOUND);
        EXPECT_EQ(run.player, name);
    }
    // Counting all four also shows that the runs table is still there.
    int64_t queued = 0;
    ASSERT_TRUE(store.CountRuns(kRunQueued, &queued));
    EXPECT_EQ(queued, 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, ::testing::Values(SQLITE, POSTGRES),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             // The suffix becomes part of the test's name, where GoogleTest allows
                             // only letters, digits and underscores.
                             return std::string(info.param == SQLITE ? "SQLite" : "PostgreSQL");
                         });

}  // namespace

namespace {

// A database made before the best-run table existed: opening it applies the new step, which
// fills the table from the runs already verified.
TEST(StoreMigrations, ALaterStepFillsItsTableFromTheRunsThere) {
    Scratch scratch;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((scratch / "board.sqlite").c_str(), &db), SQLITE_OK);
    // Only the first step's schema is made, and version 1 is recorded by hand so that Open goes on
    // from the second step. The ids follow the order of insertion, so ann's 400 is run 2.
    const std::string first = std::string(kMigrations[0].sqlite) +
                              "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL);"
                              "INSERT INTO schema_migrations VALUES (1, 0);"
                              "INSERT INTO runs (player, demo, submitted_at, state, level_hash, ticks, verified_at) VALUES"
                              " ('ann', 'd', 0, 'verified', 'aa', 500, 1), ('ann', 'd', 0, 'verified', 'aa', 400, 2),"
                              " ('bob', 'd', 0, 'verified', 'aa', 450, 3), ('cy', 'd', 0, 'refused', NULL, NULL, 4);";
    ASSERT_EQ(sqlite3_exec(db, first.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    Store store;
    ASSERT_TRUE(store.Open(scratch.path, "")) << store.error;
    std::vector<BoardEntry> top;
    ASSERT_TRUE(store.Top("aa", 10, &top)) << store.error;
    // Ann's slower run and cy's refused one, which has no level or ticks, must be left out when
    // the table is filled.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].player, "ann");
    EXPECT_EQ(top[0].id, 2);
    EXPECT_EQ(top[0].ticks, 400u);
    EXPECT_EQ(top[1].player, "bob");
}

}  // namespace
