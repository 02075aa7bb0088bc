// SPDX-License-Identifier: GPL-3.0-or-later
// The data build's sound steps: the ten sound effects as WAV files, the pieces of music (the menu's, one for each world of levels, the win's)
// rendered from their scores and encoded as Ogg Vorbis, and the title's piano roll derived
// from the menu score. Each piece is its own step, so the runner encodes them in parallel and
// a piece whose score is unchanged is not encoded again.
#include "formats/PianoRollWriter.h"
#include "formats/VorbisWriter.h"
#include "tools/forge/MusicRender.h"
#include "tools/forge/ScorePianoRoll.h"
#include "tools/forge/SoundEffects.h"
#include "tools/forge/StepKinds.h"

#include <iterator>
#include <string>

namespace {

// Every piece is brought to the same loudness, with its peak kept below full scale.
constexpr float kMusicRmsDb = -17.0f;
constexpr float kMusicPeakDb = -1.0f;
constexpr float kMusicQuality = 0.5f;  // about 160 kbit/s for stereo at 44.1 kHz

struct Piece {
    const char* stepName;
    const char* score;
    const char* output;
};

constexpr Piece kPieces[] = {
    {"music-menu", "content/music/menu.json", "sound\\music_menu.ogg"},
    {"music-level", "content/music/level.json", "sound\\music_level.ogg"},
    {"music-level2", "content/music/level2.json", "sound\\music_level2.ogg"},
    {"music-level3", "content/music/level3.json", "sound\\music_level3.ogg"},
    {"music-level4", "content/music/level4.json", "sound\\music_level4.ogg"},
    {"music-win", "content/music/win.json", "sound\\music_win.ogg"},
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

}  // namespace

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

// One step per piece, each reading its score.
std::vector<ForgeStep> MusicSteps(const std::string&) {
    std::vector<ForgeStep> steps;
    for (size_t i = 0; i < std::size(kPieces); ++i) {
        steps.push_back(ForgeStep{.name = kPieces[i].stepName, .outputs = {kPieces[i].output},
                                  .inputs = {kPieces[i].score}, .item = static_cast<int>(i)});
    }
    return steps;
}

bool BuildPiece(StepContext& context) {
    const Piece* found = StepRecipe(context, kPieces);
    if (found == nullptr) {
        return false;
    }
    const Piece& piece = *found;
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

std::vector<std::string> SoundEffectOutputs() {
    std::vector<std::string> outputs;
    for (int i = 0; i < kSoundEffectCount; ++i) {
        outputs.push_back(SoundEffectFile(i));
    }
    return outputs;
}
