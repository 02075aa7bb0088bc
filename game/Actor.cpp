// SPDX-License-Identifier: GPL-3.0-or-later
// The actor table: lowest-free-slot allocation and release.
#include "game/Actor.h"

// Keeps a fixed array of owning pointers in which null marks a free slot, so adding, removing and
// copying need no separate list of occupied slots.
ActorTable::ActorTable(const ActorTable& other) {
    *this = other;
}

ActorTable& ActorTable::operator=(const ActorTable& other) {
    // Without this check, self-assignment would replace every record with a fresh copy and leave
    // pointers to the old actors dangling.
    if (this == &other) {
        return *this;
    }
    for (int i = 0; i < kMaxActors; ++i) {
        slots[i] = other.slots[i] ? std::make_unique<Actor>(*other.slots[i]) : nullptr;
    }
    return *this;
}
int ActorTable::Add() {
    for (int i = 0; i < kMaxActors; ++i) {
        if (!slots[i]) {
            slots[i] = std::make_unique<Actor>();
            return i;
        }
    }
    return -1;
}

void ActorTable::Remove(int slot) {
    if (slot >= 0 && slot < kMaxActors) {
        slots[slot].reset();
    }
}

void ActorTable::Clear() {
    for (std::unique_ptr<Actor>& slot : slots) {
        slot.reset();
    }
}
