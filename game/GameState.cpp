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

namespace {

// A location of the state's own in place of a shared one (empty: a load fills it).
Location* OwnLocation(std::shared_ptr<Location>* own, Location** current, BorrowMark* mark) {
    if (mark->borrowed != 0 || *current == nullptr) {
        *own = std::make_shared<Location>();
        *current = own->get();
        mark->borrowed = 0;
    }
    return *current;
}

}  // namespace

void GameState::Reset() {
    // What the state plays in, kept over the reset.
    Location* const keptLevel = level;
    Location* const keptEndScene = endScene;
    std::shared_ptr<Location> keptOwnLevel = std::move(ownLevel);
    std::shared_ptr<Location> keptOwnEndScene = std::move(ownEndScene);
    const uint8_t levelWasBorrowed = levelBorrowed.borrowed;
    const uint8_t endSceneWasBorrowed = endSceneBorrowed.borrowed;
    PackageSystem* const keptFiles = files;
    const GameHooks* const keptHooks = hooks;
    const uint32_t keptLevelStarts = levelStarts;  // the view follows its count
    {
        const auto fresh = std::make_unique<GameState>();
        *this = *fresh;
    }
    level = keptLevel;
    endScene = keptEndScene;
    ownLevel = std::move(keptOwnLevel);
    ownEndScene = std::move(keptOwnEndScene);
    levelBorrowed.borrowed = levelWasBorrowed;
    endSceneBorrowed.borrowed = endSceneWasBorrowed;
    files = keptFiles;
    hooks = keptHooks;
    levelStarts = keptLevelStarts;
}

Location* GameState::WritableLevel() {
    return OwnLocation(&ownLevel, &level, &levelBorrowed);
}

Location* GameState::WritableEndScene() {
    return OwnLocation(&ownEndScene, &endScene, &endSceneBorrowed);
}

Simulation::Simulation(PackageSystem* files) {
    state.files = files;
    state.WritableLevel();
    state.WritableEndScene();
}
