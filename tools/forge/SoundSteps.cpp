// SPDX-License-Identifier: GPL-3.0-or-later
// The data build's sound steps: the ten sound effects as WAV files, the three pieces of music
// rendered from their scores and encoded as Ogg Vorbis, and the title's piano roll derived
// from the menu score. Each piece is its own step, so the runner encodes them in parallel and
// a piece whose score is unchanged is not encoded again.
#include "formats/PianoRollWriter.h"
#include "formats/VorbisWriter.h"
#include "tools/forge/MusicRender.h"
#include "tools/forge/ScorePianoRoll.h"
#include "tools/forge/SoundEffects.h"
#include "tools/forge/Steps.h"

#include <string>

namespace {

// Every piece is brought to the same loudness, with its peak kept below full scale.
constexpr float kMusicRmsDb = -17.0f;
constexpr float kMusicPeakDb = -1.0f;
constexpr float kMusicQuality = 0.5f;  // about 160 kbit/s for stereo at 44.1 kHz

constexpr const char* kSynthSources[] = {
    "tools/forge/SynthVoice.cpp", "tools/forge/SynthVoice.h",   "tools/forge/Score.cpp",
    "tools/forge/Score.h",        "tools/forge/MusicRender.cpp", "tools/forge/MusicRender.h",
};

struct Piece {
    const char* score;
    const char* output;
};

constexpr Piece kPieces[] = {
    {"content/music/menu.json", "sound\\music_menu.ogg"},
    {"content/music/level.json", "sound\\music_level.ogg"},
    {"content/music/win.json", "sound\\music_win.ogg"},
};

constexpr const char* kMenuScore = "content/music/menu.json";
constexpr const char* kPianoTrack = "piano";

bool LoadScore(StepContext& context, const char* path, Score* score) {
    std::string text;
    if (!context.ReadSourceText(path, &text)) {
        return context.Fail(std::string("cannot read ") + path);
    }
    std::string error;
    if (!ParseScore(text, score, &error)) {
        return context.Fail(std::string(path) + ": " + error);
    }
    return true;
}

bool BuildSoundEffects(StepContext& context) {
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const std::vector<uint8_t> wav = MakeSoundEffectWav(i);
        if (wav.empty()) {
            return context.Fail(std::string("cannot make ") + SoundEffectFile(i));
        }
        if (!context.Write(SoundEffectFile(i), wav)) {
            return false;
        }
    }
    return true;
}

template <int kIndex>
bool BuildPiece(StepContext& context) {
    const Piece& piece = kPieces[kIndex];
    Score score;
    if (!LoadScore(context, piece.score, &score)) {
        return false;
    }
    StereoPcm pcm;
    RenderScore(score, &pcm);
    NormalisePcm(&pcm, kMusicRmsDb, kMusicPeakDb);
    const std::vector<int16_t> samples = ToInt16(pcm);
    const std::vector<uint8_t> ogg =
        EncodeOggVorbis(samples.data(), pcm.Frames(), 2, kSynthRate, kMusicQuality);
    if (ogg.empty()) {
        return context.Fail(std::string("cannot encode ") + piece.output);
    }
    return context.Write(piece.output, ogg);
}

bool BuildPianoRoll(StepContext& context) {
    Score score;
    if (!LoadScore(context, kMenuScore, &score)) {
        return false;
    }
    std::vector<PianoRollEvent> events;
    std::string error;
    if (!ScorePianoRoll(score, kPianoTrack, &events, &error)) {
        return context.Fail(std::string(kMenuScore) + ": " + error);
    }
    return context.Write("piano.hpr", EncodePianoRoll(events));
}

std::vector<std::string> SynthInputs(std::vector<std::string> inputs) {
    inputs.insert(inputs.end(), std::begin(kSynthSources), std::end(kSynthSources));
    return inputs;
}

template <int kIndex>
ForgeStep PieceStep(const char* name) {
    return ForgeStep{.name = name,
                     .version = "1",
                     .outputs = {kPieces[kIndex].output},
                     .inputs = SynthInputs({__FILE__, kPieces[kIndex].score, "formats/VorbisWriter.cpp"}),
                     .needs = {},
                     .build = BuildPiece<kIndex>};
}

std::vector<std::string> SoundEffectOutputs() {
    std::vector<std::string> outputs;
    for (int i = 0; i < kSoundEffectCount; ++i) {
        outputs.push_back(SoundEffectFile(i));
    }
    return outputs;
}

[[maybe_unused]] const bool registered =
    RegisterStep({.name = "sounds",
                  .version = "1",
                  .outputs = SoundEffectOutputs(),
                  .inputs = {__FILE__, "tools/forge/SoundEffects.cpp", "tools/forge/SynthVoice.cpp",
                             "tools/forge/SynthVoice.h", "formats/WavWriter.cpp"},
                  .needs = {},
                  .build = BuildSoundEffects}) &&
    RegisterStep(PieceStep<0>("music-menu")) && RegisterStep(PieceStep<1>("music-level")) &&
    RegisterStep(PieceStep<2>("music-win")) &&
    RegisterStep({.name = "piano-roll",
                  .version = "1",
                  .outputs = {"piano.hpr"},
                  .inputs = {__FILE__, kMenuScore, "tools/forge/Score.cpp", "tools/forge/ScorePianoRoll.cpp",
                             "formats/PianoRollWriter.cpp"},
                  .needs = {},
                  .build = BuildPianoRoll});

}  // namespace
