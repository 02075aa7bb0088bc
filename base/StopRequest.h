// SPDX-License-Identifier: GPL-3.0-or-later
// The request to end the program that comes from outside its loop: a quit signal (SIGTERM,
// SIGINT, SIGHUP). The signal handler raises it; the main loop ends at its next pass, and the
// long steps that would keep it from getting there (a location load with its texture preload,
// the lightmap bake and its worker threads) poll it and stop early, leaving what they were
// about to replace as it was. It lives at the bottom so that every layer can poll it; raising
// it is lock-free and so safe inside a signal handler.
#pragma once

#include <atomic>

struct StopRequest {
    std::atomic<int> raised{0};

    void Raise() { raised.store(1, std::memory_order_relaxed); }
    bool Raised() const { return raised.load(std::memory_order_relaxed) != 0; }
    // Only tests lower it again: once raised the program is ending.
    void Clear() { raised.store(0, std::memory_order_relaxed); }
};
static_assert(std::atomic<int>::is_always_lock_free, "raised from a signal handler");

extern StopRequest stopRequest;
