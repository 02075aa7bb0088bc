// SPDX-License-Identifier: GPL-3.0-or-later
// The level editor's document: a level's JSON description as the forge reads it (the
// settings, the "objects" and the "entities" lists), its undo and redo history and the
// editing operations on it. No GL: tests and scripts drive it as the editor's screen does.
//
// Every edit is a step of changes to single list items or settings (an item inserted, removed
// or replaced, a setting set or dropped), each holding the item before and after: the history
// keeps differences, never copies of the whole level, and undoing a step puts every byte of
// the saved JSON back.
//
//   LevelDocument doc;
//   doc.Load(text, &error);
//   doc.Apply(AddBox(doc, {0, 0, 0}, {64, 16, 64}, &doc.selection));
//   doc.Undo();
//   std::string json = doc.Save();
#pragma once

#include "base/VectorMath.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Keys keep the order they were written in, so a level saves as it was loaded.
using LevelJson = nlohmann::ordered_json;

constexpr size_t kUndoSteps = 500;  // the oldest step is dropped past this

enum EditList : uint8_t {
    EDIT_OBJECTS = 0,
    EDIT_ENTITIES = 1,
    EDIT_SETTINGS = 2,  // a top-level key other than the two lists
};

enum EditChangeKind : uint8_t {
    CHANGE_INSERT = 0,   // after is put at index (settings: key is set to after)
    CHANGE_REMOVE = 1,   // the item at index (equal to before) goes
    CHANGE_REPLACE = 2,  // the item at index becomes after
};

struct EditChange {
    uint8_t list = EDIT_OBJECTS;  // EditList
    uint8_t kind = CHANGE_REPLACE;
    int index = 0;                // in the list; for settings, the key's place among the keys
    std::string key;              // the setting's key
    LevelJson before;             // what was there (CHANGE_REMOVE, CHANGE_REPLACE)
    LevelJson after;              // what is there after (CHANGE_INSERT, CHANGE_REPLACE)
};

// One operation: its changes in the order they were made, undone in the reverse order.
struct EditStep {
    std::string what;  // "move", "add box", ...: the panel and the console name it
    std::vector<EditChange> changes;
};

// The items an operation works on, by their indices in the lists.
struct EditSelection {
    std::vector<int> objects;
    std::vector<int> entities;
    bool Empty() const { return objects.empty() && entities.empty(); }
};

struct LevelDocument {
    LevelJson root = LevelJson::object();  // the whole description
    std::vector<EditStep> undo;            // oldest first
    std::vector<EditStep> redo;            // the next to redo last
    EditSelection selection;
    uint64_t revision = 0;       // counts every change made, undone or redone
    uint64_t savedRevision = 0;  // the revision the file on disk has

    // A new level: a name, the default quality and empty lists.
    void New(const std::string& name);
    // Reads a level description; false with a reason for text that is not a JSON object or
    // whose "objects"/"entities" are not lists of objects. The history is cleared.
    bool Load(const std::string& text, std::string* error);
    // The description as the forge reads it: two-space indented, one line per value.
    std::string Save() const;
    bool Unsaved() const { return revision != savedRevision; }

    // Makes the step's changes and keeps it for undo (the redo list is cleared). A step
    // without changes is not kept; false then.
    bool Apply(EditStep step);
    bool Undo();
    bool Redo();

    LevelJson& Objects();
    LevelJson& Entities();
    const LevelJson& Objects() const;
    const LevelJson& Entities() const;
    // The selection with indices past the lists' ends dropped.
    void ClampSelection();
};

// ---- operations: each returns the step that makes it (empty when there is nothing to do);
// those that make new items set *selection to them once the step is applied. ----

// A box between two corners (in any order), solid, textured with the level's first box
// texture (or the stone set's wall).
EditStep AddBox(const LevelDocument& doc, Vec3 a, Vec3 b);
EditStep DeleteSelection(const LevelDocument& doc);
// Boxes and the shapes placed by one point ("base", "centre") move by d; entities too.
EditStep MoveSelection(const LevelDocument& doc, Vec3 d);
// Moves one face of every selected box by amount along its axis (face 0..5: -x +x -y +y -z
// +z); a box never turns inside out (it keeps at least 1 unit).
EditStep ResizeSelection(const LevelDocument& doc, int face, float amount);
// Copies of the selected items moved by d, under new names.
EditStep DuplicateSelection(const LevelDocument& doc, Vec3 d);
// The given items (from a copy) added moved by d, under new names.
EditStep PasteItems(const LevelDocument& doc, const std::vector<LevelJson>& objects,
                    const std::vector<LevelJson>& entities, Vec3 d);
// A quarter turn (turns of 90 degrees, counter-clockwise seen from above) of the selection
// round the vertical axis through the centre of its bounds; entities turn their facing too.
EditStep RotateSelection(const LevelDocument& doc, int turns);
// Sets or clears a flag ("solid", "two_sided", ...) on every selected object.
EditStep SetSelectionFlag(const LevelDocument& doc, const std::string& flag, bool on);
// Sets a field of every selected object and entity ("texture", "tile", "color", "dist"); a
// null value removes it. "name" renames (kept unique).
EditStep SetSelectionField(const LevelDocument& doc, const std::string& key, const LevelJson& value);
// Gives the selected objects one of the kinds the game knows (see kObjectKinds).
EditStep SetSelectionKind(const LevelDocument& doc, const std::string& kind);
// A new entity: "player", "key", "exit", "enemy_bat", "spike", "collapse", "platform",
// "particle_dirt", ... (numbered on when the name is taken), or a route point of the selected
// enemy ("route"). rotationY is the facing of the player (degrees, yaw 0 faces +z).
EditStep AddEntity(const LevelDocument& doc, const std::string& name, Vec3 position, float rotationY);
// A light: position, colour, reach; named light_N.
EditStep AddLight(const LevelDocument& doc, Vec3 position, Vec3 colour, float dist, bool shadows);
// A level setting ("name", "quality", "sky", "ambient", "music", "air"); null removes it.
EditStep SetSetting(const LevelDocument& doc, const std::string& key, const LevelJson& value);

// An object kind: its name's stem, its flags, its texture.
struct ObjectKind {
    const char* kind;
    const char* stem;
    const char* flags[3];
    const char* texture;
};
extern const ObjectKind kObjectKinds[];
extern const int kObjectKindCount;

// The corners of an object's box shape (false for other shapes).
bool BoxOf(const LevelJson& object, Vec3* min, Vec3* max);
// A point for an entity's "position", [x, y, z].
Vec3 JsonPoint(const LevelJson& value);

// What a level is missing or has wrong, one line each: no player start, no finish, a door
// without keys, keys without a door, an enemy without a route, objects or entities outside
// the world's bounds. Empty when none.
std::vector<std::string> CheckLevel(const LevelDocument& doc);
