// SPDX-License-Identifier: GPL-3.0-or-later
// Sound-effect recipes: noise bursts, swept oscillators and the synthesiser's bell, each with
// short fades at both ends and scaled to its own peak level.
#include "tools/forge/SoundEffects.h"

#include "formats/WavWriter.h"
#include "tools/forge/SynthVoice.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kRate = static_cast<float>(kSynthRate);

struct EffectInfo {
    const char* file;
    float peakDb;  // footsteps sit under everything else, the events stand out
};

constexpr EffectInfo kEffects[kSoundEffectCount] = {
    {"sound\\run01.wav", -9.0f},   {"sound\\run02.wav", -9.0f},   {"sound\\run03.wav", -9.0f},
    {"sound\\run04.wav", -9.0f},   {"sound\\jump01.wav", -4.0f},  {"sound\\die01.wav", -3.0f},
    {"sound\\collect01.wav", -3.0f}, {"sound\\foot.wav", -2.0f}, {"sound\\splat.wav", -3.0f},
    {"sound\\blip.wav", -6.0f},
};

size_t Samples(double seconds) { return static_cast<size_t>(seconds * kSynthRate); }

// A footstep: the heel's low thump and the sole's gritty scuff, varied per step so that a
// run of them does not sound like a machine.
std::vector<float> Footstep(int variant) {
    struct Step {
        float thumpHz, scuffHz, scuffTau, scuffDelay, scuffAmp;
    };
    static const Step kSteps[4] = {
        {115.0f, 2300.0f, 0.018f, 0.004f, 0.55f},
        {98.0f, 1700.0f, 0.024f, 0.007f, 0.5f},
        {128.0f, 2900.0f, 0.014f, 0.003f, 0.6f},
        {105.0f, 2000.0f, 0.030f, 0.010f, 0.45f},
    };
    const Step& s = kSteps[variant];
    std::vector<float> out(Samples(0.14), 0.0f);
    NoiseSource noise(0x51u + variant * 7u);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float hz = s.thumpHz * (1.0f + 0.6f * std::exp(-t / 0.01f));
        phase += 2.0 * kPi * hz / kSynthRate;
        out[i] += static_cast<float>(std::sin(phase)) * std::exp(-t / 0.022f);
    }
    SvFilter band;
    band.Set(s.scuffHz, 1.1f);
    const size_t delay = Samples(s.scuffDelay);
    for (size_t i = delay; i < out.size(); ++i) {
        const float t = static_cast<float>(i - delay) / kRate;
        out[i] += band.Band(noise.Next()) * s.scuffAmp * std::exp(-t / s.scuffTau);
    }
    return out;
}

// An upward sweep with a bright second harmonic: a springy hop.
std::vector<float> Jump() {
    std::vector<float> out(Samples(0.26), 0.0f);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float hz = 280.0f + 700.0f * (1.0f - std::exp(-t / 0.07f));
        phase += 2.0 * kPi * hz / kSynthRate;
        const float env = std::min(1.0f, t / 0.008f) * std::exp(-t / 0.09f);
        out[i] = env * static_cast<float>(std::sin(phase) + 0.35 * std::sin(2.0 * phase) +
                                          0.12 * std::sin(3.0 * phase));
    }
    return out;
}

// A falling, wobbling tone: the classic "wah-wah-waah" of a lost life.
std::vector<float> Die() {
    std::vector<float> out(Samples(1.1), 0.0f);
    double phase = 0.0;
    SvFilter tone;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float glide = 620.0f * std::pow(0.25f, t / 0.95f);
        const float hz = glide * (1.0f + 0.06f * std::sin(2.0f * static_cast<float>(kPi) * 7.0f * t));
        phase += hz / kSynthRate;
        phase -= std::floor(phase);
        const float tri = static_cast<float>(4.0 * std::fabs(phase - 0.5) - 1.0);
        const float square = phase < 0.5 ? 1.0f : -1.0f;
        tone.Set(hz * 4.0f, 0.8f);
        const float env = std::min(1.0f, t / 0.01f) * (t < 0.8f ? 1.0f : std::exp(-(t - 0.8f) / 0.08f));
        out[i] = env * tone.Low(0.7f * tri + 0.3f * square);
    }
    return out;
}

// Two bell notes a fourth apart and a high sparkle: a key picked up.
std::vector<float> Collect() {
    std::vector<float> out;
    SynthNote note;
    note.instrument = SI_BELL;
    note.velocity = 1.0f;
    note.length = 0.12;
    note.pitch = 88.0f;  // E6
    RenderSynthNote(note, 1u, out);
    std::vector<float> second;
    note.pitch = 93.0f;  // A6
    note.length = 0.25;
    RenderSynthNote(note, 2u, second);
    const size_t at = Samples(0.075);
    out.resize(std::max(out.size(), at + second.size()), 0.0f);
    for (size_t i = 0; i < second.size(); ++i) {
        out[at + i] += second[i] * 1.1f;
    }
    // The bell rings long; the effect keeps its first 0.6 s.
    out.resize(std::min(out.size(), Samples(0.6)));
    return out;
}

