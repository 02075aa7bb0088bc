// SPDX-License-Identifier: GPL-3.0-or-later
// The timer on a controlled clock: whole periods and carried fractions, asks before a full
// period, the tick-count wrap, unusable clocks and long runs.
#include "base/Timer.h"

#include "tests/FakeClock.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The remainder is a fraction of the period, not milliseconds: 0.5 with a period of 20 means 10
// ms.
struct Ask {
    uint32_t advanceMs;   // clock moves on by this much before the ask
    uint32_t due;         // TicksDue's answer
    float remainder;      // the slot's carry afterwards
};

struct SequenceCase {
    const char* label;
    uint16_t kind;
    uint32_t period;
    std::vector<Ask> asks;
};

// GoogleTest finds this by the type of its argument, so it must stay in the same namespace as
// SequenceCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.label;
}

class TimerSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(TimerSequence, ReportsWholePeriodsAndCarriesTheRest) {
    const SequenceCase& sc = GetParam();
    // The fake clock has to be in place before Init, which takes its starting point from the
    // clock. The timer object is shared by the tests, so each of them initialises it again.
    FakeClockScope scope;
    ASSERT_EQ(timer.Init(sc.kind), 1u);
    timer.SetInterval(1, sc.period);
    for (size_t i = 0; i < sc.asks.size(); ++i) {
        const Ask& ask = sc.asks[i];
        scope.clock.Advance(ask.advanceMs);
        EXPECT_EQ(timer.TicksDue(1), ask.due) << "ask " << i;
        EXPECT_NEAR(timer.remainder[1], ask.remainder, 1e-5f) << "ask " << i;
    }
}

