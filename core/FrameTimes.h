// SPDX-License-Identifier: GPL-3.0-or-later
// Frame times: how long each frame's work took (the glow pass, the clear, the drawing and the
// buffer swap), kept as a histogram of 50 us bins up to half a second, with the exact minimum
// and maximum beside it, so hours of frames take a fixed 40 kB. The main loop adds every frame
// to two records: one the General statistics page shows (the last whole second) and one the
// STATS_DUMP command prints and empties (for scripts and traces).
#pragma once

#include "base/CommandRegistry.h"

#include <cstdint>

constexpr double kFrameBinMs = 0.05;
constexpr int kFrameBins = 10000;  // 0 ... 500 ms; longer frames count in the last bin

struct FrameTimeSummary {
    uint32_t frames = 0;
    double minMs = 0.0;
    double medianMs = 0.0;
    double p95Ms = 0.0;
    double maxMs = 0.0;
};

struct FrameTimes {
    uint32_t counts[kFrameBins] = {};
    uint32_t frames = 0;
    double minMs = 0.0;
    double maxMs = 0.0;

    // A frame that took `ms` (negative or not a number counts as 0).
    void Add(double ms);
    // Nearest-rank quantiles: the middle of the bin that holds the ceil(q * n)-th shortest
    // frame, kept within the exact minimum and maximum (so one frame gives its own time); the
    // longest frame and any frame past the last bin give the exact maximum.
    FrameTimeSummary Summary() const;
    void Reset();
};

// The main loop's records (see the top of this file).
extern FrameTimes frameTimesPage;
extern FrameTimes frameTimesDump;
// What the page shows: the summary of the last whole second of frames.
extern FrameTimeSummary frameTimesShown;

// Seconds on the monotonic clock, for timing frames.
double FrameClockSeconds();
// Adds one frame's time to both records.
void RecordFrameTime(double ms);
// Called at every statistics refresh: every tenth one (a second) moves the page's record into
// frameTimesShown and empties it.
void RollFrameTimesPage();
// STATS_DUMP: one console line with the frames since the last dump, then empties the record.
// STATS_DUMP_AFTER N: the same line by itself once N more frames are drawn (right after the
// N-th buffer swap), so a script sees when the first frame was shown and how the frames went.
extern const CommandTable frameTimeCommands;
