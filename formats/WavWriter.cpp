// SPDX-License-Identifier: GPL-3.0-or-later
// RIFF WAVE writing for integer PCM.
#include "formats/WavWriter.h"

#include "audio/WavFormat.h"
#include "base/ByteWriter.h"

std::vector<uint8_t> EncodeWavBytes(const void* sampleBytes, size_t byteCount, int channels,
                                    uint32_t rate, int bits) {
    // The size limit leaves room for the 36 bytes of headers that the 32-bit RIFF size also
    // counts: 0xFFFFFF00 + 36 still fits. A null pointer is accepted only with no bytes.
    if (channels <= 0 || channels > 0xFFFF || bits <= 0 || bits % 8 != 0 ||
        byteCount > 0xFFFFFF00u || (byteCount > 0 && sampleBytes == nullptr)) {
        return {};
    }
    // Bytes in one frame across the channels: 16-bit stereo gives 4, and at 44100 frames per
    // second a byte rate of 176400.
    const uint32_t blockAlign = static_cast<uint32_t>(channels * (bits / 8));
    const uint32_t pad = static_cast<uint32_t>(byteCount & 1);
    const uint32_t dataSize = static_cast<uint32_t>(byteCount);

    ByteWriter w;
    w.Magic(kRiffMagic);
    // Counts all that follows this field, the pad byte included, while the data chunk's own size
    // leaves the pad out. Three data bytes give 4 + 24 + 12 = 40 here and 3 there.
    w.U32(4 + (kWavChunkHeaderBytes + kFmtChunkBytes) + (kWavChunkHeaderBytes + dataSize + pad));
    w.Magic(kWaveMagic);
    w.Magic(kFmtChunkId);
    w.U32(kFmtChunkBytes);
    w.U16(kWavFormatPcm);
    w.U16(static_cast<uint16_t>(channels));
    w.U32(rate);
    w.U32(rate * blockAlign);
    w.U16(static_cast<uint16_t>(blockAlign));
    w.U16(static_cast<uint16_t>(bits));
    w.Magic(kDataChunkId);
    w.U32(dataSize);
    w.Bytes(sampleBytes, byteCount);
    if (pad) {
        w.U8(0);
    }
    return w.bytes;
}

std::vector<uint8_t> EncodeWav(const int16_t* samples, size_t sampleCount, int channels,
                               uint32_t rate) {
    ByteWriter pcm;
    for (size_t i = 0; i < sampleCount; ++i) {
        // Samples get the same byte order as the header fields, and the cast keeps the bit
        // pattern, so -1 is stored as 0xFFFF.
        pcm.U16(static_cast<uint16_t>(samples[i]));
    }
    return EncodeWavBytes(pcm.bytes.data(), pcm.bytes.size(), channels, rate, 16);
}

std::vector<uint8_t> EncodeWav(const uint8_t* samples, size_t sampleCount, int channels,
                               uint32_t rate) {
    return EncodeWavBytes(samples, sampleCount, channels, rate, 8);
}
