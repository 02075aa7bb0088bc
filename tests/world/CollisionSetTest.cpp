// SPDX-License-Identifier: GPL-3.0-or-later
// The collision set: the face and push of an overlap (ties go to face 6, touching counts),
// the first overlapping box, the last hit kept across failed tests, and slots and box
// indices out of range refused without touching the tables.
#include <gtest/gtest.h>

#include "world/CollisionSet.h"

namespace {

struct FaceCase {
    const char* name;
    Vec3 boxMin;   // the body's box 0 (position 0)
    Vec3 boxMax;
    Vec3 otherMin; // the box tested against
    Vec3 otherMax;
    uint8_t face;
    Vec3 push;
};

// A body box [0, 10]^3 against boxes reaching 1 into it from one side and far past it on
// every other; then the two fixed examples and the ties.
const FaceCase kFaceCases[] = {
    {"min_x", {0, 0, 0}, {10, 10, 10}, {-5, -5, -5}, {1, 15, 15}, FACE_MIN_X, {1, 0, 0}},
    {"max_x", {0, 0, 0}, {10, 10, 10}, {9, -5, -5}, {15, 15, 15}, FACE_MAX_X, {-1, 0, 0}},
    {"min_z", {0, 0, 0}, {10, 10, 10}, {-5, -5, -5}, {15, 15, 1}, FACE_MIN_Z, {0, 0, 1}},
    {"max_z", {0, 0, 0}, {10, 10, 10}, {-5, -5, 9}, {15, 15, 15}, FACE_MAX_Z, {0, 0, -1}},
    {"bottom", {0, 0, 0}, {10, 10, 10}, {-5, -5, -5}, {15, 1, 15}, FACE_BOTTOM, {0, 1, 0}},
    {"top", {0, 0, 0}, {10, 10, 10}, {-5, 9, -5}, {15, 15, 15}, FACE_TOP, {0, -1, 0}},
    // Touching faces: depths 2, 0, 2, 0, 2, 0 have no strict minimum.
    {"touching", {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, FACE_TOP, {0, 0, 0}},
    {"shallowest_bottom", {0, 0, 0}, {2, 2, 2}, {1, -3, -4}, {5, 0.5f, 6}, FACE_BOTTOM,
     {0, 0.5f, 0}},
    // x and z equally shallow: face 6 although d6 is the deepest, pushing down by 15.
    {"tie_without_top", {0, 0, 0}, {10, 10, 10}, {-5, -5, -5}, {1, 15, 1}, FACE_TOP,
     {0, -15, 0}},
};

class CollisionFaces : public ::testing::TestWithParam<FaceCase> {};

TEST_P(CollisionFaces, TestBoxGivesFaceAndPush) {
    const FaceCase& c = GetParam();
    CollisionSet set;
    ASSERT_TRUE(set.CreateBody(3));
    ASSERT_TRUE(set.Body(3)->SetBox(0, &c.boxMin, &c.boxMax, nullptr));
    ASSERT_TRUE(set.TestBox(3, &c.otherMin, &c.otherMax, nullptr));
    EXPECT_EQ(set.lastHit.face, c.face);
    EXPECT_FLOAT_EQ(set.lastHit.push.x, c.push.x);
    EXPECT_FLOAT_EQ(set.lastHit.push.y, c.push.y);
    EXPECT_FLOAT_EQ(set.lastHit.push.z, c.push.z);
    EXPECT_EQ(set.lastHit.boxIndex, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CollisionFaces, ::testing::ValuesIn(kFaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

const Vec3 kUnitMin = {0, 0, 0};
const Vec3 kUnitMax = {1, 1, 1};

TEST(CollisionSet, BoxPositionAndTestOffsetMoveTheBoxes) {
    CollisionSet set;
    set.CreateBody(0);
    const Vec3 at = {100, 0, 0};
    set.Body(0)->SetBox(0, &kUnitMin, &kUnitMax, &at);
    EXPECT_FALSE(set.TestBox(0, &kUnitMin, &kUnitMax, nullptr));
    const Vec3 offset = {100.5f, 0.9f, 0};
    ASSERT_TRUE(set.TestBox(0, &kUnitMin, &kUnitMax, &offset));
    // The other box now spans y 0.9 to 1.9: the body's top meets it 0.1 deep.
    EXPECT_EQ(set.lastHit.face, FACE_TOP);
    EXPECT_FLOAT_EQ(set.lastHit.push.y, 0.9f - 1.0f);
}

TEST(CollisionSet, MissesLeaveTheLastHitUntilTheNextHit) {
    CollisionSet set;
    set.CreateBody(1);
    set.CreateBody(2);  // every box inactive
    set.Body(1)->SetBox(0, &kUnitMin, &kUnitMax, nullptr);
    const Vec3 deepMin = {-5, -5, -5};
    const Vec3 deepMax = {15, 0.25f, 15};
    ASSERT_TRUE(set.TestBox(1, &deepMin, &deepMax, nullptr));
    const CollisionHit kept = set.lastHit;
    ASSERT_EQ(kept.face, FACE_BOTTOM);

    const Vec3 farMin = {50, 50, 50};
    const Vec3 farMax = {60, 60, 60};
    EXPECT_FALSE(set.TestBox(1, &farMin, &farMax, nullptr));    // no overlap
    EXPECT_FALSE(set.TestBox(2, &deepMin, &deepMax, nullptr));  // no active box
    EXPECT_FALSE(set.TestBox(9, &deepMin, &deepMax, nullptr));  // empty slot
    EXPECT_FALSE(set.TestBox(1, nullptr, &deepMax, nullptr));   // missing corner
    EXPECT_FALSE(set.TestBodies(1, 9));
    EXPECT_EQ(set.lastHit.face, kept.face);
    EXPECT_FLOAT_EQ(set.lastHit.push.y, kept.push.y);

    set.RemoveAll();
    EXPECT_EQ(set.lastHit.face, 0);
    EXPECT_EQ(set.Body(1), nullptr);
}

TEST(CollisionSet, TheLowestOverlappingBoxIsReported) {
    CollisionSet set;
    set.CreateBody(5);
    const Vec3 far = {500, 500, 500};
    set.Body(5)->SetBox(1, &kUnitMin, &kUnitMax, &far);  // active but elsewhere
    set.Body(5)->SetBox(6, &kUnitMin, &kUnitMax, nullptr);
    set.Body(5)->SetBox(3, &kUnitMin, &kUnitMax, nullptr);
    ASSERT_TRUE(set.TestBox(5, &kUnitMin, &kUnitMax, nullptr));
    EXPECT_EQ(set.lastHit.boxIndex, 3);
    EXPECT_EQ(set.Body(5)->hit.boxIndex, 3);
}

TEST(CollisionSet, BodiesReportTheOtherBodysBox) {
    CollisionSet set;
    set.CreateBody(10);
    set.CreateBody(11);
    const Vec3 lift = {0, 0.75f, 0};
    set.Body(10)->SetBox(0, &kUnitMin, &kUnitMax, &lift);
    const Vec3 far = {500, 500, 500};
    set.Body(11)->SetBox(0, &kUnitMin, &kUnitMax, &far);
    set.Body(11)->SetBox(4, &kUnitMin, &kUnitMax, nullptr);
    ASSERT_TRUE(set.TestBodies(10, 11));
    EXPECT_EQ(set.lastHit.boxIndex, 4);
    EXPECT_EQ(set.lastHit.face, FACE_BOTTOM);  // body 10 rests 0.25 deep on body 11's box
    EXPECT_FLOAT_EQ(set.lastHit.push.y, 0.25f);
}

TEST(CollisionSet, SlotsAndBoxesOutOfRangeAreRefused) {
    CollisionSet set;
    for (int slot : {-1, 128, 1000}) {
        EXPECT_FALSE(set.CreateBody(slot)) << slot;
        EXPECT_EQ(set.Body(slot), nullptr) << slot;
        EXPECT_FALSE(set.TestBox(slot, &kUnitMin, &kUnitMax, nullptr)) << slot;
        set.RemoveBody(slot);
    }
    ASSERT_TRUE(set.CreateBody(127));
    CollisionBody* body = set.Body(127);
    for (int box : {-1, 8, 255}) {
        EXPECT_FALSE(body->SetBox(box, &kUnitMin, &kUnitMax, nullptr)) << box;
    }
    for (const CollisionBox& box : body->boxes) {
        EXPECT_EQ(box.active, 0);
    }
    EXPECT_FALSE(set.TestBox(127, &kUnitMin, &kUnitMax, nullptr));
}

TEST(CollisionSet, CreatingABodyAgainStartsEmpty) {
    CollisionSet set;
    set.CreateBody(7);
    set.Body(7)->SetBox(0, &kUnitMin, &kUnitMax, nullptr);
    set.CreateBody(7);
    EXPECT_FALSE(set.TestBox(7, &kUnitMin, &kUnitMax, nullptr));
    set.RemoveBody(7);
    EXPECT_EQ(set.Body(7), nullptr);
}

}  // namespace
