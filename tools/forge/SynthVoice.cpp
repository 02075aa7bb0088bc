// SPDX-License-Identifier: GPL-3.0-or-later
// Synthesiser voices. Tonal voices are additive (a bank of decaying partials run by phasor
// recurrences, cheap enough for whole scores) or subtractive (band-limited oscillators through
// a state-variable filter); drums are shaped noise and swept sines.
#include "tools/forge/SynthVoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The rate as a float, for envelope and time formulas worked in single precision.
constexpr float kRate = static_cast<float>(kSynthRate);

struct NameEntry {
    const char* name;
    int value;
};

constexpr NameEntry kInstrumentNames[] = {
    {"piano", SI_PIANO}, {"bass", SI_BASS},       {"lead", SI_LEAD}, {"pad", SI_PAD},
    {"marimba", SI_MARIMBA}, {"bell", SI_BELL}, {"drums", SI_DRUMS},
};
// FindName is given SI_COUNT as the table's length, so a table shorter than the enum would be read
// past its end. A new instrument without a name stops the build here.
static_assert(sizeof(kInstrumentNames) / sizeof(kInstrumentNames[0]) == SI_COUNT);

constexpr NameEntry kDrumNames[] = {
    {"kick", SD_KICK}, {"snare", SD_SNARE}, {"hat", SD_HAT},   {"openhat", SD_OPEN_HAT},
    {"crash", SD_CRASH}, {"clap", SD_CLAP}, {"tom", SD_TOM}, {"shaker", SD_SHAKER},
};
// The same guard for the drums, whose lookup runs to SD_COUNT.
static_assert(sizeof(kDrumNames) / sizeof(kDrumNames[0]) == SD_COUNT);

// Rounds down to whole samples. Negative times become zero, since converting a negative number to
// size_t would not give a usable length.
size_t Samples(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * kSynthRate); }

// Adds a voice's rendered samples into out at the given gain, growing out to hold them;
// returns the voice's length.
size_t MixInto(std::vector<float>& out, const std::vector<float>& voice, float gain) {
    // The buffer grows but never shrinks, and the new part starts silent. Mixing begins at sample
    // 0, so a short voice added to a longer buffer leaves the rest of it as it was.
    if (out.size() < voice.size()) {
        out.resize(voice.size(), 0.0f);
    }
    for (size_t i = 0; i < voice.size(); ++i) {
        out[i] += voice[i] * gain;
    }
    return voice.size();
}

// One decaying sinusoid added to out[0..n): amplitude amp·(mix·e^(-t/fastTau) +
// (1-mix)·e^(-t/slowTau)), frequency hz, starting phase phase.
struct Partial {
    double hz;
    float amp;
    float fastTau;
    float slowTau;
    float mix;  // share of the fast stage
    double phase;
};

void AddPartial(const Partial& p, float* out, size_t n) {
    // Partials close to half the sample rate would fold back as false tones, so they are dropped,
    // as are frequencies of zero or below. Callers can therefore ask for high partials without
    // checking each one.
    if (p.hz <= 0.0 || p.hz >= kSynthRate * 0.45) {
        return;
    }
    // The pair (c, s) is a point on the unit circle turned by w radians per sample. That costs
    // four multiplications in place of a sine call, and s is the wave itself.
    const double w = 2.0 * kPi * p.hz / kSynthRate;
    const double cw = std::cos(w), sw = std::sin(w);
    double c = std::cos(p.phase), s = std::sin(p.phase);
    double e1 = p.amp * p.mix, e2 = p.amp * (1.0f - p.mix);
    // A per-sample factor that multiplies up to 1/e after fastTau seconds. Both time constants
    // must be above zero.
    const double d1 = std::exp(-1.0 / (p.fastTau * kRate));
    const double d2 = std::exp(-1.0 / (p.slowTau * kRate));
    for (size_t i = 0; i < n; ++i) {
        out[i] += static_cast<float>(s * (e1 + e2));
        // The new cosine is held aside because the next line still needs the old one.
        const double nc = c * cw - s * sw;
        s = s * cw + c * sw;
        c = nc;
        e1 *= d1;
        e2 *= d2;
        // Done once every 1024 samples to keep the inner loop cheap. The same check ends the loop
        // once both decay stages together are below a millionth, so a long buffer costs little
        // after the partial has died away.
        if ((i & 1023) == 1023) {
            // Keep the phasor on the unit circle against rounding drift.
            const double r = 1.0 / std::sqrt(c * c + s * s);
            c *= r;
            s *= r;
            if (e1 + e2 < 1e-6) {
                break;
            }
        }
    }
}

