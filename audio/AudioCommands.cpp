// SPDX-License-Identifier: GPL-3.0-or-later
// The volumes, 0 to 100 (full): SND_VOLUME, the listener's gain, over all the game's sound;
// MUSIC_VOLUME, the music stream's gain on top of it. Values beyond the range are held at its
// ends. Each is saved to config.hbt only when below full, so a configuration at full volume
// keeps its lines as they were.
#include "audio/AudioCommands.h"

#include "audio/MusicStream.h"
#include "audio/SoundSystem.h"
#include "base/CommandRegistry.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kFullVolume = 100;

int Percent(float volume) { return static_cast<int>(std::lround(volume * kFullVolume)); }

float Volume(const CommandArguments& args) {
    int percent = CommandInteger(args.value[0]);
    percent = percent < 0 ? 0 : (percent > kFullVolume ? kFullVolume : percent);
    return static_cast<float>(percent) / kFullVolume;
}

int ArchivePercent(char* text, int capacity, float volume) {
    const int percent = Percent(volume);
    return percent == kFullVolume ? 0 : std::snprintf(text, capacity, "%i", percent);
}

void UsageSound() { console.Printf("SND_VOLUME <0-100> (%i)", Percent(soundSystem.volume)); }

void RunSound(const CommandArguments& args) { soundSystem.SetVolume(Volume(args)); }

int ArchiveSound(char* text, int capacity) {
    return ArchivePercent(text, capacity, soundSystem.volume);
}

void UsageMusic() { console.Printf("MUSIC_VOLUME <0-100> (%i)", Percent(musicStream.volume)); }

void RunMusic(const CommandArguments& args) { musicStream.SetVolume(Volume(args)); }

int ArchiveMusic(char* text, int capacity) {
    return ArchivePercent(text, capacity, musicStream.volume);
}

constexpr CommandRow kRows[] = {
    {"SND_VOLUME", {" "}, RunSound, UsageSound, ArchiveSound, 0},
    {"MUSIC_VOLUME", {" "}, RunMusic, UsageMusic, ArchiveMusic, 0},
};

}  // namespace

const CommandTable audioCommands = TableOf(kRows);
