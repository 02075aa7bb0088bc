// SPDX-License-Identifier: GPL-3.0-or-later
// Worker pools are sized from the CPUs the process may use, not from every core the machine
// has; HALVEK_JOBS and a make jobserver's job count override it.
#include "base/WorkerCount.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <ostream>

namespace {

TEST(MakeFlagsJobs, ReadsEveryWayMakeWritesTheJobCount) {
    const struct {
        const char* flags;
        unsigned jobs;
    } cases[] = {
        {nullptr, 0},        {"", 0},           {"-j8", 8},           {"-j 3", 3},
        {"--jobs=12", 12},   {"k -j4", 4},      {"-j", 0},            {"-jx", 0},
        {"--jobserver-auth=3,4 -j2", 2},        {"x-j5", 0},          {"-j0", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JobsFromMakeFlags(c.flags), c.jobs) << (c.flags != nullptr ? c.flags : "null");
    }
}

class AffinityFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
        unsetenv("HALVEK_JOBS");
    }
    void TearDown() override {
        sched_setaffinity(0, sizeof saved, &saved);
        unsetenv("HALVEK_JOBS");
    }
    // Narrows the process to the first n CPUs it may use now; false when it has fewer.
    bool PinTo(int n) {
        cpu_set_t set;
        CPU_ZERO(&set);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < n; ++cpu) {
            if (CPU_ISSET(cpu, &saved)) {
                CPU_SET(cpu, &set);
                ++taken;
            }
        }
        return taken == n && sched_setaffinity(0, sizeof set, &set) == 0;
    }
    cpu_set_t saved;
};

TEST_F(AffinityFixture, PinnedProcessCountsOnlyItsCpus) {
    ASSERT_TRUE(PinTo(1));
    EXPECT_EQ(AffinityCpuCount(), 1u);
    EXPECT_EQ(WorkerCount(), 1u);
    if (PinTo(2)) {
        EXPECT_EQ(WorkerCount(), 2u);
    }
}

TEST_F(AffinityFixture, EnvironmentOverridesTheAffinity) {
    ASSERT_TRUE(PinTo(1));
    const struct {
        const char* value;
        unsigned workers;
    } cases[] = {{"3", 3}, {"0", 1}, {"-2", 1}, {"many", 1}, {"", 1}, {"100000", 1}};
    for (const auto& c : cases) {
        setenv("HALVEK_JOBS", c.value, 1);
        EXPECT_EQ(WorkerCount(), c.workers) << c.value;
    }
}

}  // namespace
