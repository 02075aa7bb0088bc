// SPDX-License-Identifier: GPL-3.0-or-later
// The built sounds and music: every sample parses with the engine's WAV reader as short,
// clean 16-bit mono; the four footsteps differ; every piece decodes as 44.1 kHz stereo of its
// expected length (the menu exactly one piano roll long), is not clipped, sits at the same
// loudness as the others within 1 dB, and joins its end to its start without a jump.
#include "audio/Wav.h"
#include "tools/forge/SoundEffects.h"

#include <gtest/gtest.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks sounds and music from two sides. Sample files are read whole as bytes, parsed as WAV and
// turned into 16-bit values, while the music is decoded from Ogg Vorbis into separate left and
// right channels; both kinds are then measured for length, peak and behaviour at their ends. The
// footstep comparison skips the files and takes its samples straight from the generator. Paths
// start at "data/", so the tests must run from the folder that holds it.
std::vector<uint8_t> ReadData(const std::string& name) {
    std::ifstream f("data/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Joins each low byte with the high byte after it, whatever the byte order of the host: FF FF
// becomes 65535, which the cast turns into -1. An odd last byte is dropped.
std::vector<int16_t> Samples16(const WavInfo& info) {
    std::vector<int16_t> s(info.sampleBytes / 2);
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<int16_t>(info.samples[2 * i] | (info.samples[2 * i + 1] << 8));
    }
    return s;
}

class BuiltSample : public ::testing::TestWithParam<int> {};

TEST_P(BuiltSample, IsShortCleanMono16) {
    std::string name = SoundEffectFile(GetParam());
    // The names come with backslashes, which are not folder separators on every platform.
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::vector<uint8_t> bytes = ReadData(name);
    // A file that could not be opened also reads as empty, so a missing sample stops here.
    ASSERT_FALSE(bytes.empty()) << name;
    WavInfo info;
    ASSERT_EQ(ParseWav(bytes.data(), static_cast<uint32_t>(bytes.size()), &info), 1) << name;
    EXPECT_EQ(info.format, AL_FORMAT_MONO16);
    EXPECT_EQ(info.sampleRate, 44100u);
    const std::vector<int16_t> s = Samples16(info);
    const double seconds = s.size() / 44100.0;
    EXPECT_GT(seconds, 0.03) << name;
    EXPECT_LT(seconds, 1.5) << name;
    // Both ends at silence: no click when the sound starts or is cut at its end.
    EXPECT_LE(std::abs(s.front()), 8) << name;
    EXPECT_LE(std::abs(s.back()), 8) << name;
    int peak = 0;
    for (int16_t v : s) {
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    // Either rail fails: 32767 itself, or -32768, whose absolute value is 32768 once widened to
    // int.
    EXPECT_LT(peak, 32767) << name << " clips";
    EXPECT_GT(peak, 6000) << name << " is barely audible";
}

INSTANTIATE_TEST_SUITE_P(Samples, BuiltSample, ::testing::Range(0, kSoundEffectCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Test names may hold only letters, digits and underscores, so the 6
                             // characters of folder and the 4 of extension are cut off.
                             const std::string file = SoundEffectFile(info.param);
                             return file.substr(6, file.size() - 10);  // "sound\\" .. ".wav"
                         });

TEST(BuiltSample, FootstepsAreFourDifferentSounds) {
    std::vector<std::vector<int16_t>> steps;
    for (int i = 0; i < 4; ++i) {
        steps.push_back(MakeSoundEffect(i));
    }
    for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) {
            double diff = 0.0, energy = 0.0;
            const size_t n = std::min(steps[a].size(), steps[b].size());
            for (size_t i = 0; i < n; ++i) {
                diff += std::pow(steps[a][i] - steps[b][i], 2.0);
                energy += std::pow(steps[a][i], 2.0);
            }
            // The squared difference is weighed against the energy of the first sound, over the
            // shorter length. A mere copy at 60 % volume differs by 0.4 squared, 0.16 of the
            // energy, and fails.
            EXPECT_GT(diff, 0.2 * energy) << "run0" << a + 1 << " and run0" << b + 1 << " sound alike";
        }
    }
}

struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> left, right;
};

// Returns false if the file does not open or the stream breaks off with an error; in the second
// case the frames decoded so far stay in the output.
bool Decode(const std::string& name, Decoded* out) {
    const std::string path = "data/" + name;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        return false;
    }
    vorbis_info* info = ov_info(&file, -1);
    out->channels = info->channels;
    out->rate = info->rate;
    char buffer[16384];
    int section = 0;
    bool ok = true;
    for (;;) {
        // Asks for little-endian, 2-byte, signed samples. The result is a count of bytes, often
        // less than the buffer holds; 0 means the end and a negative value an error.
        const long n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        const int16_t* s = reinterpret_cast<const int16_t*>(buffer);
        // n / 2 turns bytes into samples, taken in left and right pairs: 8 bytes give 4 samples,
        // so two frames. The split assumes stereo, which the caller checks through the channel
        // count.
        for (long i = 0; i + 1 < n / 2; i += 2) {
            out->left.push_back(s[i]);
            out->right.push_back(s[i + 1]);
        }
    }
    ov_clear(&file);
    return ok;
}

