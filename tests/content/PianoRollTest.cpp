// SPDX-License-Identifier: GPL-3.0-or-later
// The title's piano roll: the keyboard's semitone-to-key-state layout, the file layout, the
// derivation from a score (ticks, wrapping at the roll's end, refusals), and the built
// "piano.hpr" against the menu score it was made from.
#include "formats/PianoRollWriter.h"
#include "tools/forge/Score.h"
#include "tools/forge/ScorePianoRoll.h"

#include "base/ByteReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

namespace {

struct KeyCase {
    int semitone;
    int state;
};

class PianoKeyLayout : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PianoKeyLayout, SemitoneMapsToKeyState) {
    EXPECT_EQ(PianoKeyStateForSemitone(GetParam().semitone), GetParam().state);
}

// White keys count 0..18 from the lowest C; black keys 19..31 from the lowest C#.
INSTANTIATE_TEST_SUITE_P(
    Keys, PianoKeyLayout,
    ::testing::Values(KeyCase{0, 0}, KeyCase{1, 19}, KeyCase{2, 1}, KeyCase{3, 20}, KeyCase{4, 2},
                      KeyCase{5, 3}, KeyCase{6, 21}, KeyCase{7, 4}, KeyCase{8, 22}, KeyCase{9, 5},
                      KeyCase{10, 23}, KeyCase{11, 6}, KeyCase{12, 7}, KeyCase{13, 24},
                      KeyCase{23, 13}, KeyCase{24, 14}, KeyCase{25, 29}, KeyCase{27, 30},
                      KeyCase{30, 31}, KeyCase{31, 18}, KeyCase{-1, -1}, KeyCase{32, -1}));

TEST(PianoKeyLayout, EveryStateHasExactlyOneKey) {
    std::vector<int> seen(kPianoKeyStates, 0);
    for (int s = 0; s < kPianoKeyStates; ++s) {
        const int state = PianoKeyStateForSemitone(s);
        ASSERT_GE(state, 0);
        ASSERT_LT(state, kPianoKeyStates);
        ++seen[state];
    }
    for (int state = 0; state < kPianoKeyStates; ++state) {
        EXPECT_EQ(seen[state], 1) << "state " << state;
    }
}

TEST(PianoRollFile, LayoutIsCountThenEightByteEvents) {
    const std::vector<uint8_t> bytes = EncodePianoRoll({{5, 1, 9}, {5, 0, 0x01020304}});
    const std::vector<uint8_t> expected = {2, 0, 0, 0,  5, 1, 0, 0, 9, 0, 0, 0,
                                           5, 0, 0, 0,  4, 3, 2, 1};
    EXPECT_EQ(bytes, expected);
}

TEST(PianoRollFile, RefusesWhatTheTitleWouldDrop) {
    EXPECT_TRUE(EncodePianoRoll(std::vector<PianoRollEvent>(kMaxPianoEvents, {0, 1, 9})).size() ==
                4u + 8u * kMaxPianoEvents);
    EXPECT_TRUE(EncodePianoRoll(std::vector<PianoRollEvent>(kMaxPianoEvents + 1, {0, 1, 9})).empty());
    EXPECT_TRUE(EncodePianoRoll({{32, 1, 9}}).empty());
}

// A one-roll score (64 beats of 0.62 s = 1984 ticks, 31 ticks a beat) with the given piano
// notes and a second, ignored track.
std::string RollScore(const std::string& pianoNotes, double lengthBeats = 64) {
    return R"({"secondsPerBeat": 0.62, "lengthBeats": )" + std::to_string(lengthBeats) +
           R"(, "tailSeconds": 1, "tracks": [
        {"name": "piano", "instrument": "piano", "notes": [)" + pianoNotes + R"(]},
        {"name": "bass", "instrument": "bass", "notes": [[0, 1, "C2", 100]]}]})";
}

struct RollCase {
    const char* label;
    const char* notes;
    std::vector<PianoRollEvent> events;  // in file order
};

