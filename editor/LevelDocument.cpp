// SPDX-License-Identifier: GPL-3.0-or-later
// The level document: loading and saving, the history, and the operations.
//
// Sections: the lists and the history; names and numbers; the operations; the checks.
#include "editor/LevelDocument.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

// Keeps an edited level as one JSON object and changes it only through steps that can be taken
// back. The operations read a const document and return an EditStep holding the old and new
// values; nothing changes until Apply carries the step out, selects what it touched and puts it on
// the undo list. Undo and Redo move steps between the two histories. Changes refer to items by
// list index, so a step fits only the state it was made for. CheckLevel reads the result and lists
// what a playable level lacks.
const ObjectKind kObjectKinds[] = {
    {"ground", "ground", {"solid"}, "textures\\01\\grass.tga"},
    {"wall", "wall", {"solid"}, "textures\\01\\stone.tga"},
    {"ledge", "ledge", {"solid"}, "textures\\01\\stone.tga"},
    {"oneway", "oneway", {"solid"}, "textures\\01\\platform.tga"},
    {"conveyor", "belt", {"solid"}, "textures\\01\\conveyer.tga"},
    {"finish", "finish", {"solid"}, "textures\\01\\finish.tga"},
    {"backdrop", "backdrop", {"no_lightmap", "no_cast_shadows"}, "levels\\done_sky.tga"},
    {"decoration", "prop", {}, "textures\\01\\column.tga"},
};
// Follows the table's length, so a new row needs no other edit. The order matters in one place:
// AddBox takes the texture of row 1 as its default.
const int kObjectKindCount = static_cast<int>(sizeof(kObjectKinds) / sizeof(kObjectKinds[0]));

