// SPDX-License-Identifier: GPL-3.0-or-later
// The forge's synthesiser voices: each renders one note as mono float samples at 44.1 kHz,
// from its start to the end of its release, so that scores and sound effects can be made in
// code. Voices are pure functions of the note and a noise seed: the same note always gives
// the same samples, which keeps the data build reproducible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kSynthRate = 44100;

enum SynthInstrument : uint8_t {
    SI_PIANO,    // struck strings: inharmonic partials, two-stage decay, damper on release
    SI_BASS,     // round plucked bass
    SI_LEAD,     // soft pulse lead with delayed vibrato
    SI_PAD,      // slow detuned saw pad
    SI_MARIMBA,  // wooden mallet
    SI_BELL,     // glockenspiel-like bell
    SI_DRUMS,    // the pitch selects a drum (SynthDrum)
    SI_COUNT
};

enum SynthDrum : uint8_t {
    SD_KICK,
    SD_SNARE,
    SD_HAT,
    SD_OPEN_HAT,
    SD_CRASH,
    SD_CLAP,
    SD_TOM,
    SD_SHAKER,
    SD_COUNT
};

struct SynthNote {
    SynthInstrument instrument = SI_PIANO;
    float pitch = 60.0f;       // MIDI note number (69 = A 440 Hz); the drum for SI_DRUMS
    double length = 0.5;       // seconds the key is held
    float velocity = 0.8f;     // 0..1
};

// Instrument and drum names as scores write them; -1 when unknown.
int SynthInstrumentByName(const char* name);
int SynthDrumByName(const char* name);

// Adds the note's samples to `out` starting at out[0]; `out` grows to the note's full
// length (held part plus release). Returns the number of samples the note lasts.
size_t RenderSynthNote(const SynthNote& note, uint32_t seed, std::vector<float>& out);

// Small building blocks shared with the sound effects.
struct NoiseSource {
    uint32_t state;
    explicit NoiseSource(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    float Next();  // uniform in [-1, 1)
};

// State-variable filter (trapezoidal integration): stable under fast cutoff changes.
struct SvFilter {
    float ic1 = 0.0f, ic2 = 0.0f;
    float g = 0.0f, k = 1.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    void Set(float cutoffHz, float q);
    // Filters one sample; writes the low, band and high outputs.
    void Run(float in, float* low, float* band, float* high);
    float Low(float in);
    float Band(float in);
    float High(float in);
};

double MidiToHz(double pitch);
