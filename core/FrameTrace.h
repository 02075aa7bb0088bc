// SPDX-License-Identifier: GPL-3.0-or-later
// FRAME_TRACE <seconds>: for the next seconds (1 to 60) every frame the loop presents is timed
// and compared with the one before; at the end one console line tells the frames, their
// times (min, median, max in ms) and how many repeated the picture before them (no tick ran
// and no time passed between them, so they showed the same blend of the same two ticks).
// scripts/frame-trace runs it over level 1 in play. Nothing is written to any file.
#pragma once

struct CommandTable;

extern const CommandTable frameTraceCommands;

// The main loop's calls: after each game tick, after each presented frame.
void FrameTraceTick();
void FrameTraceFrame();