namespace {

constexpr float kWorldBound = 4096.0f;  // every coordinate of a level stays within this
constexpr int kDefaultTile = 64;

// ---- the lists and the history -----------------------------------------------------------

LevelJson& ListOf(LevelJson& root, uint8_t list) {
    return root[list == EDIT_OBJECTS ? "objects" : "entities"];
}

// Puts a key back at the place it had among the keys, so the saved text is as it was.
void InsertKeyAt(LevelJson& root, const std::string& key, const LevelJson& value, int place) {
    // Relies on LevelJson keeping keys in the order they are added. With keys a, b, c and place 1,
    // the rebuilt object reads a, key, b, c.
    LevelJson rebuilt = LevelJson::object();
    int at = 0;
    for (auto it = root.begin(); it != root.end(); ++it, ++at) {
        if (at == place) {
            rebuilt[key] = value;
        }
        rebuilt[it.key()] = std::move(it.value());
    }
    // A place at or past the end is never met in the loop, so the key goes last.
    if (!rebuilt.contains(key)) {
        rebuilt[key] = value;
    }
    root = std::move(rebuilt);
}

void MakeChange(LevelJson& root, const EditChange& c, bool forward) {
    uint8_t kind = c.kind;
    // Going back, an insert becomes a remove and a remove an insert. A replace stays a replace and
    // only takes the other value.
    if (!forward && c.kind != CHANGE_REPLACE) {
        kind = c.kind == CHANGE_INSERT ? uint8_t{CHANGE_REMOVE} : uint8_t{CHANGE_INSERT};
    }
    const LevelJson& value = forward ? c.after : c.before;
    if (c.list == EDIT_SETTINGS) {
        if (kind == CHANGE_REMOVE) {
            root.erase(c.key);
        } else if (kind == CHANGE_REPLACE || root.contains(c.key)) {
            // Writing to a key that exists leaves it at its place among the keys, so only a key
            // that is absent needs InsertKeyAt.
            root[c.key] = value;
        } else {
            InsertKeyAt(root, c.key, value, c.index);
        }
        return;
    }
    LevelJson& list = ListOf(root, c.list);
    if (kind == CHANGE_INSERT) {
        // The index counts in the list as it stands at this moment, after the earlier changes of
        // the same step. That is why steps run in order and are undone in reverse.
        list.insert(list.begin() + c.index, value);
    } else if (kind == CHANGE_REMOVE) {
        list.erase(list.begin() + c.index);
    } else {
        list[static_cast<size_t>(c.index)] = value;
    }
}

EditChange Replace(uint8_t list, int index, const LevelJson& before, const LevelJson& after) {
    EditChange c;
    c.list = list;
    c.kind = CHANGE_REPLACE;
    c.index = index;
    c.before = before;
    c.after = after;
    return c;
}

EditChange Insert(uint8_t list, int index, const LevelJson& after) {
    EditChange c;
    c.list = list;
    c.kind = CHANGE_INSERT;
    c.index = index;
    c.after = after;
    return c;
}

EditChange Remove(uint8_t list, int index, const LevelJson& before) {
    EditChange c;
    c.list = list;
    c.kind = CHANGE_REMOVE;
    c.index = index;
    c.before = before;
    return c;
}

// The selection a step leaves: the items it inserted or replaced, in list order.
EditSelection TouchedBy(const EditStep& step, bool forward) {
    EditSelection s;
    for (const EditChange& c : step.changes) {
        // A removed item has no index left to select. Undoing a delete therefore selects the items
        // that came back, while undoing an insert selects nothing.
        const bool there = c.kind == CHANGE_REPLACE || (forward ? c.kind == CHANGE_INSERT : c.kind == CHANGE_REMOVE);
        if (!there || c.list == EDIT_SETTINGS) {
            continue;
        }
        (c.list == EDIT_OBJECTS ? s.objects : s.entities).push_back(c.index);
    }
    for (std::vector<int>* v : {&s.objects, &s.entities}) {
        // Sorted first because unique only drops neighbours that are equal; an item changed twice
        // in one step would otherwise be selected twice.
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    return s;
}

// ---- names and numbers -------------------------------------------------------------------

// A number as a person writes it: whole numbers as integers, others to 7 significant digits
// (a float's own precision), so 1.2 is saved as 1.2 and not as 1.2000000476837158.
LevelJson Number(double v) {
    // The limit keeps the cast well inside 64 bits. Whole numbers from 1e9 up take the path below
    // and are rounded to 7 digits.
    if (std::floor(v) == v && std::fabs(v) < 1e9) {
        return LevelJson(static_cast<int64_t>(v));
    }
    // The float 1.2 widens to 1.2000000476837158, prints as "1.2" and reads back as the double
    // nearest to 1.2.
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", v);
    return LevelJson(std::strtod(text, nullptr));
}

// A value added to a number, kept an integer while both are whole.
LevelJson Plus(const LevelJson& v, float d) {
    // Added as doubles to the stored number, so a decimal from the file is not first cut down to
    // float. An integer 794 moved by 16 becomes 810, and by 0.5 becomes 794.5.
    const double sum = v.get<double>() + static_cast<double>(d);
    if (!v.is_number_integer() && std::floor(sum) == sum) {
        return LevelJson(sum);  // 794.0 stays a decimal number
    }
    return Number(sum);
}

LevelJson Point(Vec3 p) {
    return LevelJson::array({Number(p.x), Number(p.y), Number(p.z)});
}

// Indexes without looking, so p must have passed IsPoint.
LevelJson MovedPoint(const LevelJson& p, Vec3 d) {
    return LevelJson::array({Plus(p[0], d.x), Plus(p[1], d.y), Plus(p[2], d.z)});
}

bool IsPoint(const LevelJson& v) {
    return v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number();
}

// Gives an empty string for an item with no name or a name that is not text, so callers need no
// test of their own.
std::string NameOf(const LevelJson& item) {
    const auto it = item.find("name");
    return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Taken afresh for each operation and then handed to FreeName, which adds every name it gives out.
// Several items made in one step thus get different names.
std::set<std::string> NamesIn(const LevelJson& list) {
    std::set<std::string> names;
    for (const LevelJson& item : list) {
        names.insert(NameOf(item));
    }
    return names;
}

// A name not among taken: the name itself when free, else its stem (trailing digits off)
// numbered on from 1 with the digits the name had (routes keep their two).
std::string FreeName(const std::string& wanted, std::set<std::string>* taken) {
    std::string name = wanted.empty() ? "item" : wanted;
    if (taken->count(name) == 0) {
        taken->insert(name);
        return name;
    }
    // "enemy1_route00" splits into "enemy1_route" and width 2, so the next one tried is
    // "enemy1_route01". "box" has no digits, so width 0 gives "box1".
    size_t stemEnd = name.size();
    while (stemEnd > 0 && std::isdigit(static_cast<unsigned char>(name[stemEnd - 1])) != 0) {
        --stemEnd;
    }
    const int width = static_cast<int>(name.size() - stemEnd);
    const std::string stem = name.substr(0, stemEnd);
    // The width is only a minimum: after "box9" comes "box10". The search ends because the set is
    // finite, and it fills the lowest gap first.
    for (int n = 1;; ++n) {
        char text[32];
        std::snprintf(text, sizeof text, "%0*d", width, n);
        const std::string candidate = stem + text;
        if (taken->count(candidate) == 0) {
            taken->insert(candidate);
            return candidate;
        }
    }
}

// Lets a new box match the level's look. The outputs are left alone when no box has a texture, so
// the caller's defaults stand. The tile is passed on as JSON, keeping the form it has in the file.
bool FirstBoxTexture(const LevelDocument& doc, std::string* texture, LevelJson* tile) {
    for (const LevelJson& o : doc.Objects()) {
        if (o.value("shape", "") == "box" && o.contains("texture") && o["texture"].is_string()) {
            *texture = o["texture"].get<std::string>();
            *tile = o.value("tile", LevelJson(kDefaultTile));
            return true;
        }
    }
    return false;
}

// An object moved by d: a box's corners, a point-placed shape's point; false for shapes placed
// otherwise (terrain, backdrops), which stay.
bool MovedObject(const LevelJson& o, Vec3 d, LevelJson* out) {
    *out = o;
    // The copy in out is complete even when the result is false. InsertCopies depends on this: a
    // copied backdrop is still inserted, just not moved.
    bool moved = false;
    for (const char* key : {"min", "max", "base", "centre"}) {
        if (o.contains(key) && IsPoint(o[key])) {
            (*out)[key] = MovedPoint(o[key], d);
            moved = true;
        }
    }
    return moved;
}

// An entity without a usable position counts as standing at the origin, so it ends up at d.
LevelJson MovedEntity(const LevelJson& e, Vec3 d) {
    LevelJson out = e;
    out["position"] = MovedPoint(e.contains("position") && IsPoint(e["position"]) ? e["position"] : Point({}), d);
    return out;
}

// The bounds of the selection's boxes, points and entities.
bool SelectionBounds(const LevelDocument& doc, Vec3* lo, Vec3* hi) {
    bool any = false;
    auto grow = [&](Vec3 p) {
        // The first point sets both corners. Starting from zero instead would pull the origin into
        // the bounds of a selection far away from it.
        if (!any) {
            *lo = *hi = p;
            any = true;
        }
        lo->x = std::min(lo->x, p.x), lo->y = std::min(lo->y, p.y), lo->z = std::min(lo->z, p.z);
        hi->x = std::max(hi->x, p.x), hi->y = std::max(hi->y, p.y), hi->z = std::max(hi->z, p.z);
    };
    // The indices are used unchecked, so the selection must fit the lists; ClampSelection drops
    // the ones that do not.
    for (int i : doc.selection.objects) {
        const LevelJson& o = doc.Objects()[static_cast<size_t>(i)];
        for (const char* key : {"min", "max", "base", "centre"}) {
            if (o.contains(key) && IsPoint(o[key])) {
                grow(JsonPoint(o[key]));
            }
        }
    }
    for (int i : doc.selection.entities) {
        grow(JsonPoint(doc.Entities()[static_cast<size_t>(i)].value("position", Point({}))));
    }
    return any;
}

// A point turned by quarter turns round the vertical axis through centre (x, z): one turn
// takes +x to -z, as a counter-clockwise turn seen from above.
Vec3 Turned(Vec3 p, Vec3 centre, int turns) {
    float x = p.x - centre.x;
    float z = p.z - centre.z;
    // Each turn maps (x, z) to (z, -x), so (1, 0) becomes (0, -1). The new x is held aside because
    // z still needs the old one. Turns must not be negative, or the loop does nothing.
    for (int i = 0; i < turns; ++i) {
        const float nx = z;
        z = -x;
        x = nx;
    }
    return Vec3{centre.x + x, p.y, centre.z + z};
}

// Items of a copy inserted at the lists' ends, moved and renamed.
EditStep InsertCopies(const LevelDocument& doc, const std::vector<LevelJson>& objects,
                      const std::vector<LevelJson>& entities, Vec3 d, const char* what) {
    EditStep step{what, {}};
    // Objects and entities are named apart, so an object and an entity may share a name.
    std::set<std::string> objectNames = NamesIn(doc.Objects());
    std::set<std::string> entityNames = NamesIn(doc.Entities());
    // Counts on by one per copy, since each insert makes the list one longer: in a list of 5 the
    // copies land at 5, 6 and 7.
    int objectIndex = static_cast<int>(doc.Objects().size());
    for (const LevelJson& o : objects) {
        LevelJson copy;
        MovedObject(o, d, &copy);
        // An item whose original is still there gets a new number. One pasted after its original
        // was deleted gets its old name back.
        copy["name"] = FreeName(NameOf(o), &objectNames);
        step.changes.push_back(Insert(EDIT_OBJECTS, objectIndex++, copy));
    }
    int entityIndex = static_cast<int>(doc.Entities().size());
    for (const LevelJson& e : entities) {
        LevelJson copy = MovedEntity(e, d);
        copy["name"] = FreeName(NameOf(e), &entityNames);
        step.changes.push_back(Insert(EDIT_ENTITIES, entityIndex++, copy));
    }
    return step;
}

bool StartsWith(const std::string& s, const char* prefix) {
    // Searching backwards from position 0 can match only at the start, so the rest of the string
    // is not scanned.
    return s.rfind(prefix, 0) == 0;
}

bool OutsideWorld(Vec3 p) {
    // The bound itself is still inside: 4096 passes and 4096.5 does not.
    return std::fabs(p.x) > kWorldBound || std::fabs(p.y) > kWorldBound || std::fabs(p.z) > kWorldBound;
}

}  // namespace

// Never throws on odd data: anything but a list of three numbers gives a default Vec3.
Vec3 JsonPoint(const LevelJson& value) {
    if (!IsPoint(value)) {
        return Vec3{};
    }
    return Vec3{value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
}

// The test for a box used by resize, rotate and the checks. On false the outputs are not written.
// It does not look at whether min really lies below max.
bool BoxOf(const LevelJson& object, Vec3* min, Vec3* max) {
    if (object.value("shape", "") != "box" || !object.contains("min") || !object.contains("max") ||
        !IsPoint(object["min"]) || !IsPoint(object["max"])) {
        return false;
    }
    *min = JsonPoint(object["min"]);
    *max = JsonPoint(object["max"]);
    return true;
}

// Starts with both lists present, because the const accessors throw when one is missing. Both
// histories are emptied, as their steps refer to the level that was there before.
void LevelDocument::New(const std::string& name) {
    root = LevelJson::object();
    root["name"] = name;
    root["quality"] = 0.1;
    root["objects"] = LevelJson::array();
    root["entities"] = LevelJson::array();
    undo.clear();
    redo.clear();
    selection = {};
    revision = savedRevision = 0;
}

bool LevelDocument::Load(const std::string& text, std::string* error) {
    // Everything is checked on a separate value, and root is replaced only at the end. A failed
    // load leaves the document, its history and its selection untouched.
    LevelJson parsed = LevelJson::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        *error = "is not a JSON object";
        return false;
    }
    for (const char* key : {"objects", "entities"}) {
        if (!parsed.contains(key)) {
            // A file may leave a list out. Adding it here lets all the later code count on both
            // being there.
            parsed[key] = LevelJson::array();
        }
        if (!parsed[key].is_array()) {
            *error = std::string("its \"") + key + "\" is not a list";
            return false;
        }
        // The operations look up keys in every item, which works only on objects. One number or
        // string in a list therefore refuses the whole file.
        for (const LevelJson& item : parsed[key]) {
            if (!item.is_object()) {
                *error = std::string("its \"") + key + "\" holds something other than objects";
                return false;
            }
        }
    }
    root = std::move(parsed);
    undo.clear();
    redo.clear();
    selection = {};
    revision = savedRevision = 0;
    return true;
}

std::string LevelDocument::Save() const {
    // Indented by two spaces with a closing newline, keys in the order they have in root, so an
    // unchanged level gives a steady text from one save to the next.
    return root.dump(2) + "\n";
}

LevelJson& LevelDocument::Objects() {
    return root["objects"];
}
LevelJson& LevelDocument::Entities() {
    return root["entities"];
}
// Uses at because a const object cannot gain a key; a missing list throws. New and Load see to it
// that the list exists.
const LevelJson& LevelDocument::Objects() const {
    return root.at("objects");
}
const LevelJson& LevelDocument::Entities() const {
    return root.at("entities");
}

// For after the lists have got shorter by some other way than a step. Indices past the end are
// dropped, not moved to the last item.
void LevelDocument::ClampSelection() {
    const int objects = static_cast<int>(Objects().size());
    const int entities = static_cast<int>(Entities().size());
    std::erase_if(selection.objects, [&](int i) { return i < 0 || i >= objects; });
    std::erase_if(selection.entities, [&](int i) { return i < 0 || i >= entities; });
}

bool LevelDocument::Apply(EditStep step) {
    // An operation that found nothing to do returns an empty step. Stopping here keeps it out of
    // the history and leaves the redo list and the selection alone.
    if (step.changes.empty()) {
        return false;
    }
    for (const EditChange& c : step.changes) {
        MakeChange(root, c, true);
    }
    // Read before the step is moved into the history. A step that only changes settings leaves
    // nothing selected.
    selection = TouchedBy(step, true);
    undo.push_back(std::move(step));
    if (undo.size() > kUndoSteps) {
        // The oldest step goes first. Redo needs no such limit, as it only receives steps taken
        // off this list.
        undo.erase(undo.begin());
    }
    // The undone steps hold indices into the state just left behind, so they can no longer be
    // applied.
    redo.clear();
    ++revision;
    return true;
}

bool LevelDocument::Undo() {
    if (undo.empty()) {
        return false;
    }
    EditStep step = std::move(undo.back());
    undo.pop_back();
    // Backwards, because each change counts on those before it. A delete recorded as 5 then 2 is
    // undone by inserting at 2 and then at 5, which puts both back where they were.
    for (auto c = step.changes.rbegin(); c != step.changes.rend(); ++c) {
        MakeChange(root, *c, false);
    }
    selection = TouchedBy(step, false);
    redo.push_back(std::move(step));
    // Counts up on undo as well, so a revision number never stands for two states. Going back to
    // the saved content still differs from savedRevision.
    ++revision;
    return true;
}

bool LevelDocument::Redo() {
    if (redo.empty()) {
        return false;
    }
    EditStep step = std::move(redo.back());
    redo.pop_back();
    for (const EditChange& c : step.changes) {
        MakeChange(root, c, true);
    }
    selection = TouchedBy(step, true);
    // Goes onto the undo list directly and not through Apply, which would clear the redo steps
    // still waiting.
    undo.push_back(std::move(step));
    ++revision;
    return true;
}

// ---- the operations ------------------------------------------------------------------------

EditStep AddBox(const LevelDocument& doc, Vec3 a, Vec3 b) {
    // The two points may be any opposite corners. (8, 0, 0) and (0, 16, 4) give min (0, 0, 0) and
    // max (8, 16, 4).
    const Vec3 lo{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    const Vec3 hi{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    // Used only while the level has no textured box to copy from.
    std::string texture = kObjectKinds[1].texture;
    LevelJson tile = kDefaultTile;
    FirstBoxTexture(doc, &texture, &tile);
    std::set<std::string> names = NamesIn(doc.Objects());
    LevelJson box = LevelJson::object();
    box["name"] = FreeName("box", &names);
    box["texture"] = texture;
    box["flags"] = LevelJson::array({"solid"});
    box["shape"] = "box";
    box["min"] = Point(lo);
    box["max"] = Point(hi);
    box["tile"] = tile;
    return EditStep{"add box", {Insert(EDIT_OBJECTS, static_cast<int>(doc.Objects().size()), box)}};
}

EditStep DeleteSelection(const LevelDocument& doc) {
    EditStep step{"delete", {}};
    // Highest index first, so each removal leaves the indices of the rest as they were.
    std::vector<int> objects = doc.selection.objects;
    std::vector<int> entities = doc.selection.entities;
    // Sorting through reverse iterators puts the largest index first.
    std::sort(objects.rbegin(), objects.rend());
    std::sort(entities.rbegin(), entities.rend());
    for (int i : objects) {
        // The whole item is stored in the change, since undo has nothing else to bring it back
        // from.
        step.changes.push_back(Remove(EDIT_OBJECTS, i, doc.Objects()[static_cast<size_t>(i)]));
    }
    for (int i : entities) {
        step.changes.push_back(Remove(EDIT_ENTITIES, i, doc.Entities()[static_cast<size_t>(i)]));
    }
    return step;
}

EditStep MoveSelection(const LevelDocument& doc, Vec3 d) {
    EditStep step{"move", {}};
    for (int i : doc.selection.objects) {
        const LevelJson& o = doc.Objects()[static_cast<size_t>(i)];
        LevelJson moved;
        // Shapes without a point to move add no change, so a selection of only a backdrop gives an
        // empty step.
        if (MovedObject(o, d, &moved)) {
            step.changes.push_back(Replace(EDIT_OBJECTS, i, o, moved));
        }
    }
    for (int i : doc.selection.entities) {
        const LevelJson& e = doc.Entities()[static_cast<size_t>(i)];
        step.changes.push_back(Replace(EDIT_ENTITIES, i, e, MovedEntity(e, d)));
    }
    return step;
}

EditStep ResizeSelection(const LevelDocument& doc, int face, float amount) {
    EditStep step{"resize", {}};
    if (face < 0 || face > 5) {
        return step;
    }
    // Faces come in pairs per axis, low side first: 0 and 1 are x, 2 and 3 are y, 4 and 5 are z.
    // Face 3 is thus the top, the max of y.
    const int axis = face / 2;
    const bool high = (face % 2) == 1;
    for (int i : doc.selection.objects) {
        const LevelJson& o = doc.Objects()[static_cast<size_t>(i)];
        Vec3 lo, hi;
        if (!BoxOf(o, &lo, &hi)) {
            continue;
        }
        // Reads the coordinate by number, which relies on x, y and z lying one after another in
        // Vec3.
        const float low = (&lo.x)[axis];
        const float top = (&hi.x)[axis];
        LevelJson resized = o;
        if (high) {
            // A box keeps at least 1 unit of thickness. With low 0, top 16 and amount -20, next is
            // 1 and not -4, and max changes by -15.
            const float next = std::max(top + amount, low + 1.0f);
            resized["max"][static_cast<size_t>(axis)] = Plus(o["max"][static_cast<size_t>(axis)], next - top);
        } else {
            // The amount runs along the axis, not outwards: a positive one raises the low face and
            // makes the box thinner.
            const float next = std::min(low + amount, top - 1.0f);
            resized["min"][static_cast<size_t>(axis)] = Plus(o["min"][static_cast<size_t>(axis)], next - low);
        }
        // A box already at its thinnest comes out unchanged and adds nothing to the step.
        if (resized != o) {
            step.changes.push_back(Replace(EDIT_OBJECTS, i, o, resized));
        }
    }
    return step;
}

// Takes copies of the selected items and hands them on as a paste does, so naming and placing are
// the same for both. Applying the step moves the selection from the originals to the copies.
EditStep DuplicateSelection(const LevelDocument& doc, Vec3 d) {
    std::vector<LevelJson> objects;
    std::vector<LevelJson> entities;
    for (int i : doc.selection.objects) {
        objects.push_back(doc.Objects()[static_cast<size_t>(i)]);
    }
    for (int i : doc.selection.entities) {
        entities.push_back(doc.Entities()[static_cast<size_t>(i)]);
    }
    return InsertCopies(doc, objects, entities, d, "duplicate");
}

EditStep PasteItems(const LevelDocument& doc, const std::vector<LevelJson>& objects,
                    const std::vector<LevelJson>& entities, Vec3 d) {
    return InsertCopies(doc, objects, entities, d, "paste");
}

EditStep RotateSelection(const LevelDocument& doc, int turns) {
    EditStep step{"rotate", {}};
    // Brings any count into 0 to 3, as Turned needs. The % of a negative number is negative in
    // C++, hence the added 4: -1 becomes 3 and 5 becomes 1.
    turns = ((turns % 4) + 4) % 4;
    Vec3 lo, hi;
    if (turns == 0 || !SelectionBounds(doc, &lo, &hi)) {
        return step;
    }
    // The whole selection turns round one shared centre, so the items keep their places relative
    // to each other. The height is 0 because Turned does not use it.
    const Vec3 centre{(lo.x + hi.x) * 0.5f, 0.0f, (lo.z + hi.z) * 0.5f};
    for (int i : doc.selection.objects) {
        const LevelJson& o = doc.Objects()[static_cast<size_t>(i)];
        LevelJson turned = o;
        Vec3 a, b;
        if (BoxOf(o, &a, &b)) {
            const Vec3 p = Turned(a, centre, turns);
            const Vec3 q = Turned(b, centre, turns);
            // After a turn the old corners are no longer lowest and highest. A box from (0, 0) to
            // (4, 2) in x and z, turned once round (2, 1), gives (1, 3) and (3, -1), sorted into
            // min (1, -1) and max (3, 3).
            turned["min"] = Point({std::min(p.x, q.x), a.y, std::min(p.z, q.z)});
            turned["max"] = Point({std::max(p.x, q.x), b.y, std::max(p.z, q.z)});
        } else {
            // Only the placing point turns; the shape's other fields keep their values.
            for (const char* key : {"base", "centre"}) {
                if (o.contains(key) && IsPoint(o[key])) {
                    turned[key] = Point(Turned(JsonPoint(o[key]), centre, turns));
                }
            }
        }
        if (turned != o) {
            step.changes.push_back(Replace(EDIT_OBJECTS, i, o, turned));
        }
    }
    for (int i : doc.selection.entities) {
        const LevelJson& e = doc.Entities()[static_cast<size_t>(i)];
        LevelJson turned = e;
        turned["position"] = Point(Turned(JsonPoint(e.value("position", Point({}))), centre, turns));
        if (e.contains("rotation") && IsPoint(e["rotation"])) {
            // Yaw 90 faces +x; a counter-clockwise quarter turn takes +x to -z (yaw 180).
            turned["rotation"][1] = Plus(e["rotation"][1], static_cast<float>(90 * turns));
            // Keeps the yaw within one full turn: 315 plus 90 is 405 and is stored as 45. fmod
            // keeps the sign, so a negative yaw may stay negative.
            const float yaw = std::fmod(turned["rotation"][1].get<float>(), 360.0f);
            turned["rotation"][1] = Number(yaw);
        }
        step.changes.push_back(Replace(EDIT_ENTITIES, i, e, turned));
    }
    return step;
}

EditStep SetSelectionFlag(const LevelDocument& doc, const std::string& flag, bool on) {
    EditStep step{on ? "flag on" : "flag off", {}};
    for (int i : doc.selection.objects) {
        const LevelJson& o = doc.Objects()[static_cast<size_t>(i)];
        // An object without flags is treated as having an empty list, so the first flag can be
        // switched on.
        LevelJson flags = o.value("flags", LevelJson::array());
        const auto it = std::find(flags.begin(), flags.end(), LevelJson(flag));
        if (on && it == flags.end()) {
            flags.push_back(flag);
        } else if (!on && it != flags.end()) {
            flags.erase(it);
        } else {
            // Already as asked. Skipping it keeps the item out of the step, and so out of the
            // selection the step leaves.
            continue;
        }
        LevelJson changed = o;
        changed["flags"] = flags;
        step.changes.push_back(Replace(EDIT_OBJECTS, i, o, changed));
    }
    return step;
}

EditStep SetSelectionField(const LevelDocument& doc, const std::string& key, const LevelJson& value) {
    EditStep step{"set " + key, {}};
    for (const uint8_t list : {uint8_t{EDIT_OBJECTS}, uint8_t{EDIT_ENTITIES}}) {
        const LevelJson& items = list == EDIT_OBJECTS ? doc.Objects() : doc.Entities();
        std::set<std::string> names = NamesIn(items);
        for (int i : list == EDIT_OBJECTS ? doc.selection.objects : doc.selection.entities) {
            const LevelJson& item = items[static_cast<size_t>(i)];
            LevelJson changed = item;
            // Null means take the field away; erasing a key that is not there changes nothing, and
            // the comparison below then drops the item.
            if (value.is_null()) {
                changed.erase(key);
            } else if (key == "name") {
                // Its own name is freed first, so giving an item the name it already has does not
                // number it. Naming two selected objects "pillar" gives "pillar" and "pillar1".
                names.erase(NameOf(item));
                changed[key] = FreeName(value.is_string() ? value.get<std::string>() : value.dump(), &names);
            } else {
                changed[key] = value;
            }
            // Only real differences are recorded, so setting a value that is already there leaves
            // no step to undo.
            if (changed != item) {
                step.changes.push_back(Replace(list, i, item, changed));
            }
        }
    }
    return step;
}

EditStep SetSelectionKind(const LevelDocument& doc, const std::string& kind) {
    EditStep step{"kind " + kind, {}};
    const ObjectKind* row = nullptr;
    for (int k = 0; k < kObjectKindCount; ++k) {
        if (kind == kObjectKinds[k].kind) {
            row = &kObjectKinds[k];
        }
    }
    // An unknown kind gives an empty step, which Apply turns down.
    if (row == nullptr) {
        return step;
    }
    std::set<std::string> names = NamesIn(doc.Objects());
    for (int i : doc.selection.objects) {
        const LevelJson& o = doc.Objects()[static_cast<size_t>(i)];
        LevelJson changed = o;
        // Freed before the search, so the only "wall" in a level stays "wall" when set to that
        // kind again.
        names.erase(NameOf(o));
        changed["name"] = FreeName(row->stem, &names);
        changed["texture"] = row->texture;
        // The flags are replaced as a whole, so those set by hand are lost. Shape, corners and
        // tile stay as they are.
        LevelJson flags = LevelJson::array();
        for (const char* f : row->flags) {
            // Rows with fewer flags than the array holds leave null entries, which are passed
            // over.
            if (f != nullptr) {
                flags.push_back(f);
            }
        }
        changed["flags"] = flags;
        if (changed != o) {
            step.changes.push_back(Replace(EDIT_OBJECTS, i, o, changed));
        }
    }
    return step;
}

EditStep AddEntity(const LevelDocument& doc, const std::string& name, Vec3 position, float rotationY) {
    EditStep step{"add " + name, {}};
    std::set<std::string> names = NamesIn(doc.Entities());
    std::string wanted = name;
    if (name == "route") {
        // The next point of the selected enemy's route.
        if (doc.selection.entities.size() != 1) {
            return step;
        }
        std::string enemy = NameOf(doc.Entities()[static_cast<size_t>(doc.selection.entities[0])]);
        // The selected entity may be the enemy or one of its route points: "enemy1_route02" is cut
        // back to "enemy1". As the new point is selected once applied, repeating the operation
        // carries the same route on.
        const size_t route = enemy.find("_route");
        if (route != std::string::npos) {
            enemy = enemy.substr(0, route);
        }
        if (!StartsWith(enemy, "enemy")) {
            return step;
        }
        // Asks for the first point each time and leaves the numbering to FreeName: 00 when it is
        // free, then 01, 02 and so on.
        wanted = enemy + "_route00";
    } else if (name == "key" || name == "spike" || name == "collapse" || name == "platform") {
        // These start their numbering at 1, so the first key is "key1" and the next "key2". Other
        // names are used as given until they are taken.
        wanted = name + "1";
    }
    if (name == "player" && names.count("player") != 0) {
        return step;  // one player start; move the one there is
    }
    LevelJson entity = LevelJson::object();
    entity["name"] = FreeName(wanted, &names);
    entity["position"] = Point(position);
    // Only the player start is given a rotation; for the others rotationY is ignored.
    if (name == "player") {
        entity["rotation"] = Point({0.0f, rotationY, 0.0f});
    }
    step.changes.push_back(Insert(EDIT_ENTITIES, static_cast<int>(doc.Entities().size()), entity));
    return step;
}

EditStep AddLight(const LevelDocument& doc, Vec3 position, Vec3 colour, float dist, bool shadows) {
    std::set<std::string> names = NamesIn(doc.Entities());
    LevelJson light = LevelJson::object();
    // The trailing digit is the number, so a second light becomes "light_2".
    light["name"] = FreeName("light_1", &names);
    light["position"] = Point(position);
    light["color"] = Point(colour);
    light["dist"] = Number(dist);
    // Written only when on, so a light without shadows has no such key.
    if (shadows) {
        light["shadows"] = true;
    }
    return EditStep{"add light", {Insert(EDIT_ENTITIES, static_cast<int>(doc.Entities().size()), light)}};
}

EditStep SetSetting(const LevelDocument& doc, const std::string& key, const LevelJson& value) {
    EditStep step{"set " + key, {}};
    // The two lists share the root with the settings. Replacing one here would go round the item
    // changes and leave the indices in the history pointing at other items.
    if (key == "objects" || key == "entities") {
        return step;
    }
    const auto it = doc.root.find(key);
    const bool had = it != doc.root.end();
    EditChange c;
    c.list = EDIT_SETTINGS;
    c.key = key;
    // The key's place is kept for the undo of a removal, which puts it back there. A new key gets
    // the present number of keys, which means last.
    c.index = had ? static_cast<int>(std::distance(doc.root.begin(), it)) : static_cast<int>(doc.root.size());
    if (value.is_null()) {
        if (!had) {
            return step;
        }
        c.kind = CHANGE_REMOVE;
        c.before = *it;
    } else {
        // Setting the value it already has makes no step, so the redo list is not lost for
        // nothing.
        if (had && *it == value) {
            return step;
        }
        c.kind = had ? CHANGE_REPLACE : CHANGE_INSERT;
        if (had) {
            c.before = *it;
        }
        c.after = value;
    }
    step.changes.push_back(c);
    return step;
}

// ---- the checks ----------------------------------------------------------------------------

std::vector<std::string> CheckLevel(const LevelDocument& doc) {
    std::vector<std::string> problems;
    bool player = false, finish = false, exit = false;
    int keys = 0;
    // Gathered before the loop, because an enemy's route may stand before or after it in the list.
    std::set<std::string> names = NamesIn(doc.Entities());
    for (const LevelJson& e : doc.Entities()) {
        const std::string name = NameOf(e);
        // The names must match in different ways: "player" exactly, while "exit" and "key" need
        // only begin the name, so "key1" and "key2" both count.
        player = player || name == "player";
        exit = exit || StartsWith(name, "exit");
        keys += StartsWith(name, "key") ? 1 : 0;
        // Route points also begin with "enemy" and are left out here. The route counts as present
        // only if its point 00 is there: "enemy1" needs "enemy1_route00".
        if (StartsWith(name, "enemy") && name.find("_route") == std::string::npos &&
            names.count(name + "_route00") == 0) {
            problems.push_back("enemy " + name + " has no route");
        }
        if (OutsideWorld(JsonPoint(e.value("position", Point({}))))) {
            problems.push_back("entity " + name + " is outside the world's bounds");
        }
    }
    for (const LevelJson& o : doc.Objects()) {
        // Needs the exact name, so "finish1" alone does not count as a finish.
        finish = finish || NameOf(o) == "finish";
        Vec3 lo, hi;
        // Only boxes are measured. A box lies within the bounds when both its corners do, so
        // testing these two is enough.
        if (BoxOf(o, &lo, &hi) && (OutsideWorld(lo) || OutsideWorld(hi))) {
            problems.push_back("object " + NameOf(o) + " is outside the world's bounds");
        }
    }
    if (!player) {
        // Put at the front, ahead of problems already found for single items.
        problems.insert(problems.begin(), "no player start");
    }
    if (!finish) {
        problems.push_back("no finish");
    }
    // Doors and keys are needed together: either one without the other is reported, and a level
    // with neither has nothing to report.
    if (exit && keys == 0) {
        problems.push_back("a door without keys");
    }
    if (!exit && keys > 0) {
        problems.push_back("keys without a door");
    }
    return problems;
}
