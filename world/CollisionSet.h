// SPDX-License-Identifier: GPL-3.0-or-later
// The collision set: 128 numbered slots, each empty or holding one body of up to eight
// axis-aligned boxes that move with a game object. The game gives every colliding object a
// body in the slot with the object's own index and asks whether a body overlaps a box (a
// solid location object's bounds) or another body. The answer is the shallowest face of the
// overlap and the push that moves the tested box clear through it; the set keeps it as the
// last hit until the next successful test.
#pragma once

#include "base/VectorMath.h"

#include <cstdint>
#include <memory>

constexpr int kCollisionSlots = 128;
constexpr int kBodyBoxes = 8;

// Faces of a hit: which side of the tested box meets the other box.
enum CollisionFace : uint8_t {
    FACE_MIN_X = 1,   // tested min x against other max x: push +x
    FACE_MAX_X = 2,   // tested max x against other min x: push -x
    FACE_MIN_Z = 3,
    FACE_MAX_Z = 4,
    FACE_BOTTOM = 5,  // tested min y against other max y: the tested box rests on top
    FACE_TOP = 6,     // tested max y against other min y; also every tie
};

struct CollisionBox {
    uint8_t active = 0;     // takes part in tests
    Vec3 minimumOffset;     // the box spans position + minimumOffset ...
    Vec3 maximumOffset;     // ... to position + maximumOffset
    Vec3 position;          // the owner's position, written every tick
};

struct CollisionHit {
    Vec3 push;              // moves the tested box out through the face; one axis non-zero
    uint8_t boxIndex = 0;   // the box that was hit
    uint8_t face = 0;       // CollisionFace, 1 to 6
};

struct CollisionBody {
    CollisionBox boxes[kBodyBoxes];
    CollisionHit hit;       // from the body's last successful test

    // Marks the box active and sets its vectors; an absent vector is left at zero. False
    // (nothing changed) for a box index of 8 or more.
    bool SetBox(int box, const Vec3* minimumOffset, const Vec3* maximumOffset,
                const Vec3* position);
    // Does an active box overlap [a, b] (moved by offset when given)? Writes hit on true.
    bool HitsBox(const Vec3& a, const Vec3& b, const Vec3* offset);
    // Does an active box of this body overlap an active box of the other? On true the hit's
    // box index is the other body's box.
    bool HitsBody(const CollisionBody& other);
};

struct CollisionSet {
    std::unique_ptr<CollisionBody> slots[kCollisionSlots];
    CollisionHit lastHit;   // copied from the body of the last successful test

    CollisionSet() = default;
    // A copy holds its own bodies.
    CollisionSet(const CollisionSet& other);
    CollisionSet& operator=(const CollisionSet& other);

    // A fresh body of eight inactive boxes in the slot (replacing any); false for a slot of
    // 128 or more.
    bool CreateBody(int slot);
    void RemoveBody(int slot);
    // Every body deleted and the last hit zeroed.
    void RemoveAll();
    // The body in the slot, or null (empty or out of range).
    CollisionBody* Body(int slot);
    // False for an empty slot or a missing a or b; else HitsBox, copying the hit on true.
    bool TestBox(int slot, const Vec3* a, const Vec3* b, const Vec3* offset);
    // False when either slot is empty; else body a HitsBody b, copying a's hit on true.
    bool TestBodies(int slotA, int slotB);
};

