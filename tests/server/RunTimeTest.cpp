// SPDX-License-Identifier: GPL-3.0-or-later
// The board's small text rules: a tick count as m:ss.cc, differences, player names.
#include "game/RunTiming.h"
#include "server/Pages.h"
#include "server/Requests.h"

#include <gtest/gtest.h>

namespace {

// A tick is a fiftieth of a second: 2961 ticks are 59 whole seconds (2950) and 11 ticks of two
// hundredths, so 0:59.22. Minutes never carry into hours, so 180000 gives 60:00.00.
TEST(RunTime, TicksAreWrittenAsMinutesSecondsAndHundredths) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "0:00.00"}, {1, "0:00.02"}, {49, "0:00.98"}, {50, "0:01.00"}, {2961, "0:59.22"},
        {2999, "0:59.98"}, {3000, "1:00.00"}, {180000, "60:00.00"},
    };
    for (const auto& [ticks, text] : cases) {
        EXPECT_EQ(FormatRunTime(ticks), text) << ticks;
    }
    EXPECT_EQ(FormatDifference(-21), "-0.42");
    EXPECT_EQ(FormatDifference(55), "+1.10");
    EXPECT_EQ(FormatDifference(0), "0.00");
}

TEST(PlayerNames, OnlyShortPrintableNamesAreTaken) {
    // The length limit is tested from both sides, 32 and 33. Markup is accepted, so a valid name
    // can still hold HTML.
    const std::pair<std::string, bool> cases[] = {
        {"ann", true}, {"<script>alert(1)</script>", true}, {"Zoë ☃", true}, {std::string(32, 'x'), true},
        {std::string(33, 'x'), false}, {"", false}, {" ann", false}, {"ann ", false}, {"a\nb", false},
        {"a\x7f", false}, {"a\xc2\x85", false},                       // DEL, a C1 control
        {"\xc0\xaf", false}, {"\xed\xa0\x80", false}, {"\xff", false},  // overlong, surrogate, junk
    };
    for (const auto& [name, valid] : cases) {
        std::string why;
        EXPECT_EQ(ValidPlayerName(name, &why), valid) << name << ": " << why;
    }
    std::string why;
    EXPECT_FALSE(ValidDemoText("HALVEK2 DEMO 1\nlevel 1\n\xc3", &why));
    EXPECT_EQ(why, "malformed: line 3: the demo is not UTF-8 text");
}

}  // namespace
