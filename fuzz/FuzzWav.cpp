// SPDX-License-Identifier: GPL-3.0-or-later
// WAV parsing: the sample bytes found lie inside the input and the format is one of the four
// the sound system plays.
#include "audio/Wav.h"
#include "fuzz/FuzzCheck.h"

#include <AL/al.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) {
        return 0;
    }
    WavInfo info;
    if (ParseWav(data, static_cast<uint32_t>(size), &info)) {
        FUZZ_CHECK(info.format == AL_FORMAT_MONO8 || info.format == AL_FORMAT_MONO16 ||
                   info.format == AL_FORMAT_STEREO8 || info.format == AL_FORMAT_STEREO16);
        FUZZ_CHECK(info.samples >= data && info.samples <= data + size);
        FUZZ_CHECK(info.sampleBytes <= static_cast<size_t>(data + size - info.samples));
    }
    return 0;
}