// Raised-cosine fade-in over `attack` seconds and exponential release after `held` seconds
// reaching silence at `held + releaseLength`; multiplies out in place.
void ApplyGate(float* out, size_t n, double attack, double held, double releaseTau,
               double releaseLength) {
    // At least one sample, which keeps the division by a valid. If the note is held for less than
    // the attack, fade-in and release overlap and their gains multiply: a pad note of 0.1 s starts
    // its release while its 0.25 s fade-in is still rising.
    const size_t a = std::min(n, std::max<size_t>(1, Samples(attack)));
    for (size_t i = 0; i < a; ++i) {
        out[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * (i + 0.5) / a));
    }
    // Both ends are cut to the buffer, so a voice shorter than its gate is simply released less
    // far. When the two are equal the loop does not run, and the division by their difference is
    // never reached.
    const size_t off = std::min(n, Samples(held));
    const size_t end = std::min(n, off + Samples(releaseLength));
    const double d = std::exp(-1.0 / (releaseTau * kSynthRate));
    double g = 1.0;
    for (size_t i = off; i < end; ++i) {
        // The exponential is bent to reach exactly zero at the end, so no tail is cut.
        const double rest = static_cast<double>(end - i) / static_cast<double>(end - off);
        // The factor stays at 1 for the first three quarters of the release and then falls in a
        // straight line. With a release length of six time constants the exponential alone would
        // stop at e^-6, about 0.0025, which is small but still a step.
        out[i] *= static_cast<float>(g * std::min(1.0, rest * 4.0));
        g *= d;
    }
    for (size_t i = end; i < n; ++i) {
        out[i] = 0.0f;
    }
}

// Deterministic per-note detune and phase from the seed.
float SeedUnit(uint32_t seed, uint32_t salt) {
    // Unsigned arithmetic wraps, so the result is the same on every run. Callers pass a different
    // salt for each value they want from one seed.
    uint32_t x = seed * 0x9E3779B1u + salt * 0x85EBCA77u + 0x165667B1u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    // The low 24 bits fit a float exactly, so the result is at least 0 and always below 1, as an
    // oscillator phase needs.
    return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0x1000000);
}

