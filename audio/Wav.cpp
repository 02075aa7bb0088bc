// SPDX-License-Identifier: GPL-3.0-or-later
// RIFF WAVE parsing: a walk over the chunks after the 12-byte header, bounded by the buffer.
#include "audio/Wav.h"

#include "audio/WavFormat.h"
#include "base/ByteReader.h"

#include <cstring>

namespace {

bool IdIs(const uint8_t id[4], const char text[4]) { return std::memcmp(id, text, 4) == 0; }

// The OpenAL format for a channel count and block align, or 0 when none fits.
ALenum FormatFor(uint16_t channels, uint16_t blockAlign) {
    if (channels == 1 && blockAlign == 1) {
        return AL_FORMAT_MONO8;
    }
    if (channels == 1 && blockAlign == 2) {
        return AL_FORMAT_MONO16;
    }
    if (channels == 2 && blockAlign == 2) {
        return AL_FORMAT_STEREO8;
    }
    if (channels == 2 && blockAlign == 4) {
        return AL_FORMAT_STEREO16;
    }
    return 0;
}

// Reads the fields of a 16-byte "fmt " chunk; the format tag and bit depth are not looked at,
// the block align tells the sample width.
bool ReadFmt(ByteReader* r, WavInfo* info) {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    r->U16(&formatTag);
    r->U16(&channels);
    r->U32(&rate);
    r->U32(&byteRate);
    r->U16(&blockAlign);
    r->U16(&bits);
    if (r->failed) {
        return false;
    }
    info->format = FormatFor(channels, blockAlign);
    info->sampleRate = rate;
    info->loop = 0;
    return true;
}

}  // namespace

int ParseWav(const uint8_t* data, uint32_t size, WavInfo* out) {
    if (data == nullptr || out == nullptr || size < kRiffHeaderBytes) {
        return 0;
    }
    ByteReader r(data, size);
    uint8_t riff[4];
    uint32_t riffSize = 0;
    uint8_t form[4];
    r.Bytes(riff, 4);
    r.U32(&riffSize);
    r.Bytes(form, 4);
    if (!IdIs(riff, kRiffMagic) || !IdIs(form, kWaveMagic)) {
        return 0;
    }

    WavInfo info;
    bool haveData = false;
    while (r.Remaining() > 0) {
        uint8_t id[4];
        uint32_t chunkSize = 0;
        if (r.Remaining() < kWavChunkHeaderBytes) {
            return 0;
        }
        r.Bytes(id, 4);
        r.U32(&chunkSize);
        if (IdIs(id, kFmtChunkId)) {
            if (chunkSize != kFmtChunkBytes || !ReadFmt(&r, &info)) {
                return 0;
            }
        } else if (IdIs(id, kDataChunkId)) {
            if (chunkSize > r.Remaining()) {
                return 0;
            }
            info.samples = data + r.pos;
            info.sampleBytes = chunkSize;
            haveData = true;
            r.Skip(chunkSize);
        } else if (chunkSize > r.Remaining()) {
            break;  // a chunk running past the end ends the walk
        } else {
            r.Skip(chunkSize);
        }
        // RIFF pads odd-sized chunks with one zero byte; files without the pad work too,
        // since a chunk id never begins with a zero byte.
        if ((chunkSize & 1) != 0 && r.Remaining() > 0 && data[r.pos] == 0) {
            r.Skip(1);
        }
    }
    if (info.format == 0 || !haveData) {
        return 0;
    }
    *out = info;
    return 1;
}
