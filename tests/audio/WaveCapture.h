// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: OpenAL Soft on its wave-file backend, and reading back what it wrote.
// The backend mixes in real time into a file chosen by this process's own configuration
// (44.1 kHz, 16-bit stereo, no HRTF); the file is complete once the device is closed.
#pragma once

#include <AL/alc.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kCaptureRate = 44100;

struct Capture {
    std::vector<float> left;   // samples scaled to -1 .. 1
    std::vector<float> right;
};

// Writes the configuration and points OpenAL Soft at it; the first call in a process does
// the work and must come before any device is opened. Returns the output file's path.
const std::string& UseWaveBackend();

// Stops the device's mixing at once (ALC_SOFT_pause_device), so its output ends here: the
// backend writes in real time, and silence mixed while the sources are released and the device
// closed (long, on a busy machine) would otherwise become the capture's end.
void EndOutput(ALCdevice* device);

// Reads the output file written by the last closed device. False when it is missing or not
// 16-bit stereo.
bool ReadCapture(Capture* out);

// Root mean square of a range of samples [begin, end).
float Rms(const std::vector<float>& s, size_t begin, size_t end);

// Strength of one frequency in a range of samples (Goertzel), about the amplitude of a sine
// of that frequency.
float ToneLevel(const std::vector<float>& s, size_t begin, size_t end, float hz);

// Signed 16-bit sine samples: frames x channels, the tone in the channels whose bit is set.
std::vector<int16_t> Sine(float hz, float seconds, int rate, int channels, unsigned channelMask,
                          float amplitude = 0.5f);

// Sleeps the calling thread.
void SleepMs(int ms);
