// SPDX-License-Identifier: GPL-3.0-or-later
// Verification workers sharing one PostgreSQL queue: four `halvek2-board --worker` processes
// verify 1000 runs, each exactly once; a worker killed with SIGKILL in the middle of a run
// leaves it to another worker once its lease has run out.
#include "BoardProcess.h"
#include "TimeAttackRuns.h"

#include "server/Store.h"

#include <map>
#include <set>

using namespace board_test;

namespace {

constexpr int kRuns = 1000;
constexpr int kWorkers = 4;

class WorkersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cluster.Start(scratch.path)) << cluster.why;
        pass = std::make_unique<PassFileForThisProcess>(cluster.passFile);
    }

    // A worker process on the cluster's queue.
    void StartWorker(BoardProcess* worker, const std::string& name, const std::string& lease,
                     const std::string& timeLimit) {
        ASSERT_TRUE(worker->Start({"--levels", kLevels, "--database", cluster.url, "--worker", "--lease", lease,
                                   "--time-limit", timeLimit},
                                  scratch / (name + ".log"), cluster.Env(), false))
            << worker->Output();
    }

    // The ids each log says it recorded as verified or refused.
    static std::vector<int64_t> Recorded(const std::string& log) {
        std::vector<int64_t> ids;
        const std::regex line(R"(run (\d+) (verified|refused))");
        const std::string text = ReadText(log);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
            ids.push_back(std::stoll((*it)[1]));
        }
        return ids;
    }

    int64_t Count(Store* store, const char* state) {
        int64_t n = -1;
        EXPECT_TRUE(store->CountRuns(state, &n)) << store->error;
        return n;
    }

    Scratch scratch;
    PostgresCluster cluster;
    std::unique_ptr<PassFileForThisProcess> pass;
};

TEST_F(WorkersTest, FourWorkerProcessesShareAThousandRunsEachVerifiedOnce) {
    Store store;
    ASSERT_TRUE(store.Open("", cluster.url)) << store.error;
    const std::vector<std::string> proofs = TimeAttackRunFiles();
    ASSERT_FALSE(proofs.empty());
    std::vector<std::string> demos;
    for (const std::string& proof : proofs) {
        demos.push_back(ReadText(proof));
    }
    for (int i = 0; i < kRuns; ++i) {
        int64_t id = 0;
        ASSERT_TRUE(store.AddRun("player" + std::to_string(i % 37), demos[i % demos.size()], NowMs(), &id))
            << store.error;
    }
    BoardProcess workers[kWorkers];
    for (int w = 0; w < kWorkers; ++w) {
        StartWorker(&workers[w], "worker" + std::to_string(w), "60", "10");
    }
    ASSERT_TRUE(WaitUntil([&] { return Count(&store, kRunQueued) == 0; }, 280000)) << Count(&store, kRunQueued);
    EXPECT_EQ(Count(&store, kRunVerified), kRuns);
    std::map<int64_t, int> times;
    int busy = 0;
    for (BoardProcess& worker : workers) {
        EXPECT_EQ(worker.Stop(), 0);
        const std::vector<int64_t> ids = Recorded(worker.log);
        busy += ids.empty() ? 0 : 1;
        for (int64_t id : ids) {
            ++times[id];
        }
    }
    EXPECT_EQ(busy, kWorkers);  // every worker took a share
    ASSERT_EQ(times.size(), static_cast<size_t>(kRuns));
    for (const auto& [id, count] : times) {
        EXPECT_EQ(count, 1) << "run " << id;
    }
}

// A long run: the level played for an hour without a key pressed, lives to spare; its
// verification takes long enough to be caught in the middle.
std::string LongRun() {
    const std::string proof = ReadText(ProofFiles().at(0));
    const size_t file = proof.find("\nfile ");
    const std::string fileLine = proof.substr(file + 1, proof.find('\n', file + 1) - file - 1);
    return "HALVEK2 DEMO 1\nlevel 1\n" + fileLine + "\nlives 999\nscore 0\nrandom 1\ninput\n180000 -\nend 180000\n";
}

TEST_F(WorkersTest, ARunLeftByAKilledWorkerIsVerifiedByAnotherAfterTheLease) {
    Store store;
    ASSERT_TRUE(store.Open("", cluster.url)) << store.error;
    BoardProcess victim;
    StartWorker(&victim, "victim", "4", "2");
    // The run the victim takes: it is killed as soon as it says so, in the middle of the play.
    // Should a machine be so fast that it recorded a verdict first, another run is tried.
    int64_t caught = 0;
    for (int attempt = 0; attempt < 5 && caught == 0; ++attempt) {
        int64_t id = 0;
        ASSERT_TRUE(store.AddRun("long", LongRun(), NowMs(), &id)) << store.error;
        const std::string took = "took run " + std::to_string(id) + "\n";
        ASSERT_TRUE(WaitUntil([&] { return victim.Output().find(took) != std::string::npos; }, 60000))
            << victim.Output();
        victim.Kill();
        StoredRun run;
        ASSERT_EQ(store.FindRun(id, &run), STORE_FOUND);
        if (run.state == kRunQueued) {
            caught = id;
        } else {
            StartWorker(&victim, "victim" + std::to_string(attempt), "4", "2");
        }
    }
    ASSERT_NE(caught, 0) << "no worker was caught in the middle of a run";
    BoardProcess heir;
    StartWorker(&heir, "heir", "4", "2");
    StoredRun run;
    ASSERT_TRUE(WaitUntil([&] { return store.FindRun(caught, &run) == STORE_FOUND && run.state != kRunQueued; },
                          120000))
        << heir.Output();
    // The heir records the verdict before it writes its line about it: wait for the line too.
    const auto recordedByHeir = [&] {
        const std::vector<int64_t> byHeir = Recorded(heir.log);
        return std::find(byHeir.begin(), byHeir.end(), caught) != byHeir.end();
    };
    EXPECT_TRUE(WaitUntil(recordedByHeir, 60000)) << heir.Output();
    // An hour without a key: it never reaches the finish.
    EXPECT_EQ(run.state, kRunRefused);
    EXPECT_NE(run.reason.find("does not complete"), std::string::npos) << run.reason;
    EXPECT_EQ(heir.Stop(), 0);
}

}  // namespace
