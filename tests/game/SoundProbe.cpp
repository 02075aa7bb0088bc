// The null-backend sound probe.
#include "SoundProbe.h"

#include "audio/SoundSystem.h"
#include "formats/WavWriter.h"

#include <cstdlib>
#include <vector>

bool SoundProbe::Open() {
    // Read once, when OpenAL first looks at its drivers: every device of this process is
    // the null output.
    setenv("ALSOFT_DRIVERS", "null", 1);
    if (soundSystem.Init() != 1) {
        return false;
    }
    for (int slot = 1; slot <= 10; ++slot) {
        const std::vector<int16_t> samples(64 * slot, 1000);
        const std::vector<uint8_t> wav = EncodeWav(samples.data(), samples.size(), 1, 22050);
        if (soundSystem.LoadWavFromMemory(wav.data(), static_cast<uint32_t>(wav.size()), slot) !=
            1) {
            return false;
        }
    }
    return true;
}

int SoundProbe::Take(int source) {
    const ALuint s = soundSystem.sources[source];
    ALint buffer = 0;
    alGetSourcei(s, AL_BUFFER, &buffer);
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    for (int slot = 1; slot <= 10; ++slot) {
        if (buffer != 0 && static_cast<ALuint>(buffer) == soundSystem.sampleBuffers[slot]) {
            return slot;
        }
    }
    return 0;
}

void SoundProbe::Close() {
    soundSystem.Shutdown();
}
