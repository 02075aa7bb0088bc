// SPDX-License-Identifier: GPL-3.0-or-later
// A rate limit per client address: a bucket of `burst` requests refilled at `perSecond`; a
// request finding it empty is refused (429). The table of addresses is bounded: when full, the
// addresses whose buckets have refilled are forgotten first, then the whole table.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

struct RateLimit {
    double perSecond = 0.0;  // 0: no limit
    double burst = 0.0;

    // False when the address has used up its requests; nowMs is a steady clock.
    bool Allow(const std::string& address, int64_t nowMs);

private:
    struct Bucket {
        double tokens = 0.0;
        int64_t lastMs = 0;
    };
    static constexpr size_t kMaxAddresses = 10000;
    std::mutex mutex;
    std::map<std::string, Bucket> buckets;
};