std::vector<SequenceCase> SequenceCases() {
    std::vector<SequenceCase> cases;
    // Both clock kinds must give the same answers. The case names rely on the performance counter
    // being kind 0; otherwise two cases would get the same name, which GoogleTest rejects.
    for (uint16_t kind : {uint16_t(TIMER_PERFORMANCE_COUNTER), uint16_t(TIMER_TICK_COUNT)}) {
        // 50 ms is 2.5 periods: two are due and 0.5 is carried. 10 ms later nothing is due,
        // because the carry is not added until a full period has passed since the last report.
        // After 20 ms more, 30 / 20 + 0.5 = 2 are due. The last 20 ms bring a fifth.
        cases.push_back({kind == 0 ? "CarryCounter" : "CarryTickCount", kind, 20,
                         // 80 ms in all: four periods, none lost and none early.
                         {{50, 2, 0.5f}, {10, 0, 0.5f}, {20, 2, 0.0f}, {20, 1, 0.0f}}});
        // The asks come 0, 10, 19 and 20 ms after the start. Early asks leave the carry at 0,
        // since the waiting time stays in the last-time mark.
        cases.push_back({kind == 0 ? "ShortAsksCounter" : "ShortAsksTickCount", kind, 20,
                         {{0, 0, 0.0f}, {10, 0, 0.0f}, {9, 0, 0.0f}, {1, 1, 0.0f}}});
        // A long stall is reported in full, 5000 / 20 = 250 at once, with no upper limit; a caller
        // that wants one must apply it.
        cases.push_back({kind == 0 ? "StallCounter" : "StallTickCount", kind, 20,
                         {{5000, 250, 0.0f}, {0, 0, 0.0f}, {30, 1, 0.5f}, {30, 2, 0.0f}}});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerSequence, ::testing::ValuesIn(SequenceCases()),
                         [](const auto& info) { return std::string(info.param.label); });

// If an early ask moved the last time forward, a caller asking more often than once a period would
// never see a tick.
TEST(Timer, AskBeforeFullPeriodLeavesLastTime) {
    FakeClockScope scope;
    timer.Init(TIMER_TICK_COUNT);
    timer.SetInterval(1, 20);
    const uint32_t set = timer.lastTime[1];
    scope.clock.Advance(19);
    EXPECT_EQ(timer.TicksDue(1), 0u);
    EXPECT_EQ(timer.lastTime[1], set);
}

TEST(Timer, TickCountWrapGivesTrueDifferences) {
    FakeClockScope scope;
    // The count starts 16 ms short of its wrap, so 50 ms later it reads 34, or 0x22. Unsigned
    // subtraction still gives 50.
    scope.clock.tickCount = 0xFFFFFFF0u;
    timer.Init(TIMER_TICK_COUNT);
    timer.SetInterval(1, 20);
    scope.clock.Advance(50);  // the count wraps past zero
    EXPECT_EQ(scope.clock.tickCount, 0x22u);
    EXPECT_EQ(timer.Now(), 50u);
    EXPECT_EQ(timer.TicksDue(1), 2u);
    scope.clock.Advance(30);
    EXPECT_EQ(timer.TicksDue(1), 2u);  // 0.5 carried + 1.5 (30 ms since the last report)
}

TEST(Timer, CounterMillisecondsTruncate) {
    FakeClockScope scope;
    // The frequency is set before Init, which queries it.
    scope.clock.frequency = 3000;
    timer.Init(TIMER_PERFORMANCE_COUNTER);
    scope.clock.counter += 5;  // 5 / 3000 s = 1.67 ms
    EXPECT_EQ(timer.Now(), 1u);
    // The total is truncated, not the separate steps: 10,800,005 / 3000 s is 3,600,001.67 ms.
    // Multiplying that count by 1000 does not fit in 32 bits, so the conversion needs wider
    // arithmetic.
    scope.clock.counter += 3000 * 3600;  // an hour later
    EXPECT_EQ(timer.Now(), 3600001u);
}

struct UnusableCase {
    const char* label;
    bool frequencyOk;
    uint64_t frequency;
    bool counterOk;
    uint16_t kind;
    uint32_t initResult;
};

void PrintTo(const UnusableCase& c, std::ostream* os) {
    *os << c.label;
}

class TimerUnusable : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(TimerUnusable, NoTickEverComesDue) {
    const UnusableCase& uc = GetParam();
    FakeClockScope scope;
    scope.clock.frequencyOk = uc.frequencyOk;
    scope.clock.frequency = uc.frequency;
    scope.clock.counterOk = uc.counterOk;
    EXPECT_EQ(timer.Init(uc.kind), uc.initResult);
    timer.SetInterval(1, 20);
    scope.clock.Advance(1000);
    scope.clock.counter += 1000000;  // even if the counter moves
    EXPECT_EQ(timer.Now(), 0u);
    EXPECT_EQ(timer.TicksDue(1), 0u);
}

// With the counter, Init returns 0 if either the frequency or the counter itself is unusable. An
// unknown kind still returns 1, so that result alone does not mean that time will advance.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimerUnusable,
    ::testing::Values(UnusableCase{"FrequencyQueryFails", false, 1000000, true, 0, 0},
                      UnusableCase{"FrequencyZero", true, 0, true, 0, 0},
                      UnusableCase{"CounterFails", true, 1000000, false, 0, 0},
                      UnusableCase{"UnknownKind", true, 1000000, true, 7, 1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Timer, SlotsOutOfRangeOrUnsetReportNothing) {
    FakeClockScope scope;
    timer.Init(TIMER_TICK_COUNT);
    timer.SetInterval(-1, 20);
    // kTimerSlots is one past the last valid slot, so this and -1 test both edges of the range.
    timer.SetInterval(kTimerSlots, 20);
    scope.clock.Advance(100);
    EXPECT_EQ(timer.TicksDue(-1), 0u);
    EXPECT_EQ(timer.TicksDue(kTimerSlots), 0u);
    EXPECT_EQ(timer.TicksDue(4), 0u);  // never set: no period
    // 0 is also the answer for a slot that is already due, so a caller cannot tell an unset slot
    // by this value.
    EXPECT_EQ(timer.MsUntilDue(4), 0u);
}

TEST(Timer, SettingASlotAgainDropsItsCarry) {
    FakeClockScope scope;
    timer.Init(TIMER_TICK_COUNT);
    timer.SetInterval(1, 20);
    scope.clock.Advance(30);
    // 30 ms is one and a half periods, so this ask leaves half a period in the slot. The asks
    // after the second SetInterval come 10 and 19 ms after it.
    EXPECT_EQ(timer.TicksDue(1), 1u);
    timer.SetInterval(1, 20);
    scope.clock.Advance(10);
    EXPECT_EQ(timer.TicksDue(1), 0u);
    scope.clock.Advance(9);
    EXPECT_EQ(timer.TicksDue(1), 0u);  // without the carry 19 ms is not yet a period
}

// 7 ms steps reach a full period at every third ask, at 21 ms. Dropping the extra 1 ms each time
// would give about 3333 ticks instead of 3500. The tolerance of one allows for the part still
// carried at the end and for rounding.
TEST(Timer, LongRunMatchesElapsedTime) {
    FakeClockScope scope;
    timer.Init(TIMER_PERFORMANCE_COUNTER);
    timer.SetInterval(1, 20);
    uint32_t total = 0;
    for (int i = 0; i < 10000; ++i) {
        scope.clock.Advance(7);
        total += timer.TicksDue(1);
    }
    EXPECT_NEAR(static_cast<double>(total), 70000.0 / 20.0, 1.0);
}

// No tick is collected here, so at 25 ms the slot is 5 ms overdue. The answer stops at 0 instead
// of wrapping to a huge unsigned number.
TEST(Timer, MsUntilDueCountsDown) {
    FakeClockScope scope;
    timer.Init(TIMER_TICK_COUNT);
    timer.SetInterval(1, 20);
    EXPECT_EQ(timer.MsUntilDue(1), 20u);
    scope.clock.Advance(15);
    EXPECT_EQ(timer.MsUntilDue(1), 5u);
    scope.clock.Advance(10);
    EXPECT_EQ(timer.MsUntilDue(1), 0u);
}

}  // namespace
