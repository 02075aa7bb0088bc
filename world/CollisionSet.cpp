// SPDX-License-Identifier: GPL-3.0-or-later
// The collision set's tests: overlap of axis-aligned boxes (touching counts), the shallowest
// face with ties going to face 6, and the push out through that face.
#include "world/CollisionSet.h"

#include <cmath>

// Owns collision bodies by slot and turns an overlap of boxes into a push. A slot needs CreateBody
// before its boxes can be set or tested. TestBox and TestBodies find bodies through Body and pass
// the work to HitsBox and HitsBody, which build world spans with BoxSpan, filter them with
// Overlaps and let ShallowestFace choose the way out. A hit is written to the tested body first
// and then copied to lastHit, so a failed test leaves both unchanged.
CollisionSet::CollisionSet(const CollisionSet& other) {
    *this = other;
}

CollisionSet& CollisionSet::operator=(const CollisionSet& other) {
    if (this == &other) {
        return *this;
    }
    // Every body here is replaced, so pointers obtained earlier from this set's Body() dangle
    // after an assignment.
    for (int i = 0; i < kCollisionSlots; ++i) {
        slots[i] = other.slots[i] ? std::make_unique<CollisionBody>(*other.slots[i]) : nullptr;
    }
    lastHit = other.lastHit;
    return *this;
}

namespace {

bool ValidSlot(int slot) {
    return slot >= 0 && slot < kCollisionSlots;
}

void BoxSpan(const CollisionBox& box, Vec3* lo, Vec3* hi) {
    *lo = {box.position.x + box.minimumOffset.x, box.position.y + box.minimumOffset.y,
           box.position.z + box.minimumOffset.z};
    *hi = {box.position.x + box.maximumOffset.x, box.position.y + box.maximumOffset.y,
           box.position.z + box.maximumOffset.z};
}

bool Overlaps(const Vec3& tLo, const Vec3& tHi, const Vec3& oLo, const Vec3& oHi) {
    return tLo.x <= oHi.x && tHi.x >= oLo.x && tLo.y <= oHi.y && tHi.y >= oLo.y &&
           tLo.z <= oHi.z && tHi.z >= oLo.z;
}

// The face whose depth is strictly below all five others; 6 when none is.
CollisionHit ShallowestFace(const Vec3& tLo, const Vec3& tHi, const Vec3& oLo, const Vec3& oHi) {
    // Index k stands for face k + 1, so this order must match CollisionFace: x, z, then y. Tested
    // 0..2 on each axis against x 1.5..4 and y, z -1..3 gives {4, 0.5, 3, 3, 3, 3}: face 2, push.x
    // = 1.5 - 2 = -0.5.
    const float depth[6] = {std::fabs(tLo.x - oHi.x), std::fabs(tHi.x - oLo.x),
                            std::fabs(tLo.z - oHi.z), std::fabs(tHi.z - oLo.z),
                            std::fabs(tLo.y - oHi.y), std::fabs(tHi.y - oLo.y)};
    uint8_t face = FACE_TOP;
    // Index 5 needs no turn because FACE_TOP is the preset. When two depths share the minimum,
    // neither passes, and the push is then the full top depth even if that is larger.
    for (int k = 0; k < 5; ++k) {
        bool strictlySmallest = true;
        for (int j = 0; j < 6; ++j) {
            if (j != k && !(depth[k] < depth[j])) {
                strictlySmallest = false;
                break;
            }
        }
        if (strictlySmallest) {
            face = static_cast<uint8_t>(k + 1);
            break;
        }
    }
    CollisionHit hit;
    hit.face = face;
    // For overlapping spans the minimum faces push by zero or more and the maximum faces by zero
    // or less. The push only brings the faces into contact, which still counts as overlap.
    switch (face) {
    case FACE_MIN_X: hit.push.x = oHi.x - tLo.x; break;
    case FACE_MAX_X: hit.push.x = oLo.x - tHi.x; break;
    case FACE_MIN_Z: hit.push.z = oHi.z - tLo.z; break;
    case FACE_MAX_Z: hit.push.z = oLo.z - tHi.z; break;
    case FACE_BOTTOM: hit.push.y = oHi.y - tLo.y; break;
    default: hit.push.y = oLo.y - tHi.y; break;
    }
    return hit;
}

}  // namespace