size_t RenderPiano(const SynthNote& note, uint32_t seed, std::vector<float>& out) {
    const double f0 = MidiToHz(note.pitch);
    const float vel = std::clamp(note.velocity, 0.0f, 1.0f);
    // Low strings ring for seconds, high ones briefly.
    const float tau = std::clamp(static_cast<float>(4.0 * std::pow(2.0, -(note.pitch - 48.0) / 16.0)),
                                 0.5f, 6.0f);
    // After three time constants little is left to hear, so a very long note is cut there to spare
    // work: at pitch 96 it is held for 1.5 s at most.
    const double held = std::min(note.length, static_cast<double>(tau) * 3.0);
    const double release = 0.07;
    const size_t n = Samples(held + release * 7.0);
    std::vector<float> buf(n, 0.0f);
    // Stiff strings sound their partials sharp, more so the higher the partial. At pitch 60 the
    // tenth is raised by a factor of sqrt(1.012), about 10 cents.
    const double stiffness = 0.00012 * std::pow(2.0, (note.pitch - 60.0) / 24.0);
    // Sixteen partials, or as many as fit below 16 kHz: pitch 96 is about 2093 Hz and gets seven.
    const int partials = std::min(16, static_cast<int>(16000.0 / f0));
    const float dullness = 0.55f - 0.3f * vel;  // soft touches have fewer high partials
    for (int k = 1; k <= partials; ++k) {
        const double hz = k * f0 * std::sqrt(1.0 + stiffness * k * k);
        // The hammer strikes one seventh along the string, weakening partials near 7.
        const float strike = 0.25f + 0.75f * static_cast<float>(std::fabs(std::sin(kPi * k / 7.0)));
        const float amp = strike * std::exp(-(k - 1) * dullness) / static_cast<float>(k);
        // Higher partials fade sooner: the second lasts tau / 1.45, the third tau / 1.9.
        const float kTau = tau / (1.0f + 0.45f * (k - 1));
        // Two strings per note, a fraction of a cent apart, for the slow beating of a piano.
        const double cents = 0.35 + 0.5 * SeedUnit(seed, 7);
        const double spread = std::pow(2.0, cents / 1200.0);
        // Sixty per cent of the partial dies away at 0.22 of its time constant and the rest
        // lingers, which gives a sharp strike followed by a long ring.
        Partial a{hz, amp * 0.5f, kTau * 0.22f, kTau, 0.6f, kPi * 2.0 * SeedUnit(seed, k)};
        Partial b = a;
        b.hz = hz * spread;
        b.phase = kPi * 2.0 * SeedUnit(seed, 100 + k);
        AddPartial(a, buf.data(), n);
        if (k <= 8) {
            AddPartial(b, buf.data(), n);
        } else {
            a.amp *= 2.0f;  // one string carries the whole partial
            AddPartial(a, buf.data(), n);
        }
    }
    // Hammer thump: a few milliseconds of filtered noise.
    NoiseSource noise(seed ^ 0xA5A5u);
    // The cutoff follows the note at four times its frequency, up to 6 kHz, so low notes thud and
    // high ones click.
    SvFilter thump;
    thump.Set(static_cast<float>(std::min(6000.0, f0 * 4.0)), 0.8f);
    // The burst lasts five time constants of its 4 ms envelope, by which point it has fallen below
    // one per cent.
    const size_t hn = std::min(n, Samples(0.02));
    for (size_t i = 0; i < hn; ++i) {
        const float env = std::exp(-static_cast<float>(i) / (0.004f * kRate));
        buf[i] += 0.06f * vel * env * thump.Low(noise.Next());
    }
    // Applied after the thump is added, so the 2 ms fade-in softens the strike and the partials'
    // arbitrary starting phases alike.
    ApplyGate(buf.data(), n, 0.002, held, release, release * 7.0);
    // Velocity is squared here: half velocity gives a gain of about 0.17 against 0.35 at full.
    // Zero velocity is still heard, at 0.105.
    const float gain = 0.35f * (0.3f + 0.7f * vel * vel);
    return MixInto(out, buf, gain);
}

size_t RenderMallet(const SynthNote& note, uint32_t seed, std::vector<float>& out, bool bell) {
    const double f0 = MidiToHz(note.pitch);
    const float vel = std::clamp(note.velocity, 0.0f, 1.0f);
    // Modal ratios of a bar: wooden marimba bars are tuned to 1:4:10, metal bars ring freely.
    const double marimbaRatios[3] = {1.0, 3.99, 9.9};
    const double bellRatios[4] = {1.0, 2.76, 5.40, 8.93};
    const float marimbaAmps[3] = {1.0f, 0.35f, 0.1f};
    const float bellAmps[4] = {1.0f, 0.45f, 0.25f, 0.12f};
    const int count = bell ? 4 : 3;
    // The marimba's time constant is 0.9 s at pitch 60 and halves every two octaves; the bell's is
    // the same at every pitch.
    const float tau = bell ? 1.2f : std::clamp(static_cast<float>(0.9 * std::pow(2.0, -(note.pitch - 60.0) / 24.0)), 0.15f, 1.5f);
    // A struck bar rings on past the written note, by 0.3 s, unless four time constants come
    // first. A marimba note of 0.1 s at pitch 60 is therefore held for 0.4 s.
    const double held = std::min(note.length + 0.3, static_cast<double>(tau) * 4.0);
    const double release = bell ? 0.25 : 0.1;
    const size_t n = Samples(held + release * 6.0);
    std::vector<float> buf(n, 0.0f);
    for (int k = 0; k < count; ++k) {
        const double ratio = bell ? bellRatios[k] : marimbaRatios[k];
        const float amp = (bell ? bellAmps[k] : marimbaAmps[k]) * (0.6f + 0.4f * vel);
        // Upper modes die quickly, the second at a third of tau and the third at a fifth, so the
        // strike is bright and the ring nearly pure.
        const float kTau = tau / (1.0f + 2.0f * k);
        Partial p{f0 * ratio, amp, kTau * 0.3f, kTau, 0.4f, kPi * 2.0 * SeedUnit(seed, k)};
        AddPartial(p, buf.data(), n);
    }
    ApplyGate(buf.data(), n, 0.001, held, release, release * 6.0);
    const float gain = 0.3f * (0.3f + 0.7f * vel);
    return MixInto(out, buf, gain);
}

