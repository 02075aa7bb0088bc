// SPDX-License-Identifier: GPL-3.0-or-later
// Worker pool sizing from the process's CPU affinity.
#include "base/WorkerCount.h"

#include <sched.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// A whole positive number below 4096, or 0.
unsigned PositiveNumber(const char* text) {
    // strtol would accept leading spaces, signs and zeros, so the first character must be 1 to 9.
    // Text after the digits is ignored: "8 -k" gives 8.
    if (text == nullptr || *text < '1' || *text > '9') {
        return 0;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // An overflowing number comes back from strtol as LONG_MAX and is refused here too.
    if (value <= 0 || value >= 4096) {
        return 0;
    }
    return static_cast<unsigned>(value);
}

}  // namespace

unsigned AffinityCpuCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return 0;
    }
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 0;
}

unsigned JobsFromMakeFlags(const char* makeFlags) {
    if (makeFlags == nullptr) {
        return 0;
    }
    for (const char* p = makeFlags; *p != '\0'; ++p) {
        // Options count only at the start of a word, so the "-j4" inside "a-j4" is skipped.
        const bool wordStart = p == makeFlags || p[-1] == ' ';
        if (!wordStart) {
            continue;
        }
        if (std::strncmp(p, "--jobs=", 7) == 0) {
            return PositiveNumber(p + 7);
        }
        if (p[0] == '-' && p[1] == 'j') {
            const char* q = p + 2;
            while (*q == ' ') {
                ++q;
            }
            // The first job option decides: a bare "-j" gives 0 and later words are not read.
            return PositiveNumber(q);
        }
    }
    return 0;
}

unsigned WorkerCount() {
    const unsigned forced = PositiveNumber(std::getenv("HALVEK_JOBS"));
    if (forced != 0) {
        return forced;
    }
    const unsigned allowed = AffinityCpuCount();
    if (allowed != 0) {
        return allowed;
    }
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    const unsigned reported = std::thread::hardware_concurrency();
    return reported != 0 ? reported : 1;
}
