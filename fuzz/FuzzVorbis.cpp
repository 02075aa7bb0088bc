// SPDX-License-Identifier: GPL-3.0-or-later
// Ogg Vorbis music through the decoder's memory callbacks: a stream the track opens is decoded
// into both ring buffers (OpenAL has no device here, so nothing is played); a stream it refuses
// leaves the track closed.
#include "audio/MusicStream.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFiles.h"
#include "resources/PackageSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WriteFuzzFile("music.ogg", data, size)) {
        return 0;
    }
    static PackageSystem packages;
    std::snprintf(packages.folder, sizeof packages.folder, "%s", FuzzFolder().c_str());
    static MusicTrack track;
    if (track.Open(&packages, "music.ogg")) {
        FUZZ_CHECK(track.fileSize == size);
        FUZZ_CHECK(track.streamInfo != nullptr && track.streamInfo->channels >= 1);
        track.Play(0.0);
        FUZZ_CHECK(track.readPosition <= track.fileSize);
        track.Stop();
    } else {
        FUZZ_CHECK(track.fileData == nullptr);
    }
    track.Close();
    return 0;
}
