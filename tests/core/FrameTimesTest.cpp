// SPDX-License-Identifier: GPL-3.0-or-later
// Frame times: the summary of a record (exact ends, nearest-rank median and 95th percentile to
// the bin), bad and over-long times, and STATS_DUMP printing the frames since the last dump and
// starting afresh.
#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "core/FrameTimes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The expected summary lists frames, minimum, median, 95th percentile and maximum, in that order.
struct SummaryCase {
    const char* name;
    std::vector<double> frames;
    FrameTimeSummary want;
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class FrameTimeSummaries : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(FrameTimeSummaries, GiveTheEndsExactlyAndTheQuantilesToTheBin) {
    const SummaryCase& c = GetParam();
    auto record = std::make_unique<FrameTimes>();
    for (double ms : c.frames) {
        record->Add(ms);
    }
    const FrameTimeSummary got = record->Summary();
    EXPECT_EQ(got.frames, c.want.frames);
    EXPECT_DOUBLE_EQ(got.minMs, c.want.minMs);
    EXPECT_DOUBLE_EQ(got.maxMs, c.want.maxMs);
    // Within half a bin of the true quantile.
    EXPECT_NEAR(got.medianMs, c.want.medianMs, kFrameBinMs / 2 + 1e-9);
    // The tiny extra margin allows for floating-point error when a time lies exactly half a bin
    // from the reported value.
    EXPECT_NEAR(got.p95Ms, c.want.p95Ms, kFrameBinMs / 2 + 1e-9);
}

std::vector<double> OneToHundred() {
    std::vector<double> v;
    for (int i = 100; i >= 1; --i) {
        v.push_back(i);  // added longest first: the order must not matter
    }
    return v;
}

// Nearest rank takes the frame at the quantile times the count, rounded up. For 2, 4, 6, 8 the
// median is rank 2, so 4, and the 95th percentile is rank 3.8 rounded up to 4, so 8. With -3 and
// NAN counted as 0 the sorted times are 0, 0, 5, which gives a median of 0 and a 95th percentile
// of 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameTimeSummaries,
    ::testing::Values(
        SummaryCase{"none", {}, {0, 0.0, 0.0, 0.0, 0.0}},
        SummaryCase{"one frame gives its own time", {7.3}, {1, 7.3, 7.3, 7.3, 7.3}},
        SummaryCase{"one to a hundred", OneToHundred(), {100, 1.0, 50.0, 95.0, 100.0}},
        SummaryCase{"even count: the lower middle", {2.0, 4.0, 6.0, 8.0}, {4, 2.0, 4.0, 8.0, 8.0}},
        SummaryCase{"negative and not a number count as 0", {-3.0, NAN, 5.0}, {3, 0.0, 0.0, 5.0, 5.0}},
        SummaryCase{"longer than the bins: the exact maximum",
                    {10.0, 10.0, 10.0, 900.0}, {4, 10.0, 10.0, 900.0, 900.0}}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "one to a
        // hundred" becomes one_to_a_hundred. The cast is needed because isalnum is undefined for
        // negative char values.
        std::string name;
        for (const char* p = info.param.name; *p != '\0'; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

TEST(FrameTimeRecord, ResetEmptiesIt) {
    auto record = std::make_unique<FrameTimes>();
    // The first two times lie on either side of 9, so a minimum or maximum that survived the reset
    // would show.
    record->Add(4.0);
    record->Add(40.0);
    record->Reset();
    record->Add(9.0);
    const FrameTimeSummary s = record->Summary();
    EXPECT_EQ(s.frames, 1u);
    EXPECT_DOUBLE_EQ(s.minMs, 9.0);
    EXPECT_DOUBLE_EQ(s.maxMs, 9.0);
}

// The commands and RecordFrameTime share global records, and a recorded frame goes into the page's
// record as well as the dump's. Both are emptied afterwards so that no frames leak into other
// tests.
class StatsDump : public ::testing::Test {
protected:
    void SetUp() override {
        frameTimesDump.Reset();
        console.Clear();
    }
    void TearDown() override {
        frameTimesDump.Reset();
        frameTimesPage.Reset();
        console.Clear();
    }
};

TEST_F(StatsDump, PrintsTheFramesSinceTheLastDumpAndStartsAfresh) {
    RunCommand("STATS_DUMP");  // whatever came before
    for (double ms : {3.0, 5.0, 9.0}) {
        RecordFrameTime(ms);
    }
    console.Clear();
    // The lower-case spelling checks that command names match in either case.
    RunCommand("stats_dump");
    const std::string line = console.log[0];
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the line free.
    EXPECT_EQ(line.rfind("Frame times: 3 in ", 0), 0u) << line;
    // The median of 5.0 prints as 5.03 because it is known only to its bin, while the minimum and
    // maximum are exact.
    EXPECT_NE(line.find("min 3.00 median 5.03 p95 9.00 max 9.00 ms"), std::string::npos) << line;

    RunCommand("STATS_DUMP");
    EXPECT_STREQ(console.log[0], "Frame times: no frames since the last STATS_DUMP");
}

TEST_F(StatsDump, TakesNoArguments) {
    RecordFrameTime(3.0);
    console.Clear();
    RunCommand("STATS_DUMP now");
    EXPECT_EQ(frameTimesDump.frames, 1u) << "a line with more than the name does not dump";
}

TEST_F(StatsDump, AfterPrintsTheLineOnceThatManyFramesAreDrawn) {
    // The dump empties the record first, so the later line counts just the two frames recorded
    // here.
    RunCommand("STATS_DUMP");
    RunCommand("STATS_DUMP_AFTER 2");
    console.Clear();
    RecordFrameTime(4.0);
    EXPECT_STREQ(console.log[0], "") << "one frame to go";
    RecordFrameTime(6.0);
    const std::string line = console.log[0];
    EXPECT_EQ(line.rfind("Frame times: 2 in ", 0), 0u) << line;
    console.Clear();
    // A third frame must print nothing: the request is used up by the line it printed.
    RecordFrameTime(5.0);
    EXPECT_STREQ(console.log[0], "") << "only once";
}

struct BadCount {
    const char* line;
    const char* printed;
};

class StatsDumpAfterRefuses : public StatsDump, public ::testing::WithParamInterface<BadCount> {};

TEST_P(StatsDumpAfterRefuses, ABadFrameCountWithOneLine) {
    RunCommand(GetParam().line);
    EXPECT_STREQ(console.log[0], GetParam().printed);
    // log[0] is the newest line, so a refused command that still left a dump waiting would replace
    // the message here.
    RecordFrameTime(3.0);
    EXPECT_STREQ(console.log[0], GetParam().printed) << "no dump was asked";
}

// A missing count prints the usage line, while a bad one is quoted back. "5x" is refused as a
// whole instead of being read as 5, and 0 is just below the range.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatsDumpAfterRefuses,
    ::testing::Values(
        BadCount{"STATS_DUMP_AFTER", "STATS_DUMP_AFTER <frames> (prints STATS_DUMP once they are drawn)"},
        BadCount{"STATS_DUMP_AFTER 0", "STATS_DUMP_AFTER: \"0\" is not a frame count from 1 to 1000000"},
        BadCount{"STATS_DUMP_AFTER ten", "STATS_DUMP_AFTER: \"ten\" is not a frame count from 1 to 1000000"},
        BadCount{"STATS_DUMP_AFTER 5x", "STATS_DUMP_AFTER: \"5x\" is not a frame count from 1 to 1000000"}));

}  // namespace
