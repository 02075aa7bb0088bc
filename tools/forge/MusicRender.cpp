// SPDX-License-Identifier: GPL-3.0-or-later
// Score rendering, the room reverb, the loop fold and level measurement.
#include "tools/forge/MusicRender.h"

#include <algorithm>
#include <cmath>

namespace {

// Each note passes from a mono voice to the finished loop through shared buffers. RenderScore adds
// the panned voices to left and right buffers longer than the loop by the tail, and to a mono send
// buffer. Room reads the send and adds its wet signal onto the same left and right, and only then
// is the part past the loop's end added to the start. MeasurePcm reads a finished loop,
// NormalisePcm scales it in place from those figures, and ToInt16 comes last, since its rounding
// and clamping cannot be undone.
constexpr double kPi = 3.14159265358979323846;

// A Schroeder-Moorer room: eight damped comb filters in parallel and four all-passes in
// series per channel, the right channel's delays a little longer for width.
class Room {
public:
    Room(float roomSize, float damp) {
        static const int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static const int kAllpasses[4] = {556, 441, 341, 225};
        constexpr int kSpread = 23;
        // Room sizes from 0 to 1 give a feedback of 0.7 to 0.98. It has to stay below 1, or the
        // combs would never die away.
        feedback_ = roomSize * 0.28f + 0.7f;
        damp_ = damp * 0.4f;
        for (int ch = 0; ch < 2; ++ch) {
            for (int i = 0; i < 8; ++i) {
                combs_[ch][i].line.assign(kCombs[i] + ch * kSpread, 0.0f);
            }
            for (int i = 0; i < 4; ++i) {
                allpasses_[ch][i].line.assign(kAllpasses[i] + ch * kSpread, 0.0f);
            }
        }
    }

    // Runs the mono input through the room; adds the wet stereo output.
    void Process(const std::vector<float>& in, std::vector<float>& left, std::vector<float>& right,
                 float level) {
        constexpr float kInputGain = 0.015f;
        constexpr float kWet = 3.0f;
        // The wet signal is added to what left and right already hold, so both must be at least as
        // long as in; nothing is resized here.
        for (size_t i = 0; i < in.size(); ++i) {
            const float x = in[i] * kInputGain;
            float out[2] = {0.0f, 0.0f};
            for (int ch = 0; ch < 2; ++ch) {
                float acc = 0.0f;
                for (Comb& c : combs_[ch]) {
                    acc += c.Run(x, feedback_, damp_);
                }
                for (Allpass& a : allpasses_[ch]) {
                    acc = a.Run(acc);
                }
                out[ch] = acc;
            }
            // A little cross-feed keeps the two sides from sounding like two rooms.
            left[i] += level * kWet * (out[0] * 0.85f + out[1] * 0.15f);
            right[i] += level * kWet * (out[1] * 0.85f + out[0] * 0.15f);
        }
    }

private:
    struct Comb {
        std::vector<float> line;
        size_t pos = 0;
        float store = 0.0f;
        float Run(float x, float feedback, float damp) {
            // Reading before writing makes the delay exactly one line length. The low-pass in
            // store has a gain of 1 at zero frequency, so high tones fade faster than low ones and
            // feedback sets the longest decay.
            const float y = line[pos];
            store = y * (1.0f - damp) + store * damp;
            line[pos] = x + store * feedback;
            pos = pos + 1 == line.size() ? 0 : pos + 1;
            return y;
        }
    };
    struct Allpass {
        std::vector<float> line;
        size_t pos = 0;
        float Run(float x) {
            const float b = line[pos];
            line[pos] = x + b * 0.5f;
            pos = pos + 1 == line.size() ? 0 : pos + 1;
            return b - x;
        }
    };
    Comb combs_[2][8];
    Allpass allpasses_[2][4];
    float feedback_ = 0.0f;
    float damp_ = 0.0f;
};

// Pitched voices spread a little across the stereo field by pitch, like a piano's strings.
float NotePan(const ScoreTrack& track, const ScoreNote& note) {
    float pan = track.pan;
    if (track.instrument == SI_PIANO || track.instrument == SI_MARIMBA || track.instrument == SI_BELL) {
        pan += (note.pitch - 66.0f) / 40.0f * 0.35f;
    }
    // RenderScore turns the pan into an angle of 0 to 90 degrees; a pan outside -1 to 1 would give
    // one side a negative gain.
    return std::clamp(pan, -1.0f, 1.0f);
}

}  // namespace

size_t ScoreLoopFrames(const Score& score) {
    return static_cast<size_t>(std::llround(score.LengthSeconds() * kSynthRate));
}