class PianoRollDerivation : public ::testing::TestWithParam<RollCase> {};

TEST_P(PianoRollDerivation, EventsFollowTheNotes) {
    Score score;
    std::string error;
    ASSERT_TRUE(ParseScore(RollScore(GetParam().notes), &score, &error)) << error;
    std::vector<PianoRollEvent> events;
    ASSERT_TRUE(ScorePianoRoll(score, "piano", &events, &error)) << error;
    ASSERT_EQ(events.size(), GetParam().events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].key, GetParam().events[i].key) << "event " << i;
        EXPECT_EQ(events[i].down, GetParam().events[i].down) << "event " << i;
        EXPECT_EQ(events[i].tick, GetParam().events[i].tick) << "event " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Notes, PianoRollDerivation,
    ::testing::Values(
        // Music time 0 is tick 9; one beat is 31 ticks.
        RollCase{"first", R"([0, 1, "C4", 100])", {{0, 1, 9}, {0, 0, 40}}},
        // 0.5 beat = 310 ms = 15.5 ticks: the whole ticks count.
        RollCase{"half", R"([0.5, 0.5, "C#4", 100])", {{19, 1, 24}, {19, 0, 40}}},
        // Highest key, G6; a release and a press in one tick: the release comes first.
        RollCase{"sameTick", R"([2, 1, "G6", 100], [1, 1, "E4", 100])",
                 {{2, 1, 40}, {2, 0, 71}, {18, 1, 71}, {18, 0, 102}}},
        // A chord presses its keys together.
        RollCase{"chord", R"([4, 0.25, "C4 E4 G4", 90])",
                 {{0, 1, 133}, {2, 1, 133}, {4, 1, 133}, {0, 0, 140}, {2, 0, 140}, {4, 0, 140}}},
        // A note ringing past the end lets its key go after the roll has wrapped.
        RollCase{"wraps", R"([63.5, 1, "A5", 100])", {{12, 0, 24}, {12, 1, 1977}}},
        // A note shorter than a tick still goes down and comes up a tick later.
        RollCase{"short", R"([1, 0.01, "D#6", 100])", {{30, 1, 40}, {30, 0, 41}}}),
    [](const ::testing::TestParamInfo<RollCase>& info) { return info.param.label; });

struct RefusalCase {
    const char* label;
    std::string score;
    const char* track;
};

class PianoRollRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PianoRollRefusal, IsAnError) {
    Score score;
    std::string error;
    ASSERT_TRUE(ParseScore(GetParam().score, &score, &error)) << error;
    std::vector<PianoRollEvent> events;
    EXPECT_FALSE(ScorePianoRoll(score, GetParam().track, &events, &error));
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Scores, PianoRollRefusal,
    ::testing::Values(RefusalCase{"belowKeyboard", RollScore(R"([0, 1, "B3", 100])"), "piano"},
                      RefusalCase{"aboveKeyboard", RollScore(R"([0, 1, "G#6", 100])"), "piano"},
                      RefusalCase{"sameKeyTwice", RollScore(R"([0, 2, "E5", 100], [1, 1, "E5", 100])"), "piano"},
                      RefusalCase{"overlapAcrossTheLoop", RollScore(R"([63, 2, "E5", 100], [0.5, 1, "E5", 100])"), "piano"},
                      RefusalCase{"notOneRollLong", RollScore(R"([0, 1, "C4", 100])", 32), "piano"},
                      RefusalCase{"noSuchTrack", RollScore(R"([0, 1, "C4", 100])"), "organ"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.label; });

TEST(PianoRollDerivation, MoreThan2048EventsIsAnError) {
    std::string notes;
    // 1025 short notes: 2050 events.
    for (int i = 0; i < 1025; ++i) {
        notes += (i ? ", [" : "[") + std::to_string(i * 0.06) + R"(, 0.03, ")" +
                 (i % 2 ? "C4" : "D4") + R"(", 100])";
    }
    Score score;
    std::string error;
    ASSERT_TRUE(ParseScore(RollScore(notes), &score, &error)) << error;
    std::vector<PianoRollEvent> events;
    EXPECT_FALSE(ScorePianoRoll(score, "piano", &events, &error));
}

std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The built roll read as the title reads it.
bool ReadBuiltRoll(std::vector<PianoRollEvent>* events) {
    const std::string bytes = ReadText("data/piano.hpr");
    ByteReader r(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    uint32_t count = 0;
    if (!r.U32(&count) || count > kMaxPianoEvents || r.Remaining() != 8u * count) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        PianoRollEvent e;
        uint16_t unused;
        r.U8(&e.key);
        r.U8(&e.down);
        r.U16(&unused);
        r.U32(&e.tick);
        events->push_back(e);
    }
    return !r.failed;
}

TEST(BuiltPianoRoll, MatchesTheMenuScore) {
    Score score;
    std::string error;
    ASSERT_TRUE(ParseScore(ReadText(std::string(HALVEK_SOURCE_DIR) + "/content/music/menu.json"), &score, &error))
        << error;
    std::vector<PianoRollEvent> events;
    ASSERT_TRUE(ReadBuiltRoll(&events)) << "data/piano.hpr missing or malformed";
    const int piano = score.FindTrack("piano");
    ASSERT_GE(piano, 0);

    // Each note of the piano track presses its key at 9 + start / 20 ms and lets it go at
    // 9 + end / 20 ms, wrapped to the roll; every event belongs to exactly one note.
    std::multimap<std::tuple<int, int, uint32_t>, int> expected;
    size_t notes = 0;
    for (const ScoreNote& n : score.notes) {
        if (n.track != static_cast<uint32_t>(piano)) {
            continue;
        }
        ++notes;
        const int key = PianoKeyStateForSemitone(static_cast<int>(n.pitch) - 60);
        ASSERT_GE(key, 0) << "piano note " << n.pitch << " off the keyboard";
        const double start = n.start * score.secondsPerBeat;
        const double end = (n.start + n.length) * score.secondsPerBeat;
        expected.insert({{key, 1, (9 + static_cast<uint32_t>(start / 0.02 + 1e-6)) % 1984}, 0});
        expected.insert({{key, 0, (9 + static_cast<uint32_t>(end / 0.02 + 1e-6)) % 1984}, 0});
    }
    ASSERT_GT(notes, 0u);
    EXPECT_EQ(events.size(), 2 * notes);
    EXPECT_LE(events.size(), static_cast<size_t>(kMaxPianoEvents));
    for (const PianoRollEvent& e : events) {
        ASSERT_LT(e.tick, kPianoRollTicks);
        auto it = expected.find({e.key, e.down, e.tick});
        ASSERT_NE(it, expected.end()) << "unexpected event key " << int(e.key) << " tick " << e.tick;
        expected.erase(it);
    }
    EXPECT_TRUE(expected.empty());
}

TEST(BuiltPianoRoll, EveryKeyRisesBeforeItIsPressedAgain) {
    std::vector<PianoRollEvent> events;
    ASSERT_TRUE(ReadBuiltRoll(&events));
    // Played as the title plays it, each key alternates down and up, and stays up at least
    // two ticks (the keys take two ticks to travel) between notes, so repeats are seen.
    for (int key = 0; key < kPianoKeyStates; ++key) {
        std::vector<PianoRollEvent> mine;
        for (const PianoRollEvent& e : events) {
            if (e.key == key) {
                mine.push_back(e);
            }
        }
        std::stable_sort(mine.begin(), mine.end(), [](const PianoRollEvent& a, const PianoRollEvent& b) {
            return a.tick < b.tick;
        });
        for (size_t i = 0; i + 1 < mine.size(); ++i) {
            if (mine[i].down == 0 && mine[i + 1].down == 1) {
                EXPECT_GE(mine[i + 1].tick - mine[i].tick, 2u) << "key " << key << " at tick " << mine[i].tick;
            }
        }
    }
}

}  // namespace