struct PieceCase {
    const char* file;
    double minSeconds;
    double maxSeconds;
    size_t exactFrames;  // 0 = any length in range
};

const PieceCase kPieces[] = {
    {"sound/music_menu.ogg", 39.0, 40.0, 1749888},  // 1984 ticks of 20 ms at 44.1 kHz
    {"sound/music_level.ogg", 60.0, 240.0, 0},
    {"sound/music_level2.ogg", 40.0, 240.0, 0},
    {"sound/music_level3.ogg", 40.0, 240.0, 0},
    {"sound/music_level4.ogg", 40.0, 240.0, 0},
    {"sound/music_win.ogg", 10.0, 120.0, 0},
};

float RmsDb(const Decoded& d) {
    double sum = 0.0;
    for (size_t i = 0; i < d.left.size(); ++i) {
        sum += static_cast<double>(d.left[i]) * d.left[i] + static_cast<double>(d.right[i]) * d.right[i];
    }
    // Mean square over both channels, relative to full scale: a constant 16384 gives a quarter of
    // full power, about -6 dB.
    return static_cast<float>(10.0 * std::log10(sum / (2.0 * d.left.size()) / (32768.0 * 32768.0)));
}

// The sample-to-sample change that 99.9 % of the piece's steps stay within.
int NormalStep(const std::vector<int16_t>& s) {
    std::vector<int> steps;
    steps.reserve(s.size());
    for (size_t i = 1; i < s.size(); ++i) {
        steps.push_back(std::abs(s[i] - s[i - 1]));
    }
    const size_t k = steps.size() * 999 / 1000;
    // Puts at k the value a full sort would put there, without sorting the rest. With 10000 steps
    // k is 9990, so the 9 largest are passed over and a few sharp attacks cannot raise the limit.
    std::nth_element(steps.begin(), steps.begin() + k, steps.end());
    return steps[k];
}

class BuiltMusic : public ::testing::TestWithParam<PieceCase> {};

TEST_P(BuiltMusic, DecodesLongEnoughUnclippedAndLoopsSmoothly) {
    const PieceCase& piece = GetParam();
    Decoded d;
    ASSERT_TRUE(Decode(piece.file, &d)) << piece.file;
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 44100);
    // Later loops index both channels by the length of the left one.
    ASSERT_EQ(d.left.size(), d.right.size());
    const double seconds = d.left.size() / 44100.0;
    EXPECT_GE(seconds, piece.minSeconds);
    EXPECT_LE(seconds, piece.maxSeconds);
    if (piece.exactFrames) {
        EXPECT_EQ(d.left.size(), piece.exactFrames);
    }
    int peak = 0;
    for (size_t i = 0; i < d.left.size(); ++i) {
        peak = std::max({peak, std::abs(static_cast<int>(d.left[i])), std::abs(static_cast<int>(d.right[i]))});
    }
    EXPECT_LT(peak, 32767) << "clipped";
    // The decoder seeks back to the start at the end: the last sample must run into the first
    // as any two neighbours inside the piece do.
    for (const std::vector<int16_t>* ch : {&d.left, &d.right}) {
        // Each channel is held to its own usual step, since the two may differ in how fast they
        // move.
        const int join = std::abs(ch->front() - ch->back());
        EXPECT_LE(join, NormalStep(*ch)) << piece.file << " jumps at its loop point";
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, BuiltMusic, ::testing::ValuesIn(kPieces),
                         [](const ::testing::TestParamInfo<PieceCase>& info) {
                             const std::string file = info.param.file;
                             // "sound/music_level2.ogg" has 22 characters, so 6 are kept from
                             // position 12: "level2".
                             return file.substr(12, file.size() - 16);  // "sound/music_" .. ".ogg"
                         });

TEST(BuiltMusic, PiecesShareOneLoudness) {
    // Starting values beyond both ends of the range: 16-bit audio cannot exceed 0 dB here, and a
    // piece at -200 dB would already fail the quiet check.
    float low = 0.0f, high = -200.0f;
    for (const PieceCase& piece : kPieces) {
        Decoded d;
        ASSERT_TRUE(Decode(piece.file, &d)) << piece.file;
        const float db = RmsDb(d);
        EXPECT_GT(db, -24.0f) << piece.file << " is quiet";
        low = std::min(low, db);
        high = std::max(high, db);
    }
    // Comparing only the extremes bounds every pair: -18.2 and -17.5 dB are 0.7 apart and pass.
    EXPECT_LE(high - low, 1.0f);
}

}  // namespace
