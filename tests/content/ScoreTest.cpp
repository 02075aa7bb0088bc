// SPDX-License-Identifier: GPL-3.0-or-later
// Scores: note names, what the reader refuses, pattern placement, and the rendered loop: its
// exact length and a join with no jump even where notes and the room ring across the end.
#include "tools/forge/MusicRender.h"
#include "tools/forge/Score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Tables of cases drive the parser and the renderer through their public calls, so a new case is
// usually one more row in a table. Score text goes through ParseScore into a Score, RenderScore
// turns that into stereo samples, and MeasurePcm reduces the samples to the figures the tests
// compare. Each test builds its own Score and buffers, so none depends on another or on their
// order. ASSERT guards the steps whose result later lines rely on, such as a parse before a
// render; EXPECT checks the rest.
struct NameCase {
    const char* name;
    // The expected note number, 0 to 127, or -1 for a name that must be refused.
    int midi;
};

class NoteNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(NoteNames, ParseToMidi) { EXPECT_EQ(ParseNoteName(GetParam().name), GetParam().midi); }

// An accidental shifts the number without changing the written octave: B3 is 59, so B#3 is 60, and
// Cb4 is 59. The range is checked after the shift, so G9 passes at 127 while G#9 would be 128 and
// is refused. These cases take numbered test names, since "F#3" or an empty string cannot be one.
INSTANTIATE_TEST_SUITE_P(
    Names, NoteNames,
    ::testing::Values(NameCase{"C4", 60}, NameCase{"A4", 69}, NameCase{"F#3", 54}, NameCase{"Bb5", 82},
                      NameCase{"Cb4", 59}, NameCase{"B#3", 60}, NameCase{"C-1", 0}, NameCase{"G9", 127},
                      NameCase{"c4", 60}, NameCase{"G#9", -1}, NameCase{"H4", -1}, NameCase{"C", -1},
                      NameCase{"C#", -1}, NameCase{"C44", -1}, NameCase{"", -1}, NameCase{"Cb-1", -1}));

struct BadScore {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* label;
    const char* text;
};

class ScoreRefusal : public ::testing::TestWithParam<BadScore> {};

TEST_P(ScoreRefusal, FailsWithAMessage) {
    Score score;
    std::string error;
    EXPECT_FALSE(ParseScore(GetParam().text, &score, &error));
    EXPECT_FALSE(error.empty());
}

// Joins adjacent literals, so the argument must itself be a string literal; the notes land in one
// piano track of an 8-beat score.
#define TRACKS(notes) R"({"secondsPerBeat": 0.5, "lengthBeats": 8, "tracks": [{"name": "t", "instrument": "piano", "notes": [)" notes "]}]}"

// A note is start, length, pitches, velocity. Several rows sit just past a limit: start 8 in 8
// beats, velocity 128, G9 raised by 1 to 128. A 5 s tail exceeds a piece of 8 x 0.5 = 4 s, and
// three repeats every 4 beats start at 0, 4 and 8, the last being the end itself.
INSTANTIATE_TEST_SUITE_P(
    Texts, ScoreRefusal,
    ::testing::Values(
        BadScore{"notJson", "{"}, BadScore{"array", "[]"},
        BadScore{"noTempo", R"({"lengthBeats": 8, "tracks": [{"name": "t", "instrument": "piano"}]})"},
        BadScore{"tempoText", R"({"secondsPerBeat": "fast", "lengthBeats": 8, "tracks": [{"name": "t", "instrument": "piano"}]})"},
        BadScore{"noTracks", R"({"secondsPerBeat": 0.5, "lengthBeats": 8, "tracks": []})"},
        BadScore{"unknownInstrument", R"({"secondsPerBeat": 0.5, "lengthBeats": 8, "tracks": [{"name": "t", "instrument": "kazoo"}]})"},
        BadScore{"tailLongerThanPiece", R"({"secondsPerBeat": 0.5, "lengthBeats": 8, "tailSeconds": 5, "tracks": [{"name": "t", "instrument": "piano"}]})"},
        BadScore{"panOutOfRange", R"({"secondsPerBeat": 0.5, "lengthBeats": 8, "tracks": [{"name": "t", "instrument": "piano", "pan": 2}]})"},
        BadScore{"shortNote", TRACKS(R"([0, 1, "C4"])")},
        BadScore{"zeroLength", TRACKS(R"([0, 0, "C4", 100])")},
        BadScore{"negativeStart", TRACKS(R"([-1, 1, "C4", 100])")},
        BadScore{"pastTheEnd", TRACKS(R"([8, 1, "C4", 100])")},
        BadScore{"loudVelocity", TRACKS(R"([0, 1, "C4", 128])")},
        BadScore{"badPitch", TRACKS(R"([0, 1, "C4 X9", 100])")},
        BadScore{"drumOnPiano", TRACKS(R"([0, 1, "kick", 100])")},
        BadScore{"unknownPattern", R"({"secondsPerBeat": 0.5, "lengthBeats": 8, "tracks": [{"name": "t", "instrument": "piano", "play": [{"pattern": "p"}]}]})"},
        BadScore{"transposedTooHigh", R"({"secondsPerBeat": 0.5, "lengthBeats": 8, "patterns": {"p": [[0, 1, "G9", 100]]}, "tracks": [{"name": "t", "instrument": "piano", "play": [{"pattern": "p", "transpose": 1}]}]})"},
        BadScore{"repeatPastTheEnd", R"({"secondsPerBeat": 0.5, "lengthBeats": 8, "patterns": {"p": [[0, 1, "C4", 100]]}, "tracks": [{"name": "t", "instrument": "piano", "play": [{"pattern": "p", "repeat": 3, "every": 4}]}]})"}),
    [](const ::testing::TestParamInfo<BadScore>& info) { return info.param.label; });

