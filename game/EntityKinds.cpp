// SPDX-License-Identifier: GPL-3.0-or-later
// The per-kind table and its name matching.
#include "game/EntityKinds.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t kBoth = SCENE_LEVEL | SCENE_END;
// KIND_IS_PLAYER is not among these; the "player" row adds it for itself, so the props and the
// foot share the bounds and camera bits without becoming the state's player.
constexpr uint8_t kPlayerFlags = KIND_SHRINK_BOUNDS | KIND_PLACES_CAMERA;

}  // namespace

// The end sequence tries all the rows on each entity and creates an actor for every match, without
// stopping at the first, so two SCENE_END rows matching one name would make two actors. A new row
// needs kEntityKindCount raised with it, or the table does not compile.
const EntityKind kEntityKinds[kEntityKindCount] = {
    {"player", MATCH_EXACT, SCENE_LEVEL, "player", "tunnik.hmd", "tunnik.tga",
     kPlayerFlags | KIND_IS_PLAYER, 0.0f, 0},
    {"player_prop", MATCH_EXACT, kBoth, "player", "tunnik.hmd", "tunnik.tga", kPlayerFlags,
     0.0f, 0},
    // The foot falls from 400 above its entity for 66 ticks.
    {"foot", MATCH_EXACT, kBoth, "foot", "foot.hmd", "foot.tga", kPlayerFlags, 400.0f, 66},
    {"spike", MATCH_PREFIX, SCENE_LEVEL, "spikes", "spikes.hmd", "nettle.tga", 0, 0.0f, 0},
    {"key", MATCH_PREFIX, SCENE_LEVEL, "key", "keys.hmd", "key_duvir.tga", 0, 0.0f, 0},
    {"exit", MATCH_PREFIX, SCENE_LEVEL, "exit", "door.hmd", "door.tga", 0, 0.0f, 0},
    {"platform", MATCH_PREFIX, SCENE_LEVEL, "platform", "platform.hmd",
     "textures\\01\\platform.tga", 0, 0.0f, 0},
    {"enemy", MATCH_PREFIX, SCENE_LEVEL, "enemy", "", "",
     KIND_SHRINK_BOUNDS | KIND_NAMED_FILES | KIND_FOLLOWS_ROUTE, 0.0f, 0},
    {"collapse", MATCH_PREFIX, SCENE_LEVEL, "collapse", "platform_collapse.hmd",
     "textures\\01\\platform.tga", KIND_SHRINK_BOUNDS, 0.0f, 0},
    {"player_dance", MATCH_EXACT, SCENE_END, "player", "logo\\tunnik.hmd", "tunnik.tga",
     kPlayerFlags, 0.0f, 0},
};

bool EntityKindMatches(const EntityKind& row, const char* entityName) {
    if (entityName == nullptr) {
        return false;
    }
    if (row.match == MATCH_PREFIX) {
        // Just the prefix's length is compared: "spike" and "spike07" both match the "spike" row,
        // while "spik" fails at its terminator.
        return std::strncmp(entityName, row.entityName, std::strlen(row.entityName)) == 0;
    }
    return std::strcmp(entityName, row.entityName) == 0;
}

void EntityKindFiles(const EntityKind& row, const char* entityName, char* model,
                     size_t modelBytes, char* skin, size_t skinBytes) {
    if ((row.flags & KIND_NAMED_FILES) != 0) {
        // The whole entity name is used, not the prefix: enemy_a gives enemy_a.hmd and
        // enemy_a.tga, and the row's empty model and skin go unread.
        std::snprintf(model, modelBytes, "%s.hmd", entityName);
        std::snprintf(skin, skinBytes, "%s.tga", entityName);
    } else {
        std::snprintf(model, modelBytes, "%s", row.model);
        std::snprintf(skin, skinBytes, "%s", row.skin);
    }
}
