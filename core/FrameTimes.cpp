// SPDX-License-Identifier: GPL-3.0-or-later
// Frame-time histograms, their summaries and the STATS_DUMP command.
#include "core/FrameTimes.h"

#include "base/CommandRegistry.h"
#include "base/Console.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

// Sorts frame durations into two histograms and reads the minimum, median, 95th percentile and
// maximum back without keeping single times. RecordFrameTime feeds both records, but each is
// emptied on its own: the page's by RollFrameTimesPage, the dump's by RunStatsDump, so a dump
// leaves the page's figures alone. Static counters carry the start of the dump's span, the
// refreshes so far and the frames left before an automatic dump.
FrameTimes frameTimesPage;
FrameTimes frameTimesDump;
FrameTimeSummary frameTimesShown;

void FrameTimes::Add(double ms) {
    // The test is negated because every comparison with a NaN is false, so a NaN also becomes 0
    // before the cast to int.
    if (!(ms > 0.0)) {
        ms = 0.0;
    }
    const int bin = std::min(kFrameBins - 1, static_cast<int>(ms / kFrameBinMs));
    ++counts[bin];
    // The zeros left by Reset are not measurements, so the first frame replaces them; frames may
    // be raised only after both tests.
    minMs = frames == 0 ? ms : std::min(minMs, ms);
    maxMs = frames == 0 ? ms : std::max(maxMs, ms);
    ++frames;
}

FrameTimeSummary FrameTimes::Summary() const {
    FrameTimeSummary s;
    s.frames = frames;
    if (frames == 0) {
        return s;
    }
    s.minMs = minMs;
    s.maxMs = maxMs;
    auto quantile = [this](double q) {
        // Ten frames give rank 5 for the median and ceil(9.5) = 10 for p95, the longest frame.
        const uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(q * frames)));
        uint64_t seen = 0;
        int bin = 0;
        // The loop leaves out the last bin, so ending there means the bins before it hold fewer
        // than rank frames.
        for (; bin < kFrameBins - 1; ++bin) {
            seen += counts[bin];
            if (seen >= rank) {
                break;
            }
        }
        if (rank == frames || bin == kFrameBins - 1) {
            return maxMs;  // the longest frame, or one past the bins: only the maximum is exact
        }
        // Bin 333 stands for 16.675 ms; if the longest frame took 16.66 ms, that is returned
        // instead.
        const double middle = (bin + 0.5) * kFrameBinMs;
        return std::min(maxMs, std::max(minMs, middle));
    };
    s.medianMs = quantile(0.5);
    s.p95Ms = quantile(0.95);
    return s;
}

void FrameTimes::Reset() {
    std::fill(std::begin(counts), std::end(counts), 0u);
    frames = 0;
    minMs = 0.0;
    maxMs = 0.0;
}

double FrameClockSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

constexpr int kRefreshesPerRoll = 10;  // statistics refreshes (100 ms each) per page second
int refreshes = 0;
double dumpStart = -1.0;  // clock at the last dump (or the first frame)

void RunStatsDump(const CommandArguments&) {
    const double now = FrameClockSeconds();
    const FrameTimeSummary s = frameTimesDump.Summary();
    const double span = dumpStart < 0.0 ? 0.0 : now - dumpStart;
    if (s.frames == 0) {
        console.Print("Frame times: no frames since the last STATS_DUMP");
    } else {
        console.Printf("Frame times: %u in %.2f s, min %.2f median %.2f p95 %.2f max %.2f ms",
                       s.frames, span, s.minMs, s.medianMs, s.p95Ms, s.maxMs);
    }
    frameTimesDump.Reset();
    dumpStart = now;
}

// STATS_DUMP_AFTER: frames still to draw before the dump prints by itself (0: none asked).
uint32_t framesBeforeDump = 0;

void RunStatsDumpAfter(const CommandArguments& args) {
    char* end = nullptr;
    const long frames = std::strtol(args.value[0], &end, 10);
    // Text after the number is refused, as is an overflowing number, which strtol clamps to a
    // limit of long. A refusal leaves an earlier countdown running.
    if (end == args.value[0] || *end != '\0' || frames < 1 || frames > 1000000) {
        console.Printf("STATS_DUMP_AFTER: \"%s\" is not a frame count from 1 to 1000000",
                       args.value[0]);
        return;
    }
    framesBeforeDump = static_cast<uint32_t>(frames);
}

void UsageStatsDumpAfter() {
    console.Print("STATS_DUMP_AFTER <frames> (prints STATS_DUMP once they are drawn)");
}

constexpr CommandRow kRows[] = {
    {"STATS_DUMP", {}, RunStatsDump, nullptr, nullptr, CMD_WHOLE_LINE},
    {"STATS_DUMP_AFTER", {" "}, RunStatsDumpAfter, UsageStatsDumpAfter, nullptr, 0},
};

}  // namespace

const CommandTable frameTimeCommands = TableOf(kRows);

void RecordFrameTime(double ms) {
    if (dumpStart < 0.0) {
        dumpStart = FrameClockSeconds();
    }
    frameTimesPage.Add(ms);
    frameTimesDump.Add(ms);
    // The frame is already recorded, so the dump includes the N-th one; testing for zero first
    // keeps the unsigned counter from wrapping.
    if (framesBeforeDump != 0 && --framesBeforeDump == 0) {
        RunStatsDump(CommandArguments());
    }
}

void RollFrameTimesPage() {
    if (++refreshes < kRefreshesPerRoll) {
        return;
    }
    refreshes = 0;
    frameTimesShown = frameTimesPage.Summary();
    frameTimesPage.Reset();
}
