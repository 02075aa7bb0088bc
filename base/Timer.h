// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's only clock: milliseconds since Timer::Init and ten interval slots. Asking a slot
// how many whole periods passed since it last reported (Timer::TicksDue) drives the 20 ms game
// tick and the 100 ms statistics refresh; the fraction of a period is carried to the next ask.
//
// The clock is read through one replaceable function (timerClock), the real one by default;
// tests install a clock they control.
#pragma once

#include <cstdint>

constexpr int kTimerSlots = 10;

enum TimerClockKind {
    TIMER_PERFORMANCE_COUNTER = 0,
    TIMER_TICK_COUNT = 1,  // 32-bit millisecond count; differences survive its wrap
};

// What the timer asks of its clock.
enum ClockQuery {
    CLOCK_FREQUENCY = 0,   // performance-counter ticks per second
    CLOCK_COUNTER = 1,     // performance-counter value
    CLOCK_TICK_COUNT = 2,  // milliseconds since the system started, 32 bits, wrapping
};

// Returns 1 with *value set for a ClockQuery, 0 when the read fails.
typedef int (*TimerClockFunction)(int query, uint64_t* value);
extern TimerClockFunction timerClock;

// The default clock: the standard library's monotonic clock in nanoseconds (the same clock
// SDL's counter reads on Linux), its milliseconds as the 32-bit tick count.
int StandardClock(int query, uint64_t* value);

struct Timer {
    int64_t frequency = 0;         // performance-counter ticks per second
    int64_t startCounter = 0;      // counter value at Init
    uint32_t startTickCount = 0;   // tick count at Init (tick-count clock only)
    uint16_t clockKind = 0;        // TimerClockKind; any other value reads 0
    float remainder[kTimerSlots] = {};   // fraction of a period carried per slot
    uint32_t lastTime[kTimerSlots] = {}; // Now when the slot was set or last reported ticks
    uint32_t period[kTimerSlots] = {};   // milliseconds per slot

    // 1 when the clock is usable; 0 when the performance counter cannot be read (kind 0 is
    // kept, so Now stays 0 and no tick ever comes due).
    uint32_t Init(uint16_t kind);
    uint32_t Now();
    void SetInterval(int slot, uint32_t periodMs);
    // Whole periods elapsed since the slot last reported; the fraction carries over.
    // A slot out of range or without a period reports 0.
    uint32_t TicksDue(int slot);
    // Milliseconds until the slot's next period is complete (0 when due or unset).
    uint32_t MsUntilDue(int slot);
};

extern Timer timer;
