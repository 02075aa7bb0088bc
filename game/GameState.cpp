// SPDX-License-Identifier: GPL-3.0-or-later
// The game state record's small operations: the event list, the player look-up and a
// simulation with locations of its own.
#include "game/GameState.h"

#include "world/Location.h"

GameEvent* GameEvents::Add(uint8_t kind) {
    if (count >= kMaxGameEvents) {
        ++dropped;
        return nullptr;
    }
    GameEvent* event = &list[count++];
    *event = GameEvent{};
    event->kind = kind;
    return event;
}

void GameEvents::Clear() {
    count = 0;
    dropped = 0;
}

GameState::GameState() = default;

Actor* GameState::Player() {
    return hasPlayer != 0 && playerSlot < static_cast<uint32_t>(kMaxActors) ? actors.slots[playerSlot].get()
                                                                            : nullptr;
}

const Actor* GameState::Player() const {
    return hasPlayer != 0 && playerSlot < static_cast<uint32_t>(kMaxActors) ? actors.slots[playerSlot].get()
                                                                            : nullptr;
}

Simulation::Simulation(PackageSystem* files)
    : level(std::make_unique<Location>()), endScene(std::make_unique<Location>()) {
    state.level = level.get();
    state.endScene = endScene.get();
    state.files = files;
}

Simulation::~Simulation() = default;
