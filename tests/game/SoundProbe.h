// Test support: which game samples the rules start, heard through OpenAL Soft's null
// backend. The ten sample slots get distinct short sounds; after each tick the probe reads
// which slot's buffer a source was started with and empties the source again, so the next
// read sees only what the next tick played.
#pragma once

struct SoundProbe {
    // Opens the sound system on the null backend and fills slots 1 to 10; false without a
    // device.
    bool Open();
    // The sample started on the source since the last call, or 0 for none.
    int Take(int source);
    void Close();
};