size_t RenderBass(const SynthNote& note, uint32_t seed, std::vector<float>& out) {
    const double f0 = MidiToHz(note.pitch);
    const float vel = std::clamp(note.velocity, 0.0f, 1.0f);
    const double held = note.length;
    const double release = 0.05;
    const size_t n = Samples(held + release * 6.0);
    std::vector<float> buf(n, 0.0f);
    // Twelve partials, or fewer when 8 kHz comes first: a 55 Hz note gets all twelve, a 1 kHz note
    // eight.
    const int partials = std::min(12, static_cast<int>(8000.0 / f0));
    for (int k = 1; k <= partials; ++k) {
        // A plucked string: the low partials sustain, the upper ones fade within a beat.
        const float amp = std::pow(static_cast<float>(k), -1.1f) * std::exp(-(k - 1) * 0.2f);
        // The fundamental's slow stage lasts 2.5 s, the second partial's 0.6 s and the twelfth's
        // 0.1 s.
        const float slow = k == 1 ? 2.5f : 1.2f / k;
        Partial p{k * f0, amp, 0.06f + 0.1f / k, slow, k == 1 ? 0.3f : 0.5f,
                  kPi * 2.0 * SeedUnit(seed, k)};
        AddPartial(p, buf.data(), n);
    }
    // The partials start at seeded phases, so the first sample is rarely zero; the 4 ms fade-in
    // prevents a click.
    ApplyGate(buf.data(), n, 0.004, held, release, release * 6.0);
    const float gain = 0.2f * (0.4f + 0.6f * vel);
    return MixInto(out, buf, gain);
}

// Band-limited step correction for the oscillators (polynomial approximation).
float PolyBlep(float t, float dt) {
    // Just after the wrap the correction climbs from -1 to 0 within one step, and just before it
    // from 0 to 1. Subtracted from a saw that jumps from 1 to -1, it brings both sides to 0 at the
    // jump, which removes most of the aliasing. Everywhere else it is zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float SawStep(float& phase, float dt) {
    // The value is taken before the phase moves on. One subtraction brings the phase back into
    // range, so dt must stay below 1.
    const float v = 2.0f * phase - 1.0f - PolyBlep(phase, dt);
    phase += dt;
    if (phase >= 1.0f) {
        phase -= 1.0f;
    }
    return v;
}

