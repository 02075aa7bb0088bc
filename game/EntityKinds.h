// SPDX-License-Identifier: GPL-3.0-or-later
// The per-kind table: which location entities become actors, of what kind, with which model
// and skin. Entity names are matched in table order, case-sensitively, as a whole name or by
// the row's name as a prefix (a name may be exactly the prefix); a name no row matches makes
// nothing (route points, emitters, lights and markers). The level loader builds actors from
// it, and the shot tool places the same models at the same entities.
#pragma once

#include <cstddef>
#include <cstdint>

enum EntityMatch : uint8_t {
    MATCH_EXACT = 0,   // the whole name
    MATCH_PREFIX = 1,  // the first strlen(entityName) characters
};

// The scenes a row applies in: a level in play, the end sequence, or both.
enum EntityScene : uint8_t {
    SCENE_LEVEL = 0x01,
    SCENE_END = 0x02,
};

enum EntityKindFlag : uint8_t {
    KIND_SHRINK_BOUNDS = 0x01,    // the collision box is 70% as wide and deep as the model
    KIND_PLACES_CAMERA = 0x02,    // the camera starts 10 units in front of the actor
    KIND_IS_PLAYER = 0x04,        // becomes the state's player (drawn with the player light)
    KIND_NAMED_FILES = 0x08,      // model and skin are the entity's name + ".hmd" / ".tga"
    KIND_FOLLOWS_ROUTE = 0x10,    // starts at its route's point 0; dropped without a model
};

struct EntityKind {
    const char* entityName;  // the name, or the prefix for MATCH_PREFIX
    uint8_t match;           // EntityMatch
    uint8_t scenes;          // EntityScene bits
    const char* kind;        // the actor's kind word
    const char* model;       // model file (unused with KIND_NAMED_FILES)
    const char* skin;        // skin texture file (unused with KIND_NAMED_FILES)
    uint8_t flags;           // EntityKindFlag bits
    float raise;             // added to the entity's height
    int32_t step;            // the actor's starting `step`
};

constexpr int kEntityKindCount = 10;
extern const EntityKind kEntityKinds[kEntityKindCount];

// Does the row match the entity name?
bool EntityKindMatches(const EntityKind& row, const char* entityName);

// The model and skin file names of the row for an entity; each cut to its buffer.
void EntityKindFiles(const EntityKind& row, const char* entityName, char* model,
                     size_t modelBytes, char* skin, size_t skinBytes);