// The giant foot: a falling whoosh that ends in a heavy thud.
std::vector<float> Foot() {
    std::vector<float> out(Samples(1.3), 0.0f);
    NoiseSource noise(0xF00Du);
    SvFilter band;
    const float fall = 0.6f;
    for (size_t i = 0; i < Samples(fall); ++i) {
        const float t = static_cast<float>(i) / kRate;
        band.Set(3200.0f * std::pow(0.1f, t / fall), 1.5f);
        const float env = std::sin(static_cast<float>(kPi) * t / fall);
        out[i] = 0.6f * env * env * band.Band(noise.Next());
    }
    double phase = 0.0;
    SvFilter rumble;
    rumble.Set(180.0f, 0.7f);
    for (size_t i = Samples(fall); i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate - fall;
        const float hz = 34.0f + 60.0f * std::exp(-t / 0.05f);
        phase += 2.0 * kPi * hz / kSynthRate;
        out[i] += std::exp(-t / 0.22f) * (static_cast<float>(std::sin(phase)) +
                                          0.5f * rumble.Low(noise.Next()) * std::exp(-t / 0.06f));
    }
    return out;
}

// A wet burst: low-passed noise closing fast, a squelching drop and a few droplets.
std::vector<float> Splat() {
    std::vector<float> out(Samples(0.45), 0.0f);
    NoiseSource noise(0x5A1Au);
    SvFilter wet;
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        wet.Set(300.0f + 4500.0f * std::exp(-t / 0.04f), 1.2f);
        const float hz = 60.0f + 160.0f * std::exp(-t / 0.03f);
        phase += 2.0 * kPi * hz / kSynthRate;
        out[i] = wet.Low(noise.Next()) * std::exp(-t / 0.07f) +
                 0.6f * static_cast<float>(std::sin(phase)) * std::exp(-t / 0.06f);
    }
    static const float kDrops[4][2] = {{0.11f, 1900.0f}, {0.17f, 2600.0f}, {0.24f, 1500.0f}, {0.31f, 2200.0f}};
    for (const auto& d : kDrops) {
        SvFilter drop;
        drop.Set(d[1], 6.0f);
        const size_t at = Samples(d[0]);
        for (size_t i = at; i < std::min(out.size(), at + Samples(0.03)); ++i) {
            const float t = static_cast<float>(i - at) / kRate;
            out[i] += 0.5f * drop.Band(noise.Next()) * std::exp(-t / 0.006f);
        }
    }
    return out;
}

// A short pure blip; the game changes its pitch as the air counts down.
std::vector<float> Blip() {
    std::vector<float> out(Samples(0.07), 0.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const double p = 2.0 * kPi * 1046.5 * t;
        out[i] = std::exp(-t / 0.025f) * static_cast<float>(std::sin(p) + 0.2 * std::sin(3.0 * p));
    }
    return out;
}

std::vector<float> Render(int index) {
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
        return Footstep(index);
    case 4:
        return Jump();
    case 5:
        return Die();
    case 6:
        return Collect();
    case 7:
        return Foot();
    case 8:
        return Splat();
    case 9:
        return Blip();
    default:
        return {};
    }
}

// Fades both ends to silence (1 ms in, 8 ms out) and scales to the peak level.
void Finish(std::vector<float>& s, float peakDb) {
    const size_t in = std::min(s.size() / 2, Samples(0.001));
    const size_t out = std::min(s.size() / 2, Samples(0.008));
    for (size_t i = 0; i < in; ++i) {
        s[i] *= static_cast<float>(i) / static_cast<float>(in);
    }
    for (size_t i = 0; i < out; ++i) {
        s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    }
    float peak = 0.0f;
    for (float v : s) {
        peak = std::max(peak, std::fabs(v));
    }
    if (peak > 0.0f) {
        const float gain = std::pow(10.0f, peakDb / 20.0f) / peak;
        for (float& v : s) {
            v *= gain;
        }
    }
}

}  // namespace

const char* SoundEffectFile(int index) {
    return index >= 0 && index < kSoundEffectCount ? kEffects[index].file : nullptr;
}

std::vector<int16_t> MakeSoundEffect(int index) {
    if (index < 0 || index >= kSoundEffectCount) {
        return {};
    }
    std::vector<float> s = Render(index);
    Finish(s, kEffects[index].peakDb);
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        out[i] = static_cast<int16_t>(std::clamp(std::lround(s[i] * 32767.0f), -32767L, 32767L));
    }
    return out;
}

std::vector<uint8_t> MakeSoundEffectWav(int index) {
    const std::vector<int16_t> s = MakeSoundEffect(index);
    if (s.empty()) {
        return {};
    }
    return EncodeWav(s.data(), s.size(), 1, kSynthRate);
}