size_t RenderLead(const SynthNote& note, uint32_t seed, std::vector<float>& out) {
    const double f0 = MidiToHz(note.pitch);
    const float vel = std::clamp(note.velocity, 0.0f, 1.0f);
    const double held = note.length;
    const double release = 0.06;
    const size_t n = Samples(held + release * 6.0);
    std::vector<float> buf(n, 0.0f);
    float phase = SeedUnit(seed, 1), phase2 = SeedUnit(seed, 2);
    SvFilter filter;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Vibrato eases in after a fifth of a second, as a player would add it.
        const float depth = 0.12f * std::clamp((t - 0.2f) / 0.3f, 0.0f, 1.0f);
        const double hz = f0 * std::pow(2.0, depth * std::sin(2.0 * kPi * 5.5 * t) / 12.0);
        const float dt = static_cast<float>(hz / kSynthRate);
        // A pulse made of two saws half a cycle apart, plus a sub-octave-free second saw
        // slightly detuned for width.
        float shifted = phase + 0.5f;
        if (shifted >= 1.0f) {
            shifted -= 1.0f;
        }
        // Without the corrections this is -1 in the first half of the cycle and +1 in the second,
        // a square wave. Both saws must read the phase before it advances, or they would no longer
        // be half a cycle apart.
        const float pulse = (2.0f * phase - 1.0f - PolyBlep(phase, dt)) -
                            (2.0f * shifted - 1.0f - PolyBlep(shifted, dt));
        phase += dt;
        if (phase >= 1.0f) {
            phase -= 1.0f;
        }
        // The second saw keeps its own phase and runs 0.3 per cent fast, about 5 cents, so it
        // drifts slowly against the pulse.
        const float saw = SawStep(phase2, dt * 1.003f);
        // The cutoff falls from 6.5 times the note's frequency to 2.5 times at full velocity.
        // Softer notes open the filter less, so velocity changes tone as well as loudness.
        const float bright = 2.5f + 4.0f * vel * std::exp(-t / 0.15f);
        filter.Set(static_cast<float>(std::min(14000.0, hz * bright)), 0.9f);
        buf[i] = filter.Low(0.5f * pulse + 0.25f * saw);
    }
    // Soft decay to a sustain level under the held part.
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Falls from full level towards three quarters with a time constant of 0.2 s.
        buf[i] *= 0.75f + 0.25f * std::exp(-t / 0.2f);
    }
    ApplyGate(buf.data(), n, 0.01, held, release, release * 6.0);
    const float gain = 0.16f * (0.4f + 0.6f * vel);
    return MixInto(out, buf, gain);
}

size_t RenderPad(const SynthNote& note, uint32_t seed, std::vector<float>& out) {
    const double f0 = MidiToHz(note.pitch);
    const float vel = std::clamp(note.velocity, 0.0f, 1.0f);
    const double held = note.length;
    const double release = 0.35;
    const size_t n = Samples(held + release * 6.0);
    std::vector<float> buf(n, 0.0f);
    constexpr int kVoices = 3;
    // About 10 cents flat, in tune and 11 cents sharp. The uneven spacing keeps the beats of the
    // outer voices against the middle one from falling together.
    const float detune[kVoices] = {-0.006f, 0.0f, 0.0065f};
    float phase[kVoices];
    for (int v = 0; v < kVoices; ++v) {
        // Separate starting phases, so the three saws do not begin as one loud, aligned wave.
        phase[v] = SeedUnit(seed, 10 + v);
    }
    SvFilter filter;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        float s = 0.0f;
        for (int v = 0; v < kVoices; ++v) {
            s += SawStep(phase[v], static_cast<float>(f0 / kSynthRate) * (1.0f + detune[v]));
        }
        // The cutoff sways by 400 Hz either way, once in about 4.8 s: for a 220 Hz note, between
        // 1160 and 1960 Hz.
        const float cutoff = static_cast<float>(std::min(8000.0, f0 * 3.0 + 900.0 + 400.0 * std::sin(t * 1.3)));
        filter.Set(cutoff, 0.6f);
        buf[i] = filter.Low(s / kVoices);
    }
    // The tail after the held part lasts 2.1 s, so pad chords overlap the ones that follow.
    ApplyGate(buf.data(), n, 0.25, held, release, release * 6.0);
    const float gain = 0.12f * (0.5f + 0.5f * vel);
    return MixInto(out, buf, gain);
}

// Noise through a filter with an exponential envelope: the body of most drums.
void AddNoiseBurst(float* out, size_t n, NoiseSource& noise, float cutoff, float q, int mode,
                   float tau, float amp) {
    // Each burst starts with its own filter, but the noise source belongs to the caller and runs
    // on, so successive bursts of one drum are not copies of each other.
    SvFilter f;
    f.Set(cutoff, q);
    for (size_t i = 0; i < n; ++i) {
        float low, band, high;
        f.Run(noise.Next(), &low, &band, &high);
        // Mode 0 takes the low output, 1 the band, and any other value the high one.
        const float v = mode == 0 ? low : mode == 1 ? band : high;
        out[i] += v * amp * std::exp(-static_cast<float>(i) / (tau * kRate));
    }
}

