// SPDX-License-Identifier: GPL-3.0-or-later
// The game's ten sound effects, synthesised in code: four footsteps, the jump, losing a
// life, collecting a key, the end sequence's foot and splat, and the count-down blip. Each is
// mono 16-bit PCM at 44.1 kHz that starts and ends at silence, so it never clicks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSoundEffectCount = 10;

// The file name of effect i (0..9), as the game loads it: "sound\run01.wav" and so on, in
// the game's sample order (sample number = i + 1).
const char* SoundEffectFile(int index);

// Renders effect i as 16-bit mono samples at 44.1 kHz; empty for an unknown index.
std::vector<int16_t> MakeSoundEffect(int index);

// The same effect as a complete WAV file.
std::vector<uint8_t> MakeSoundEffectWav(int index);