void RenderScore(const Score& score, StereoPcm* out) {
    const size_t frames = ScoreLoopFrames(score);
    const size_t total = frames + static_cast<size_t>(std::ceil(score.tailSeconds * kSynthRate));
    std::vector<float> left(total, 0.0f), right(total, 0.0f), send(total, 0.0f);
    std::vector<float> scratch;
    for (size_t i = 0; i < score.notes.size(); ++i) {
        const ScoreNote& n = score.notes[i];
        const ScoreTrack& track = score.tracks[n.track];
        SynthNote voice;
        voice.instrument = track.instrument;
        voice.pitch = n.pitch;
        voice.length = score.Seconds(n.length);
        voice.velocity = n.velocity;
        scratch.clear();
        const size_t len = RenderSynthNote(voice, static_cast<uint32_t>(i * 7919u + n.track), scratch);
        const size_t at = static_cast<size_t>(std::llround(score.Seconds(n.start) * kSynthRate));
        // Constant-power panning: pan 0 gives 45 degrees, where cosine and sine are 0.7071, and
        // the factor 1.41421356 brings both gains back to 1. Pan -1 gives 1.41 on the left and 0
        // on the right.
        const float angle = static_cast<float>((NotePan(track, n) + 1.0f) * kPi / 4.0);
        const float gl = track.gain * std::cos(angle) * 1.41421356f;
        const float gr = track.gain * std::sin(angle) * 1.41421356f;
        const float gs = track.gain * track.reverb;
        // A note longer than the rendered tail wraps into the loop's start as it would when
        // the piece repeats.
        for (size_t k = 0; k < len; ++k) {
            size_t j = at + k;
            // Stepping back by frames, not total, keeps the place within the loop: with 1000 loop
            // frames and 1200 in total, position 1250 becomes 250.
            while (j >= total) {
                j -= frames;
            }
            left[j] += scratch[k] * gl;
            right[j] += scratch[k] * gr;
            send[j] += scratch[k] * gs;
        }
    }
    Room room(score.reverbRoom, score.reverbDamp);
    // The reverb runs before the fold so that its tail is folded too. It stops after total
    // samples, so what still rings beyond tailSeconds is dropped.
    room.Process(send, left, right, score.reverbLevel);
    // Fold everything past the loop's end onto its start.
    out->left.assign(left.begin(), left.begin() + frames);
    out->right.assign(right.begin(), right.begin() + frames);
    // The modulo covers a tail longer than the loop: with 1000 loop frames, position 2300 lands on
    // 300.
    for (size_t j = frames; j < total; ++j) {
        out->left[j % frames] += left[j];
        out->right[j % frames] += right[j];
    }
}

PcmLevels MeasurePcm(const StereoPcm& pcm) {
    PcmLevels levels;
    const size_t n = pcm.Frames();
    if (n == 0) {
        return levels;
    }
    double sum = 0.0;
    std::vector<float> steps;
    steps.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        for (const std::vector<float>* ch : {&pcm.left, &pcm.right}) {
            const float v = (*ch)[i];
            levels.peak = std::max(levels.peak, std::fabs(v));
            sum += static_cast<double>(v) * v;
            if (i + 1 < n) {
                steps.push_back(std::fabs((*ch)[i + 1] - v));
            }
        }
    }
    levels.rms = static_cast<float>(std::sqrt(sum / (2.0 * n)));
    levels.joinStep = std::max(std::fabs(pcm.left[0] - pcm.left[n - 1]),
                               std::fabs(pcm.right[0] - pcm.right[n - 1]));
    if (!steps.empty()) {
        levels.maxStep = *std::max_element(steps.begin(), steps.end());
        // With 2000 steps k is 1998; with 1000 or fewer it is the last index, so the percentile
        // equals maxStep. nth_element puts the right value at k without a full sort.
        const size_t k = std::min(steps.size() - 1, steps.size() * 999 / 1000);
        std::nth_element(steps.begin(), steps.begin() + k, steps.end());
        levels.stepP999 = steps[k];
    }
    return levels;
}

float ToDb(float linear) { return 20.0f * std::log10(std::max(linear, 1e-9f)); }

float NormalisePcm(StereoPcm* pcm, float targetRmsDb, float peakCeilingDb) {
    const PcmLevels levels = MeasurePcm(*pcm);
    // Silence or an empty loop has no level to scale from; returning here avoids a division by
    // zero.
    if (levels.rms <= 0.0f || levels.peak <= 0.0f) {
        return 1.0f;
    }
    const float byRms = std::pow(10.0f, targetRmsDb / 20.0f) / levels.rms;
    const float byPeak = std::pow(10.0f, peakCeilingDb / 20.0f) / levels.peak;
    // With an RMS of 0.05, a peak of 0.6 and targets of -20 and -1 dB, byRms is 0.1 / 0.05 = 2 and
    // byPeak 0.891 / 0.6 = 1.49, so the ceiling wins.
    const float gain = std::min(byRms, byPeak);
    for (size_t i = 0; i < pcm->Frames(); ++i) {
        pcm->left[i] *= gain;
        pcm->right[i] *= gain;
    }
    return gain;
}

std::vector<int16_t> ToInt16(const StereoPcm& pcm) {
    std::vector<int16_t> out(pcm.Frames() * 2);
    for (size_t i = 0; i < pcm.Frames(); ++i) {
        // 1.0 becomes 32767 and -1.0 becomes -32767, while -1.2 would be -39320 and is clamped to
        // -32768.
        out[2 * i] = static_cast<int16_t>(std::clamp(std::lround(pcm.left[i] * 32767.0f), -32768L, 32767L));
        out[2 * i + 1] = static_cast<int16_t>(std::clamp(std::lround(pcm.right[i] * 32767.0f), -32768L, 32767L));
    }
    return out;
}