bool CollisionBody::SetBox(int box, const Vec3* minimumOffset, const Vec3* maximumOffset,
                           const Vec3* position) {
    if (box < 0 || box >= kBodyBoxes) {
        return false;
    }
    CollisionBox& b = boxes[box];
    b.active = 1;
    // A null vector resets the field to zero rather than keeping its old value, so moving a box
    // through this call means passing its offsets again.
    b.minimumOffset = minimumOffset != nullptr ? *minimumOffset : Vec3{};
    b.maximumOffset = maximumOffset != nullptr ? *maximumOffset : Vec3{};
    b.position = position != nullptr ? *position : Vec3{};
    return true;
}

bool CollisionBody::HitsBox(const Vec3& a, const Vec3& b, const Vec3* offset) {
    Vec3 oLo = a;
    Vec3 oHi = b;
    if (offset != nullptr) {
        oLo = {a.x + offset->x, a.y + offset->y, a.z + offset->z};
        oHi = {b.x + offset->x, b.y + offset->y, b.z + offset->z};
    }
    // The lowest-numbered overlapping box wins, even if a later one overlaps more deeply.
    for (int i = 0; i < kBodyBoxes; ++i) {
        if (boxes[i].active == 0) {
            continue;
        }
        Vec3 tLo;
        Vec3 tHi;
        BoxSpan(boxes[i], &tLo, &tHi);
        if (Overlaps(tLo, tHi, oLo, oHi)) {
            hit = ShallowestFace(tLo, tHi, oLo, oHi);
            hit.boxIndex = static_cast<uint8_t>(i);
            return true;
        }
    }
    return false;
}

bool CollisionBody::HitsBody(const CollisionBody& other) {
    for (int i = 0; i < kBodyBoxes; ++i) {
        if (boxes[i].active == 0) {
            continue;
        }
        Vec3 tLo;
        Vec3 tHi;
        BoxSpan(boxes[i], &tLo, &tHi);
        for (int j = 0; j < kBodyBoxes; ++j) {
            if (other.boxes[j].active == 0) {
                continue;
            }
            Vec3 oLo;
            Vec3 oHi;
            BoxSpan(other.boxes[j], &oLo, &oHi);
            if (Overlaps(tLo, tHi, oLo, oHi)) {
                hit = ShallowestFace(tLo, tHi, oLo, oHi);
                // Set after ShallowestFace, whose result has index 0. Here it names the other
                // body's box, while HitsBox stores this body's own.
                hit.boxIndex = static_cast<uint8_t>(j);
                return true;
            }
        }
    }
    return false;
}

bool CollisionSet::CreateBody(int slot) {
    if (!ValidSlot(slot)) {
        return false;
    }
    slots[slot] = std::make_unique<CollisionBody>();
    return true;
}

void CollisionSet::RemoveBody(int slot) {
    if (ValidSlot(slot)) {
        slots[slot].reset();
    }
}

void CollisionSet::RemoveAll() {
    for (std::unique_ptr<CollisionBody>& body : slots) {
        body.reset();
    }
    lastHit = CollisionHit();
}

CollisionBody* CollisionSet::Body(int slot) {
    return ValidSlot(slot) ? slots[slot].get() : nullptr;
}

bool CollisionSet::TestBox(int slot, const Vec3* a, const Vec3* b, const Vec3* offset) {
    CollisionBody* body = Body(slot);
    if (body == nullptr || a == nullptr || b == nullptr) {
        return false;
    }
    if (!body->HitsBox(*a, *b, offset)) {
        return false;
    }
    // A copy, so the hit outlives the removal of its body.
    lastHit = body->hit;
    return true;
}

bool CollisionSet::TestBodies(int slotA, int slotB) {
    CollisionBody* a = Body(slotA);
    const CollisionBody* b = Body(slotB);
    if (a == nullptr || b == nullptr) {
        return false;
    }
    // The order of the slots matters: the push moves A out of B, and B's own hit is not touched.
    if (!a->HitsBody(*b)) {
        return false;
    }
    lastHit = a->hit;
    return true;
}
