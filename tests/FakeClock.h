// SPDX-License-Identifier: GPL-3.0-or-later
// A clock the tests move by hand, installed as the timer's clock for the life of a fixture.
#pragma once

#include "base/Timer.h"
#include "platform/System.h"

#include <cstdint>

struct FakeClock {
    bool frequencyOk = true;
    bool counterOk = true;
    uint64_t frequency = 1000000;   // counter ticks per second
    uint64_t counter = 5000000;
    uint32_t tickCount = 1000;      // the 32-bit millisecond count

    static FakeClock* current;

    // Moves both clocks on by whole milliseconds.
    void Advance(uint32_t ms) {
        counter += static_cast<uint64_t>(ms) * frequency / 1000;
        tickCount += ms;
    }

    static int Read(int query, uint64_t* value) {
        FakeClock* c = current;
        switch (query) {
        case CLOCK_FREQUENCY:
            *value = c->frequency;
            return c->frequencyOk ? 1 : 0;
        case CLOCK_COUNTER:
            *value = c->counter;
            return c->counterOk ? 1 : 0;
        case CLOCK_TICK_COUNT:
            *value = c->tickCount;
            return 1;
        default:
            return 0;
        }
    }
};

inline FakeClock* FakeClock::current = nullptr;

// Installs a fresh fake clock and a fresh timer; puts the real clock back afterwards.
class FakeClockScope {
public:
    FakeClockScope() {
        FakeClock::current = &clock;
        timerClock = FakeClock::Read;
        timer = Timer();
    }
    ~FakeClockScope() {
        timerClock = PlatformClock;
        FakeClock::current = nullptr;
        timer = Timer();
    }
    FakeClock clock;
};
