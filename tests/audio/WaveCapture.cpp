// SPDX-License-Identifier: GPL-3.0-or-later
// Wave-backend configuration and the reading and measuring of its output.
#include "WaveCapture.h"

#include "base/ByteReader.h"

#include <AL/alext.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>

namespace {

// Owns the per-process folder holding the configuration and the output, removed at exit.
struct CaptureFolder {
    std::filesystem::path folder;
    std::string output;
    // The process id in the folder name keeps test processes running side by side from writing to
    // the same capture. The output path is built before the configuration, which has to name it.
    CaptureFolder() {
        folder = std::filesystem::temp_directory_path() /
                 ("halvek_audio_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        output = (folder / "out.wav").string();
        const std::string config = (folder / "alsoft.conf").string();
        std::ofstream f(config);
        f << "[general]\n"
             "drivers = wave\n"
             "channels = stereo\n"
             "sample-type = int16\n"
             "frequency = 44100\n"
             "hrtf = false\n"
             "[wave]\n"
             "file = "
          << output << "\n";
        // Closing flushes the text to disk, so the configuration is complete before the
        // environment points at it.
        f.close();
        setenv("ALSOFT_CONF", config.c_str(), 1);
        // The configuration picks the backend; a driver list in the environment would win.
        unsetenv("ALSOFT_DRIVERS");
    }
    ~CaptureFolder() {
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

CaptureFolder& Folder() {
    // Built on the first call and kept until the process exits, so every caller shares one folder
    // and one output path.
    static CaptureFolder folder;
    return folder;
}

}  // namespace

const std::string& UseWaveBackend() { return Folder().output; }

void EndOutput(ALCdevice* device) {
    // Without a device or the extension this does nothing, and mixing simply runs on until the
    // device closes.
    if (device == nullptr || !alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
        return;
    }
    const auto pause =
        reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
    if (pause != nullptr) {
        pause(device);
    }
}

bool ReadCapture(Capture* out) {
    std::ifstream f(Folder().output, std::ios::binary);
    if (!f) {
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                     std::istreambuf_iterator<char>());
    ByteReader r(bytes.data(), bytes.size());
    // The RIFF id, file size and WAVE id take 12 bytes and are passed over unchecked.
    if (!r.Skip(12)) {
        return false;
    }
    uint16_t channels = 0;
    uint16_t bits = 0;
    while (r.Remaining() >= 8) {
        char id[4];
        uint32_t size = 0;
        r.Bytes(id, 4);
        r.U32(&size);
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // A second reader takes the fields, leaving r at the start of the body so that
            // skipping size lands after the chunk whatever its length. Channels sit at offset 2
            // and bits at 14, hence the skips of 2 and 10.
            ByteReader fmt(bytes.data() + r.pos, r.Remaining());
            fmt.Skip(2);
            fmt.U16(&channels);
            fmt.Skip(10);
            fmt.U16(&bits);
            r.Skip(size);
        } else if (std::memcmp(id, "data", 4) == 0) {
            // Both values are still zero if no fmt chunk came before the data, so that order is
            // refused too.
            if (channels != 2 || bits != 16) {
                return false;
            }
            // Take what is there even if the declared size were not patched.
            const size_t frames = r.Remaining() / 4;
            // A frame is 4 bytes, and a partial one at the end is dropped: 10 bytes left give 2
            // frames.
            out->left.resize(frames);
            out->right.resize(frames);
            for (size_t i = 0; i < frames; ++i) {
                uint16_t l = 0;
                uint16_t rr = 0;
                r.U16(&l);
                r.U16(&rr);
                // The cast restores the sign: 0xC000 becomes -16384, which scales to -0.5.
                out->left[i] = static_cast<int16_t>(l) / 32768.0f;
                out->right[i] = static_cast<int16_t>(rr) / 32768.0f;
            }
            return true;
        } else {
            r.Skip(size);
        }
    }
    return false;
}

float Rms(const std::vector<float>& s, size_t begin, size_t end) {
    if (end > s.size()) {
        end = s.size();
    }
    // An empty range counts as silence, which also avoids dividing by zero below.
    if (begin >= end) {
        return 0.0f;
    }
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i) {
        sum += static_cast<double>(s[i]) * s[i];
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(end - begin)));
}

float ToneLevel(const std::vector<float>& s, size_t begin, size_t end, float hz) {
    if (end > s.size()) {
        end = s.size();
    }
    if (begin >= end) {
        return 0.0f;
    }
    // Phase advance per sample in radians: 440 Hz gives about 0.0627.
    const double w = 2.0 * M_PI * hz / kCaptureRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = begin; i < end; ++i) {
        const double s0 = s[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Squared magnitude from the last two states; rounding can push it just below zero, so it is
    // clamped before the root.
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A sine of amplitude A over N samples has magnitude about A * N / 2, hence the factor 2 / N:
    // 551.25 over 2205 samples gives 0.5.
    return static_cast<float>(2.0 * std::sqrt(power > 0.0 ? power : 0.0) /
                              static_cast<double>(end - begin));
}

std::vector<int16_t> Sine(float hz, float seconds, int rate, int channels, unsigned channelMask,
                          float amplitude) {
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> out(frames * channels);
    for (size_t f = 0; f < frames; ++f) {
        // Amplitude must stay within 1, or the scaled value no longer fits 16 bits.
        const double v = amplitude * std::sin(2.0 * M_PI * hz * f / rate);
        for (int c = 0; c < channels; ++c) {
            // Samples are interleaved and bit c of the mask enables channel c: with two channels,
            // mask 1 sounds only the first and 3 sounds both.
            out[f * channels + c] =
                (channelMask >> c) & 1u ? static_cast<int16_t>(v * 32767.0) : 0;
        }
    }
    return out;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
