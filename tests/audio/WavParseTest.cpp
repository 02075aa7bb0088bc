// SPDX-License-Identifier: GPL-3.0-or-later
// WAV parsing: the four PCM layouts, chunk walking (odd chunks, several data chunks) and the
// files that must be refused, including chunks that claim more bytes than the file holds.
#include "audio/Wav.h"
#include "base/ByteWriter.h"
#include "formats/WavWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Pcm(size_t count, uint8_t first) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(first + i);
    }
    return bytes;
}

std::vector<uint8_t> FmtBody(uint16_t channels, uint32_t rate, uint16_t blockAlign,
                             uint16_t bits, bool withExtension) {
    ByteWriter w;
    w.U16(1);
    w.U16(channels);
    w.U32(rate);
    w.U32(rate * blockAlign);
    w.U16(blockAlign);
    w.U16(bits);
    if (withExtension) {
        w.U16(0);  // the extension size field of an 18-byte fmt chunk
    }
    return w.bytes;
}

struct Chunk {
    const char* id;
    std::vector<uint8_t> body;
    uint32_t declaredSize;  // what the header claims; usually the body's size
    bool padOdd;            // write the RIFF pad byte after an odd body
};

Chunk Make(const char* id, std::vector<uint8_t> body, bool padOdd = true) {
    const uint32_t n = static_cast<uint32_t>(body.size());
    return Chunk{id, std::move(body), n, padOdd};
}

std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks) {
    ByteWriter w;
    w.Magic("RIFF");
    w.U32(0);
    w.Magic("WAVE");
    for (const Chunk& c : chunks) {
        w.Magic(c.id);
        w.U32(c.declaredSize);
        w.Bytes(c.body.data(), c.body.size());
        if (c.padOdd && (c.body.size() & 1) != 0) {
            w.U8(0);
        }
    }
    w.PatchU32(4, static_cast<uint32_t>(w.bytes.size() - 8));
    return w.bytes;
}

struct WavCase {
    const char* label;
    std::vector<uint8_t> file;
    int result;
    ALenum format;
    size_t sampleOffset;  // where the samples start in the file
    uint32_t sampleBytes;
    uint32_t rate;
};

void PrintTo(const WavCase& c, std::ostream* os) { *os << c.label; }

size_t Find(const std::vector<uint8_t>& file, const std::vector<uint8_t>& needle) {
    for (size_t i = 0; i + needle.size() <= file.size(); ++i) {
        if (std::equal(needle.begin(), needle.end(), file.begin() + static_cast<long>(i))) {
            return i;
        }
    }
    return 0;
}

