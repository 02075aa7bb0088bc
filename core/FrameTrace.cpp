// SPDX-License-Identifier: GPL-3.0-or-later
// The frame-time trace.
#include "core/FrameTrace.h"

#include "base/CommandRegistry.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"
#include "base/Timer.h"
#include "core/MainLoop.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Measures the gaps between drawn frames for a set number of seconds, then prints one summary.
// RunFrameTrace starts a fresh state, FrameTraceTick counts game ticks, and FrameTraceFrame stores
// each gap and calls Report once the time is up. The end is noticed only when a frame is drawn.
constexpr int kMaxTraceSeconds = 60;
constexpr size_t kMaxTraceFrames = 60 * 1000;  // a minute at 1000 frames a second

struct FrameTraceState {
    uint8_t running = 0;
    uint32_t endsAt = 0;          // timer ms
    uint32_t lastFrame = 0;       // timer ms of the frame before
    uint32_t ticksSince = 0;      // game ticks since the frame before
    uint32_t repeated = 0;
    uint32_t frames = 0;
    std::vector<uint32_t> times;  // ms between frames
};
FrameTraceState trace;

void Report() {
    trace.running = 0;
    std::vector<uint32_t>& t = trace.times;
    // A gap needs two frames, so a trace that saw a single frame ends here too.
    if (t.empty()) {
        console.Print("Frame trace: no frames");
        return;
    }
    std::sort(t.begin(), t.end());
    // With an even count the median is the upper middle value: of four gaps, t[2], the third
    // shortest.
    console.Printf("Frame trace: %u frames, frame time min %u median %u max %u ms, %u repeated pictures",
                   trace.frames, t.front(), t[t.size() / 2], t.back(), trace.repeated);
}

void UsageFrameTrace() {
    console.Printf("FRAME_TRACE <1-%d>", kMaxTraceSeconds);
}

void RunFrameTrace(const CommandArguments& args) {
    const int seconds = CommandInteger(args.value[0]);
    if (seconds < 1 || seconds > kMaxTraceSeconds) {
        UsageFrameTrace();
        return;
    }
    trace = FrameTraceState();
    trace.running = 1;
    trace.endsAt = timer.Now() + static_cast<uint32_t>(seconds) * 1000u;
    trace.ticksSince = 1;  // the first frame repeats nothing
    console.Printf("Frame trace: %d s", seconds);
}

constexpr CommandRow kRows[] = {
    {"FRAME_TRACE", {" "}, RunFrameTrace, UsageFrameTrace, nullptr, 0},
};

}  // namespace

const CommandTable frameTraceCommands = TableOf(kRows);

void FrameTraceTick() {
    ++trace.ticksSince;
}

void FrameTraceFrame() {
    if (trace.running == 0) {
        return;
    }
    const uint32_t now = timer.Now();
    if (trace.frames > 0) {
        if (trace.ticksSince == 0 && now == trace.lastFrame) {
            ++trace.repeated;
        }
        // Past the cap, frames and repeats are still counted but their gaps no longer enter the
        // statistics.
        if (trace.times.size() < kMaxTraceFrames) {
            trace.times.push_back(now - trace.lastFrame);
        }
    }
    ++trace.frames;
    trace.lastFrame = now;
    trace.ticksSince = 0;
    // The signed difference stays right when the millisecond clock wraps: with endsAt 5 and now
    // 4294967290 it is -11, so the trace goes on.
    if (static_cast<int32_t>(now - trace.endsAt) >= 0) {
        Report();
    }
}
