// SPDX-License-Identifier: GPL-3.0-or-later
// The title's piano: the roll's events set key states at their tick and the roll repeats; the
// keys move 0.1 per tick between the depths of their state and stay at the limit; a roll read
// from a file keeps at most 2048 events and never more than its bytes hold.
#include "screens/Piano.h"

#include "formats/PianoRollWriter.h"
#include "world/Model.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kBodyVertices = 117;
constexpr int kKeyVertices = 24;

class PianoFixture : public ::testing::Test {
protected:
    void SetUp() override {
        keyboardModel.vertices.assign(kBodyVertices + kKeyVertices * kPianoStates, ModelVertex{});
        for (int k = 0; k < kPianoStates; ++k) {
            SetKey(k, k == 1 || k >= 20 ? 0.798f : 0.497f);  // every key up
        }
        ClearPianoKeys();
        pianoEventCount = 0;
        pianoTick = 0;
    }
    static void SetKey(int k, float z) {
        for (int i = 0; i < kKeyVertices; ++i) {
            keyboardModel.vertices[kBodyVertices + kKeyVertices * k + i].position.z = z;
        }
    }
    static float KeyDepth(int k, int vertex = 0) {
        return keyboardModel.vertices[kBodyVertices + kKeyVertices * k + vertex].position.z;
    }
};

TEST_F(PianoFixture, AKeyReachesItsLimitInTwoTicksAndStaysThere) {
    struct Step {
        int key;
        bool down;
        float limit;
        float depths[3];  // after one, two and three steps
    };
    const Step steps[] = {
        {0, true, 0.297f, {0.397f, 0.297f, 0.297f}},
        {0, false, 0.497f, {0.397f, 0.497f, 0.497f}},
        {24, true, 0.598f, {0.698f, 0.598f, 0.598f}},
    };
    for (const Step& s : steps) {
        for (int i = 0; i < 3; ++i) {
            if (s.down) {
                PianoKeyDown(s.key, s.limit);
            } else {
                PianoKeyUp(s.key, s.limit);
            }
            EXPECT_NEAR(KeyDepth(s.key), s.depths[i], 1e-5f) << s.key << " step " << i;
            EXPECT_EQ(KeyDepth(s.key, 23), KeyDepth(s.key)) << "the whole key moves";
        }
    }
    EXPECT_NEAR(KeyDepth(1), 0.798f, 1e-6f);  // its neighbours stayed
}

TEST_F(PianoFixture, StatesMoveTheirKeysTowardsTheirDepths) {
    struct StateKey {
        int state;
        int key;
        float down;
    };
    for (const StateKey& c : {StateKey{0, 0, 0.297f}, StateKey{1, 2, 0.297f},
                              StateKey{16, 17, 0.297f}, StateKey{18, 19, 0.297f},
                              StateKey{19, 24, 0.598f}, StateKey{22, 1, 0.598f},
                              StateKey{23, 20, 0.598f}, StateKey{31, 31, 0.598f}}) {
        SetUp();
        pianoKeys[c.state] = 1;
        MovePianoKeys();
        MovePianoKeys();
        EXPECT_NEAR(KeyDepth(c.key), c.down, 1e-5f) << "state " << c.state;
        pianoKeys[c.state] = 0;
        MovePianoKeys();
        MovePianoKeys();
        MovePianoKeys();
        const float up = c.key == 17 || c.key == 19 ? 0.498f : (c.down < 0.5f ? 0.497f : 0.798f);
        EXPECT_NEAR(KeyDepth(c.key), up, 1e-5f) << "state " << c.state;
    }
}

TEST_F(PianoFixture, EventsApplyAtTheirTickAndTheRollRepeats) {
    pianoEvents[0] = PianoEvent{3, 1, {0, 0}, 10};
    pianoEvents[1] = PianoEvent{3, 0, {0, 0}, 12};
    pianoEvents[2] = PianoEvent{40, 1, {0, 0}, 10};  // no such key: ignored
    pianoEvents[3] = PianoEvent{5, 1, {0, 0}, 0};
    pianoEventCount = 4;
    pianoTick = kPianoRollStartTick;
    ApplyPianoRoll();  // tick 9
    EXPECT_EQ(pianoKeys[3], 0);
    ApplyPianoRoll();  // tick 10
    EXPECT_EQ(pianoKeys[3], 1);
    ApplyPianoRoll();  // 11
    ApplyPianoRoll();  // 12
    EXPECT_EQ(pianoKeys[3], 0);
    pianoTick = kPianoRollLastTick;
    ApplyPianoRoll();
    EXPECT_EQ(pianoTick, 0u);
    EXPECT_EQ(pianoKeys[5], 0);
    ApplyPianoRoll();  // tick 0 of the next round
    EXPECT_EQ(pianoKeys[5], 1);
}

TEST_F(PianoFixture, ARollFileKeepsAtMost2048EventsAndNoMoreThanItsBytes) {
    std::vector<PianoRollEvent> events(2048);
    for (size_t i = 0; i < events.size(); ++i) {
        events[i] = PianoRollEvent{static_cast<uint8_t>(i % 32), 1, static_cast<uint32_t>(i)};
    }
    std::vector<uint8_t> bytes = EncodePianoRoll(events);
    ASSERT_FALSE(bytes.empty());
    // A count that claims more than the limit, with room for one more event.
    bytes[0] = 0x01;
    bytes[1] = 0x08;  // 2049
    bytes.insert(bytes.end(), 8, 0);
    ASSERT_TRUE(ReadPianoRoll(bytes.data(), bytes.size()));
    EXPECT_EQ(pianoEventCount, 2048u);
    EXPECT_EQ(pianoEvents[2047].tick, 2047u);
    EXPECT_EQ(pianoEvents[33].key, 1);

    // The count says five, the bytes hold two.
    const std::vector<uint8_t> shortRoll = {5, 0, 0, 0, 7, 1, 0, 0, 20, 0, 0, 0,
                                            8, 0, 0, 0, 30, 0, 0, 0, 9, 9};
    ASSERT_TRUE(ReadPianoRoll(shortRoll.data(), shortRoll.size()));
    EXPECT_EQ(pianoEventCount, 2u);
    EXPECT_EQ(pianoEvents[1].key, 8);
    EXPECT_EQ(pianoEvents[1].tick, 30u);

    const uint8_t tooShort[3] = {1, 0, 0};
    EXPECT_FALSE(ReadPianoRoll(tooShort, sizeof tooShort));
    EXPECT_EQ(pianoEventCount, 2u);
}

TEST_F(PianoFixture, AShortModelLeavesTheKeysItLacksAlone) {
    keyboardModel.vertices.resize(kBodyVertices + kKeyVertices * 2);
    PianoKeyDown(2, 0.297f);
    PianoKeyDown(1, 0.598f);
    EXPECT_NEAR(KeyDepth(1), 0.698f, 1e-5f);
    PianoKeyDown(-1, 0.0f);
    keyboardModel.vertices.clear();
    PianoKeyUp(0, 1.0f);
}

}  // namespace
