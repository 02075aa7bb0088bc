// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a score into a seamless stereo loop: every note is rendered by its track's voice,
// panned, mixed dry and into a room reverb; whatever rings past the end of the piece (note
// releases and the reverb's tail) is folded back onto its start, so the last sample of the
// loop runs straight into the first. Only linear, time-invariant processing happens before
// the fold, which is what makes the folded loop the same as the piece played forever.
#pragma once

#include "tools/forge/Score.h"

#include <cstdint>
#include <vector>

struct StereoPcm {
    std::vector<float> left;
    std::vector<float> right;
    size_t Frames() const { return left.size(); }
};

// The number of frames of the score's loop at the synthesiser's rate.
size_t ScoreLoopFrames(const Score& score);

// Renders the score into exactly ScoreLoopFrames frames, tail folded onto the start.
void RenderScore(const Score& score, StereoPcm* out);

struct PcmLevels {
    float peak = 0.0f;      // largest magnitude, full scale = 1
    float rms = 0.0f;       // over both channels
    float maxStep = 0.0f;   // largest sample-to-sample change inside the loop
    float stepP999 = 0.0f;  // 99.9th percentile of the sample-to-sample changes
    float joinStep = 0.0f;  // change from the last frame to the first, the loop's join
};

PcmLevels MeasurePcm(const StereoPcm& pcm);

// Scales the loop to the target RMS level, but never so far that the peak passes the
// ceiling (both in dB below full scale). Returns the gain applied.
float NormalisePcm(StereoPcm* pcm, float targetRmsDb, float peakCeilingDb);

float ToDb(float linear);

// Interleaved 16-bit samples, rounded and clamped.
std::vector<int16_t> ToInt16(const StereoPcm& pcm);