TEST(ScorePatterns, PlacedRepeatedTransposedAndScaled) {
    Score score;
    std::string error;
    ASSERT_TRUE(ParseScore(R"({"secondsPerBeat": 0.5, "lengthBeats": 16,
        "patterns": {"p": [[0.5, 1, "C4 E4", 100]]},
        "tracks": [{"name": "d", "instrument": "drums", "notes": [[0, 1, "snare", 127]]},
                   {"name": "t", "instrument": "piano",
                    "play": [{"pattern": "p", "at": 2, "repeat": 2, "every": 4, "transpose": -12, "velocity": 0.5}]}]})",
                           &score, &error))
        << error;
    // One snare, plus a two-note chord placed twice.
    ASSERT_EQ(score.notes.size(), 5u);
    EXPECT_EQ(score.notes[0].track, 0u);
    // On a drum track the pitch field carries the drum's index, not a note number.
    EXPECT_EQ(score.notes[0].pitch, static_cast<float>(SD_SNARE));
    // Placement, repeat and the note's own start add up: 2 + 0 + 0.5 = 2.5, then 2 + 4 + 0.5 =
    // 6.5. C4 and E4, 60 and 64, drop by 12 to 48 and 52.
    const double starts[4] = {2.5, 2.5, 6.5, 6.5};
    const float pitches[4] = {48, 52, 48, 52};
    for (int i = 0; i < 4; ++i) {
        const ScoreNote& n = score.notes[1 + i];
        EXPECT_EQ(n.track, 1u);
        EXPECT_DOUBLE_EQ(n.start, starts[i]);
        EXPECT_EQ(n.pitch, pitches[i]);
        // Velocity is kept as a fraction of 127, after the placement's scale: 100 x 0.5 / 127.
        EXPECT_NEAR(n.velocity, 50.0 / 127.0, 1e-6);
    }
    EXPECT_DOUBLE_EQ(score.LengthSeconds(), 8.0);
}

struct LoopCase {
    const char* label;
    const char* instrument;
    const char* notes;
};

class RenderedLoop : public ::testing::TestWithParam<LoopCase> {};

// Notes held across the loop's end must carry on into its start: without the fold the last
// frames would ring and the first would be silent.
TEST_P(RenderedLoop, JoinsWithoutAJump) {
    const std::string text = std::string(R"({"secondsPerBeat": 0.5, "lengthBeats": 8, "tailSeconds": 3,
        "tracks": [{"name": "t", "instrument": ")") + GetParam().instrument +
                             R"(", "reverb": 0.5, "notes": [)" + GetParam().notes + "]}]}";
    Score score;
    std::string error;
    ASSERT_TRUE(ParseScore(text, &score, &error)) << error;
    StereoPcm pcm;
    RenderScore(score, &pcm);
    // 8 beats x 0.5 s x 44100 frames; the 3 s tail adds no length.
    ASSERT_EQ(pcm.Frames(), 176400u);
    ASSERT_EQ(pcm.right.size(), pcm.Frames());
    const PcmLevels levels = MeasurePcm(pcm);
    // A silent rendering would have no jump either, so sound is required before the join is
    // judged.
    ASSERT_GT(levels.rms, 0.001f);
    EXPECT_LE(levels.joinStep, levels.stepP999) << "the join jumps";
    // Sound on both sides of the join: the end really rings over it.
    EXPECT_GT(std::fabs(pcm.left[0]) + std::fabs(pcm.left[1000]), 1e-4f);
}

// The pad and lead notes are held to beat 10, two beats past the end. The piano's C3 and the crash
// stop exactly at beat 8, so only their ringing crosses the join.
INSTANTIATE_TEST_SUITE_P(
    Notes, RenderedLoop,
    ::testing::Values(LoopCase{"padAcrossTheEnd", "pad", R"([6, 4, "A3 E4", 100])"},
                      LoopCase{"pianoRinging", "piano", R"([7.5, 0.5, "C3", 120], [0, 1, "E4", 80])"},
                      LoopCase{"leadHeld", "lead", R"([4, 6, "G4", 100])"},
                      LoopCase{"drumOnTheLastBeat", "drums", R"([7.9, 0.1, "crash", 120])"}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return info.param.label; });

TEST(RenderedLoop, NormalisingKeepsThePeakUnderTheCeiling) {
    Score score;
    std::string error;
    ASSERT_TRUE(ParseScore(R"({"secondsPerBeat": 0.5, "lengthBeats": 8, "tailSeconds": 1,
        "tracks": [{"name": "k", "instrument": "drums", "notes": [[0, 1, "kick", 127], [4, 1, "kick", 127]]}]})",
                           &score, &error));
    StereoPcm pcm;
    RenderScore(score, &pcm);
    // A sparse piece cannot reach the loudness target without passing the ceiling.
    NormalisePcm(&pcm, -6.0f, -1.0f);
    // NormalisePcm changes the samples in place, so they are measured afterwards.
    const PcmLevels levels = MeasurePcm(pcm);
    // The peak must land on the ceiling, not merely below it, which shows that the ceiling set the
    // gain.
    EXPECT_NEAR(ToDb(levels.peak), -1.0f, 0.01f);
    EXPECT_LT(ToDb(levels.rms), -6.0f);
}

}  // namespace
