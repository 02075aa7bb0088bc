// SPDX-License-Identifier: GPL-3.0-or-later
// The timer: clock kinds, milliseconds since Init and the interval slots with their carried
// fractions.
#include "base/Timer.h"

#include <chrono>

// Turns raw clock readings into milliseconds since Init, and those into counts of whole periods
// for each slot. Readings are taken through timerClock, so replacing that pointer changes the time
// source for all of Timer. Init comes before SetInterval, because a slot stores its start on Now's
// scale and Init leaves the slots untouched. TicksDue consumes the elapsed time, while MsUntilDue
// only looks at it.
int StandardClock(int query, uint64_t* value) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    switch (query) {
    case CLOCK_FREQUENCY:
        *value = 1000000000u;
        return 1;
    case CLOCK_COUNTER:
        *value = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
        return 1;
    case CLOCK_TICK_COUNT:
        *value = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
        return 1;
    default:
        return 0;
    }
}

TimerClockFunction timerClock = StandardClock;
Timer timer;

namespace {

bool ValidSlot(int slot) {
    return slot >= 0 && slot < kTimerSlots;
}

}  // namespace

uint32_t Timer::Init(uint16_t kind) {
    clockKind = kind;
    if (kind == TIMER_PERFORMANCE_COUNTER) {
        uint64_t value = 0;
        // Now divides by the frequency, so a zero one counts as a failed read; the stored 0 then
        // makes Now return 0.
        if (!timerClock(CLOCK_FREQUENCY, &value) || value == 0) {
            frequency = 0;
            return 0;
        }
        frequency = static_cast<int64_t>(value);
        if (!timerClock(CLOCK_COUNTER, &value)) {
            return 0;
        }
        startCounter = static_cast<int64_t>(value);
        return 1;
    }
    if (kind == TIMER_TICK_COUNT) {
        uint64_t value = 0;
        timerClock(CLOCK_TICK_COUNT, &value);
        startTickCount = static_cast<uint32_t>(value);
        return 1;
    }
    return 1;
}

uint32_t Timer::Now() {
    uint64_t value = 0;
    if (clockKind == TIMER_PERFORMANCE_COUNTER) {
        if (frequency == 0 || !timerClock(CLOCK_COUNTER, &value)) {
            return 0;
        }
        const int64_t ticks = static_cast<int64_t>(value) - startCounter;
        const double ms = static_cast<double>(ticks) / static_cast<double>(frequency) * 1000.0;
        // Truncated toward zero, then kept to 32 bits.
        return static_cast<uint32_t>(static_cast<int64_t>(ms));
    }
    if (clockKind == TIMER_TICK_COUNT) {
        if (!timerClock(CLOCK_TICK_COUNT, &value)) {
            return 0;
        }
        // Unsigned subtraction holds across the wrap: a start of 4294967290 and a reading of 10
        // give 16.
        return static_cast<uint32_t>(value) - startTickCount;
    }
    return 0;
}

// Restarts the slot from now and drops its carried fraction; a period of 0 switches it off.
void Timer::SetInterval(int slot, uint32_t periodMs) {
    if (!ValidSlot(slot)) {
        return;
    }
    remainder[slot] = 0.0f;
    lastTime[slot] = Now();
    period[slot] = periodMs;
}

uint32_t Timer::TicksDue(int slot) {
    if (!ValidSlot(slot) || period[slot] == 0) {
        return 0;
    }
    const uint32_t elapsed = Now() - lastTime[slot];
    // Returning before lastTime moves lets short waits add up to a full period.
    if (elapsed < period[slot]) {
        return 0;
    }
    // With a 20 ms period, 50 ms gives 2.5: 2 is returned and 0.5 kept. Another 30 ms gives 0.5 +
    // 1.5, so 2 again.
    remainder[slot] = static_cast<float>(
        static_cast<double>(remainder[slot]) +
        static_cast<double>(elapsed) / static_cast<double>(period[slot]));
    // A float at 2^32 would not convert; no real interval gets there, but keep it defined.
    const float whole = remainder[slot] < 4294967040.0f ? remainder[slot] : 4294967040.0f;
    const uint32_t n = static_cast<uint32_t>(whole);
    // A fresh reading, not lastTime + n * period: the fraction lives in the remainder.
    lastTime[slot] = Now();
    remainder[slot] = remainder[slot] - static_cast<float>(n);
    return n;
}

uint32_t Timer::MsUntilDue(int slot) {
    if (!ValidSlot(slot) || period[slot] == 0) {
        return 0;
    }
    const uint32_t elapsed = Now() - lastTime[slot];
    // Leaves out the carried fraction, matching the test in TicksDue.
    return elapsed >= period[slot] ? 0 : period[slot] - elapsed;
}