// A sine gliding from hiHz to loHz with time constant glide, decaying with tau.
void AddSweptSine(float* out, size_t n, float hiHz, float loHz, float glide, float tau, float amp) {
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The kick glides from 160 to 48 Hz with a 0.03 s time constant, so 0.03 s in it is at
        // about 89 Hz.
        const float hz = loHz + (hiHz - loHz) * std::exp(-t / glide);
        // The phase is summed sample by sample because the frequency keeps changing; multiplying
        // the current frequency by the time would give a wrong pitch during the glide.
        phase += 2.0 * kPi * hz / kSynthRate;
        out[i] += static_cast<float>(std::sin(phase)) * amp * std::exp(-t / tau);
    }
}

size_t RenderDrum(const SynthNote& note, uint32_t seed, std::vector<float>& out) {
    const float vel = std::clamp(note.velocity, 0.0f, 1.0f);
    NoiseSource noise(seed * 2654435761u + 17u);
    // For drums the pitch field holds the drum's number, with fractions cut off, and not a musical
    // pitch. The note's length is not used: each drum rings for its own fixed time.
    const int drum = static_cast<int>(note.pitch);
    size_t n = 0;
    std::vector<float> buf;
    switch (drum) {
    case SD_KICK:
        n = Samples(0.45);
        buf.assign(n, 0.0f);
        AddSweptSine(buf.data(), n, 160.0f, 48.0f, 0.03f, 0.16f, 1.0f);
        AddNoiseBurst(buf.data(), std::min(n, Samples(0.01)), noise, 3000.0f, 0.7f, 0, 0.002f, 0.4f);
        break;
    case SD_SNARE:
        n = Samples(0.35);
        buf.assign(n, 0.0f);
        AddSweptSine(buf.data(), n, 260.0f, 185.0f, 0.02f, 0.06f, 0.5f);
        AddNoiseBurst(buf.data(), n, noise, 1800.0f, 0.6f, 2, 0.07f, 0.7f);
        break;
    case SD_HAT:
        n = Samples(0.12);
        buf.assign(n, 0.0f);
        AddNoiseBurst(buf.data(), n, noise, 7500.0f, 0.7f, 2, 0.018f, 0.45f);
        break;
    case SD_OPEN_HAT:
        n = Samples(0.6);
        buf.assign(n, 0.0f);
        AddNoiseBurst(buf.data(), n, noise, 7000.0f, 0.7f, 2, 0.12f, 0.35f);
        break;
    case SD_CRASH:
        n = Samples(2.5);
        buf.assign(n, 0.0f);
        AddNoiseBurst(buf.data(), n, noise, 5000.0f, 0.5f, 2, 0.55f, 0.35f);
        break;
    case SD_CLAP: {
        n = Samples(0.4);
        buf.assign(n, 0.0f);
        // Several hands a few milliseconds apart, then the room.
        for (int k = 0; k < 3; ++k) {
            // The hits start at 0, 11 and 22 ms and last 20 ms each, so neighbours overlap. The
            // longer burst that follows starts at 33 ms.
            const size_t at = Samples(0.011 * k);
            AddNoiseBurst(buf.data() + at, std::min(n - at, Samples(0.02)), noise, 1300.0f, 1.4f, 1, 0.006f, 0.8f);
        }
        const size_t at = Samples(0.033);
        AddNoiseBurst(buf.data() + at, n - at, noise, 1300.0f, 1.0f, 1, 0.08f, 0.6f);
        break;
    }
    case SD_TOM:
        n = Samples(0.6);
        buf.assign(n, 0.0f);
        AddSweptSine(buf.data(), n, 180.0f, 110.0f, 0.08f, 0.22f, 0.8f);
        break;
    case SD_SHAKER:
        n = Samples(0.09);
        buf.assign(n, 0.0f);
        AddNoiseBurst(buf.data(), n, noise, 6000.0f, 1.2f, 1, 0.02f, 0.35f);
        break;
    default:
        // An unknown drum returns before mixing, so the output stays as it was.
        return 0;
    }
    // Short fades at both ends keep every hit free of clicks.
    const size_t fade = std::min(n / 2, Samples(0.02));
    for (size_t i = 0; i < fade; ++i) {
        // Runs backwards from the last sample, which is multiplied by exactly zero.
        buf[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    const size_t rise = std::min(n, Samples(0.0008));
    for (size_t i = 0; i < rise; ++i) {
        // Under a millisecond long, enough to avoid a click while keeping the hit sharp.
        buf[i] *= static_cast<float>(i + 1) / static_cast<float>(rise + 1);
    }
    // Unlike the tonal voices, a drum at zero velocity is silent.
    const float gain = 0.5f * vel;
    return MixInto(out, buf, gain);
}

int FindName(const NameEntry* table, int count, const char* name) {
    for (int i = 0; i < count; ++i) {
        // The match is exact, letter case included. Callers must check for -1 before using the
        // result as an instrument or drum.
        if (std::strcmp(table[i].name, name) == 0) {
            return table[i].value;
        }
    }
    return -1;
}

}  // namespace

// Pitch 69 is 440 Hz and twelve steps double it, so 81 gives 880 and 60 about 261.6. Fractional
// pitches fall in between.
double MidiToHz(double pitch) { return 440.0 * std::pow(2.0, (pitch - 69.0) / 12.0); }

float NoiseSource::Next() {
    // A xorshift generator: the sequence depends on the starting state alone, so a seed reproduces
    // its noise. Zero maps to itself, so the state must start at some other value.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits, scaled to run from -1 up to just below 1.
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
}

void SvFilter::Set(float cutoffHz, float q) {
    // The tangent below grows without limit towards half the sample rate, so the cutoff stops at
    // 0.45 of the rate.
    const float fc = std::clamp(cutoffHz, 10.0f, kRate * 0.45f);
    // The tangent makes up for the frequency warping of the digital filter, so the cutoff lands
    // where it was asked for. Only coefficients are set here and the filter's memory is kept,
    // which is why lead and pad can move the cutoff on every sample.
    g = static_cast<float>(std::tan(kPi * fc / kSynthRate));
    k = 1.0f / std::max(0.05f, q);
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void SvFilter::Run(float in, float* low, float* band, float* high) {
    // All three outputs come from the memory of the previous sample, so ic1 and ic2 may be updated
    // only after v1 and v2 are known. Changing that order would alter the filter's response.
    const float v3 = in - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    *low = v2;
    *band = v1;
    *high = in - k * v1 - v2;
}

float SvFilter::Low(float in) {
    float l, b, h;
    // Takes a full filter step, as Band and High do. For two outputs of the same input, call Run
    // once; calling two of these would feed the sample in twice.
    Run(in, &l, &b, &h);
    return l;
}

float SvFilter::Band(float in) {
    float l, b, h;
    Run(in, &l, &b, &h);
    return b;
}

float SvFilter::High(float in) {
    float l, b, h;
    Run(in, &l, &b, &h);
    return h;
}

int SynthInstrumentByName(const char* name) {
    // Returns -1 for a name not in the table, which RenderSynthNote would render as nothing.
    return FindName(kInstrumentNames, SI_COUNT, name);
}

int SynthDrumByName(const char* name) { return FindName(kDrumNames, SD_COUNT, name); }

size_t RenderSynthNote(const SynthNote& note, uint32_t seed, std::vector<float>& out) {
    // Adds the note from the start of out and returns the length of this voice, release tail
    // included, which may be shorter than out. An unknown instrument returns 0 and leaves out
    // unchanged. The same note and seed give the same samples.
    switch (note.instrument) {
    case SI_PIANO:
        return RenderPiano(note, seed, out);
    case SI_BASS:
        return RenderBass(note, seed, out);
    case SI_LEAD:
        return RenderLead(note, seed, out);
    case SI_PAD:
        return RenderPad(note, seed, out);
    case SI_MARIMBA:
        return RenderMallet(note, seed, out, false);
    case SI_BELL:
        return RenderMallet(note, seed, out, true);
    case SI_DRUMS:
        return RenderDrum(note, seed, out);
    default:
        return 0;
    }
}