std::vector<WavCase> Cases() {
    std::vector<WavCase> cases;
    const std::vector<uint8_t> s8 = Pcm(10, 100);
    const std::vector<int16_t> s16 = {1000, -1000, 2000, -2000, 3000, -3000};
    // Plain files from the writer: 44-byte header, samples right after it.
    cases.push_back({"Mono8", EncodeWav(s8.data(), s8.size(), 1, 11025), 1, AL_FORMAT_MONO8,
                     44, 10, 11025});
    cases.push_back({"Mono16", EncodeWav(s16.data(), s16.size(), 1, 22050), 1,
                     AL_FORMAT_MONO16, 44, 12, 22050});
    cases.push_back({"Stereo8", EncodeWav(s8.data(), s8.size(), 2, 8000), 1,
                     AL_FORMAT_STEREO8, 44, 10, 8000});
    cases.push_back({"Stereo16", EncodeWav(s16.data(), s16.size(), 2, 44100), 1,
                     AL_FORMAT_STEREO16, 44, 12, 44100});

    const std::vector<uint8_t> marked = Pcm(8, 200);
    const std::vector<uint8_t> list = Pcm(7, 'a');  // odd-sized LIST chunk
    for (bool pad : {true, false}) {
        std::vector<uint8_t> f = Riff({Make("fmt ", FmtBody(1, 22050, 2, 16, false)),
                                       Make("LIST", list, pad), Make("data", marked)});
        const size_t at = Find(f, marked);
        cases.push_back({pad ? "OddListPadded" : "OddListUnpadded", f, 1, AL_FORMAT_MONO16, at,
                         8, 22050});
    }
    {
        std::vector<uint8_t> f = Riff({Make("fmt ", FmtBody(2, 44100, 4, 16, false)),
                                       Make("data", Pcm(4, 1)), Make("data", marked)});
        cases.push_back({"TwoDataChunksLastWins", f, 1, AL_FORMAT_STEREO16, Find(f, marked), 8,
                         44100});
    }
    {
        // data before fmt is fine: the walk collects both wherever they are
        std::vector<uint8_t> f = Riff({Make("data", marked), Make("fmt ", FmtBody(1, 8000, 1, 8, false))});
        cases.push_back({"DataBeforeFmt", f, 1, AL_FORMAT_MONO8, Find(f, marked), 8, 8000});
    }

    const std::vector<uint8_t> s24 = Pcm(9, 1);
    cases.push_back({"Mono24", EncodeWavBytes(s24.data(), s24.size(), 1, 44100, 24), 0, 0, 0,
                     0, 0});
    cases.push_back({"Fmt18Bytes",
                     Riff({Make("fmt ", FmtBody(1, 22050, 2, 16, true)), Make("data", marked)}),
                     0, 0, 0, 0, 0});
    cases.push_back({"NoFmt", Riff({Make("LIST", list), Make("data", marked)}), 0, 0, 0, 0, 0});
    cases.push_back({"NoData", Riff({Make("fmt ", FmtBody(1, 22050, 2, 16, false))}), 0, 0, 0,
                     0, 0});
    {
        Chunk data = Make("data", marked);
        data.declaredSize = 9;  // one byte more than the file holds
        cases.push_back({"DataLongerThanFile",
                         Riff({Make("fmt ", FmtBody(1, 22050, 2, 16, false)), data}), 0, 0, 0, 0,
                         0});
    }
    {
        Chunk data = Make("data", marked);
        data.declaredSize = 0xFFFFFFF0u;  // would wrap a 32-bit position
        cases.push_back({"DataSizeNearFourGiB",
                         Riff({Make("fmt ", FmtBody(1, 22050, 2, 16, false)), data}), 0, 0, 0, 0,
                         0});
    }
    {
        std::vector<uint8_t> f = EncodeWav(s8.data(), s8.size(), 1, 11025);
        f.resize(40);  // cut inside the data chunk header
        cases.push_back({"CutInChunkHeader", f, 0, 0, 0, 0, 0});
        f.resize(30);  // cut inside the fmt chunk
        cases.push_back({"CutInFmt", f, 0, 0, 0, 0, 0});
        f.resize(11);
        cases.push_back({"ShorterThanHeader", f, 0, 0, 0, 0, 0});
    }
    {
        std::vector<uint8_t> f = EncodeWav(s8.data(), s8.size(), 1, 11025);
        f[8] = 'A';  // "AAVE" is not a WAVE form
        cases.push_back({"NotWave", f, 0, 0, 0, 0, 0});
        f = EncodeWav(s8.data(), s8.size(), 1, 11025);
        f[0] = 'X';
        cases.push_back({"NotRiff", f, 0, 0, 0, 0, 0});
    }
    return cases;
}

class ParseWavCases : public ::testing::TestWithParam<WavCase> {};

TEST_P(ParseWavCases, FindsFormatAndSamplesOrRefuses) {
    const WavCase& c = GetParam();
    WavInfo info;
    const int result = ParseWav(c.file.data(), static_cast<uint32_t>(c.file.size()), &info);
    ASSERT_EQ(result, c.result);
    if (result == 0) {
        return;
    }
    EXPECT_EQ(info.format, c.format);
    EXPECT_EQ(info.samples, c.file.data() + c.sampleOffset);
    EXPECT_EQ(info.sampleBytes, c.sampleBytes);
    EXPECT_EQ(info.sampleRate, c.rate);
    EXPECT_EQ(info.loop, 0);
    EXPECT_LE(info.samples + info.sampleBytes, c.file.data() + c.file.size());
}

INSTANTIATE_TEST_SUITE_P(Files, ParseWavCases, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ParseWav, NeverReadsPastTheGivenSize) {
    // The same valid file handed over one byte short must not find its last sample.
    const std::vector<uint8_t> s8 = Pcm(10, 1);
    std::vector<uint8_t> f = EncodeWav(s8.data(), s8.size(), 1, 11025);
    WavInfo info;
    EXPECT_EQ(ParseWav(f.data(), static_cast<uint32_t>(f.size() - 1), &info), 0);
    EXPECT_EQ(ParseWav(nullptr, 100, &info), 0);
}

}  // namespace
