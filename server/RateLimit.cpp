// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/RateLimit.h"

#include <algorithm>

// Takes one token per allowed request from the address's bucket, which starts full and is topped
// up only when that address asks again. With perSecond 2 and burst 5, an empty bucket asked 500 ms
// later holds one token and lets one request through.
bool RateLimit::Allow(const std::string& address, int64_t nowMs) {
    if (perSecond <= 0.0) {
        return true;
    }
    std::lock_guard<std::mutex> lock(mutex);
    auto found = buckets.find(address);
    if (found == buckets.end()) {
        if (buckets.size() >= kMaxAddresses) {
            // Dropping a bucket that would be full again loses nothing: a new one starts at burst
            // too.
            for (auto it = buckets.begin(); it != buckets.end();) {
                const double refilled = it->second.tokens + (nowMs - it->second.lastMs) * perSecond / 1000.0;
                it = refilled >= burst ? buckets.erase(it) : std::next(it);
            }
            if (buckets.size() >= kMaxAddresses) {
                buckets.clear();
            }
        }
        found = buckets.emplace(address, Bucket{burst, nowMs}).first;
    }
    Bucket& b = found->second;
    b.tokens = std::min(burst, b.tokens + (nowMs - b.lastMs) * perSecond / 1000.0);
    b.lastMs = nowMs;
    if (b.tokens < 1.0) {
        return false;
    }
    b.tokens -= 1.0;
    return true;
}
