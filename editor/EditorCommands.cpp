// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's command handlers: each parses its words, refuses bad ones with one console line
// and calls the session's operation.
#include "editor/EditorCommands.h"

#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "editor/EditorSession.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns console command lines for the level editor into operations on the open level. Words splits
// the text a handler receives, and Numbers or KeyAndValue convert it; Open and NeedsSelection
// check the shared editorSession. These helpers print their own refusal, so a handler simply
// returns when one fails. Edits are made by functions on editorSession.doc whose result goes to
// EditApply, while opening, saving and play-testing go straight to the session's functions. The
// row table at the end ties command names to handlers and usage lines and is exported as
// editorCommands.
constexpr float kLargestCoordinate = 1.0e6f;

std::vector<std::string> Words(const char* text) {
    std::vector<std::string> words;
    std::istringstream in(text != nullptr ? text : "");
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

// Accepts a word only when strtof consumes all of it, and leaves *out alone on failure so that a
// caller's default survives. "12.5" gives 12.5, "12x" stops at the x and is refused, and "1e7" is
// refused as larger than kLargestCoordinate.
bool ParseNumber(const std::string& word, float* out) {
    char* end = nullptr;
    const float value = std::strtof(word.c_str(), &end);
    // The empty word needs its own test: strtof reads nothing from it and leaves end on the
    // terminator, which would otherwise pass as 0. strtof also reads "inf" and "nan", which
    // isfinite turns away.
    if (word.empty() || end == nullptr || *end != '\0' || !std::isfinite(value) ||
        std::fabs(value) > kLargestCoordinate) {
        return false;
    }
    *out = value;
    return true;
}

// count numbers from the words starting at first; the command's line names a bad one.
bool Numbers(const std::vector<std::string>& words, size_t first, size_t count, float* out, const char* command) {
    // Tested first so that words[first + i] below stays inside the vector. EDIT_RESIZE asks for
    // one number from index 1, so "+x 16" passes and "+x" alone is refused. Words beyond the
    // needed ones are ignored.
    if (words.size() < first + count) {
        console.Printf("%s: needs %zu numbers", command, count);
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!ParseNumber(words[first + i], &out[i])) {
            console.Printf("%s: \"%s\" is not a number", command, words[first + i].c_str());
            return false;
        }
    }
    return true;
}

bool Open(const char* command) {
    if (editorSession.open == 0) {
        console.Printf("%s: no level is open (EDIT <level>)", command);
        return false;
    }
    return true;
}

bool NeedsSelection(const char* command) {
    if (!Open(command)) {
        return false;
    }
    // The selection holds plain indexes into the object and entity lists, so it is clamped to the
    // present lists before the test for emptiness; otherwise indexes left from before a change
    // could count as a selection.
    editorSession.doc.ClampSelection();
    if (editorSession.doc.selection.Empty()) {
        console.Printf("%s: nothing is selected (EDIT_SELECT <name>)", command);
        return false;
    }
    return true;
}

void RunEdit(const CommandArguments& args) {
    OpenEditor(args.value[0], false);
}

void UsageEdit() {
    console.Print("EDIT <level number or custom level name>");
}

void RunRecover(const CommandArguments& args) {
    OpenAutosave(args.value[0]);
}

void RunClose(const CommandArguments&) {
    CloseEditor(false);
}

void RunDiscard(const CommandArguments&) {
    CloseEditor(true);
}

// The six numbers are two corners, v[0] to v[2] the first and v[3] to v[5] the second, passed on
// in the order typed.
void RunBoxAdd(const CommandArguments& args) {
    float v[6];
    if (!Open("EDIT_BOX_ADD") || !Numbers(Words(args.value[0]), 0, 6, v, "EDIT_BOX_ADD")) {
        return;
    }
    EditApply(AddBox(editorSession.doc, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}));
}

void RunDelete(const CommandArguments&) {
    if (NeedsSelection("EDIT_DELETE")) {
        EditApply(DeleteSelection(editorSession.doc));
    }
}

void RunMove(const CommandArguments& args) {
    float v[3];
    // The selection is tested first and stops the line there, so a command that is wrong in both
    // ways still prints one message.
    if (NeedsSelection("EDIT_MOVE") && Numbers(Words(args.value[0]), 0, 3, v, "EDIT_MOVE")) {
        EditApply(MoveSelection(editorSession.doc, {v[0], v[1], v[2]}));
    }
}

// The position of the word in kFaces is the face number handed on: two per axis, the low side even
// and the high side odd, so "-x" is 0 and "+y" is 3. With no words the loop does not run and face
// stays -1.
void RunResize(const CommandArguments& args) {
    static const char* const kFaces[] = {"-x", "+x", "-y", "+y", "-z", "+z"};
    const std::vector<std::string> words = Words(args.value[0]);
    int face = -1;
    for (int f = 0; f < 6 && !words.empty(); ++f) {
        face = words[0] == kFaces[f] ? f : face;
    }
    float amount = 0;
    if (face < 0) {
        console.Print("EDIT_RESIZE: the face is one of -x +x -y +y -z +z");
        return;
    }
    if (NeedsSelection("EDIT_RESIZE") && Numbers(words, 1, 1, &amount, "EDIT_RESIZE")) {
        EditApply(ResizeSelection(editorSession.doc, face, amount));
    }
}

// The offset is optional: with no words v stays 0 0 0 and the copy is asked for in place. With
// some, three valid numbers are required, so "16" alone is refused.
void RunDuplicate(const CommandArguments& args) {
    float v[3] = {0, 0, 0};
    const std::vector<std::string> words = Words(args.count > 0 ? args.value[0] : "");
    if (NeedsSelection("EDIT_DUPLICATE") && (words.empty() || Numbers(words, 0, 3, v, "EDIT_DUPLICATE"))) {
        EditApply(DuplicateSelection(editorSession.doc, {v[0], v[1], v[2]}));
    }
}

void RunCopy(const CommandArguments&) {
    if (NeedsSelection("EDIT_COPY")) {
        EditCopy();
    }
}

void RunPaste(const CommandArguments& args) {
    float v[3] = {0, 0, 0};
    const std::vector<std::string> words = Words(args.count > 0 ? args.value[0] : "");
    if (!Open("EDIT_PASTE") || (!words.empty() && !Numbers(words, 0, 3, v, "EDIT_PASTE"))) {
        return;
    }
    if (editorSession.clipObjects.empty() && editorSession.clipEntities.empty()) {
        console.Print("EDIT_PASTE: nothing was copied (EDIT_COPY)");
        return;
    }
    EditApply(PasteItems(editorSession.doc, editorSession.clipObjects, editorSession.clipEntities,
                         {v[0], v[1], v[2]}));
}

void RunRotate(const CommandArguments& args) {
    float turns = 1;
    const std::vector<std::string> words = Words(args.count > 0 ? args.value[0] : "");
    if (NeedsSelection("EDIT_ROTATE") && (words.empty() || Numbers(words, 0, 1, &turns, "EDIT_ROTATE"))) {
        // The fraction is cut towards zero, so "1.7" gives 1 and "-1.5" gives -1. The limit in
        // ParseNumber keeps the value within the range of an int, as the cast requires.
        EditApply(RotateSelection(editorSession.doc, static_cast<int>(turns)));
    }
}

// EDIT_SELECT: the named objects and entities (every item of a name), "all" or "none".
void Select(const char* text, bool add) {
    if (!Open(add ? "EDIT_SELECT_ADD" : "EDIT_SELECT")) {
        return;
    }
    LevelDocument& doc = editorSession.doc;
    // A plain select starts from nothing; adding keeps the old indexes, and the search below skips
    // those already there. A command refused by Open has changed nothing.
    if (!add) {
        doc.selection = {};
    }
    int found = 0;
    for (const std::string& word : Words(text)) {
        // "none" takes effect at its place in the list, so "a none b" ends with only the items
        // named b.
        if (word == "none") {
            doc.selection = {};
            continue;
        }
        bool matched = false;
        for (const uint8_t list : {uint8_t{EDIT_OBJECTS}, uint8_t{EDIT_ENTITIES}}) {
            const LevelJson& items = list == EDIT_OBJECTS ? doc.Objects() : doc.Entities();
            std::vector<int>& chosen = list == EDIT_OBJECTS ? doc.selection.objects : doc.selection.entities;
            for (size_t i = 0; i < items.size(); ++i) {
                // An item without a name reads as "", and Words yields no empty word, so only
                // "all" can choose it.
                if (word == "all" || items[i].value("name", "") == word) {
                    if (std::find(chosen.begin(), chosen.end(), static_cast<int>(i)) == chosen.end()) {
                        chosen.push_back(static_cast<int>(i));
                        ++found;
                    }
                    // Set also for an item that was selected before, so naming it again does not
                    // bring the line below.
                    matched = true;
                }
            }
        }
        if (!matched) {
            console.Printf("Editor: nothing is named %s", word.c_str());
        }
    }
    console.Printf("Editor: %zu objects and %zu entities selected", doc.selection.objects.size(),
                   doc.selection.entities.size());
}

void RunSelect(const CommandArguments& args) {
    Select(args.value[0], false);
}

void RunSelectAdd(const CommandArguments& args) {
    Select(args.value[0], true);
}

void RunFlag(const CommandArguments& args) {
    const std::vector<std::string> words = Words(args.value[0]);
    static const char* const kFlagNames[] = {"solid", "two_sided", "no_lightmap", "no_cast_shadows",
                                             "no_receive_shadows", "hidden"};
    bool known = false;
    for (const char* f : kFlagNames) {
        known = known || (!words.empty() && words[0] == f);
    }
    // Both words are checked before the selection is looked at. The value must be exactly 0 or 1,
    // so "true" or a third word brings the usage line.
    if (!known || words.size() != 2 || (words[1] != "0" && words[1] != "1")) {
        console.Print("EDIT_FLAG <solid|two_sided|no_lightmap|no_cast_shadows|no_receive_shadows|hidden> <1/0>");
        return;
    }
    if (NeedsSelection("EDIT_FLAG")) {
        EditApply(SetSelectionFlag(editorSession.doc, words[0], words[1] == "1"));
    }
}

void RunKind(const CommandArguments& args) {
    const std::string kind = args.value[0];
    bool known = false;
    for (int k = 0; k < kObjectKindCount; ++k) {
        known = known || kind == kObjectKinds[k].kind;
    }
    if (!known) {
        console.Print("EDIT_KIND <ground|wall|ledge|oneway|conveyor|finish|backdrop|decoration>");
        return;
    }
    if (NeedsSelection("EDIT_KIND")) {
        EditApply(SetSelectionKind(editorSession.doc, kind));
    }
}

// A key and a JSON value ("null" removes the key).
bool KeyAndValue(const char* text, std::string* key, LevelJson* value, const char* command) {
    std::string rest = text != nullptr ? text : "";
    // Only the first space splits, so the value may hold spaces itself. Without a space the whole
    // text is the key and json is empty, which does not parse.
    const size_t space = rest.find(' ');
    *key = rest.substr(0, space);
    const std::string json = space == std::string::npos ? "" : rest.substr(space + 1);
    *value = LevelJson::parse(json, nullptr, false);
    // parse was called with exceptions off, so malformed text comes back as a discarded value
    // instead of a throw. A bare word is not JSON; the same word in double quotes is.
    if (key->empty() || value->is_discarded()) {
        console.Printf("%s <key> <JSON value>: \"%s\" is not a JSON value", command, json.c_str());
        return false;
    }
    return true;
}

void RunSet(const CommandArguments& args) {
    std::string key;
    LevelJson value;
    if (KeyAndValue(args.value[0], &key, &value, "EDIT_SET") && NeedsSelection("EDIT_SET")) {
        EditApply(SetSelectionField(editorSession.doc, key, value));
    }
}

void RunSetting(const CommandArguments& args) {
    std::string key;
    LevelJson value;
    if (KeyAndValue(args.value[0], &key, &value, "EDIT_SETTING") && Open("EDIT_SETTING")) {
        EditApply(SetSetting(editorSession.doc, key, value));
    }
}

void RunEntity(const CommandArguments& args) {
    const std::vector<std::string> words = Words(args.value[0]);
    float v[4] = {0, 0, 0, 0};
    if (words.empty() || !Open("EDIT_ENTITY")) {
        return;
    }
    // The yaw is read only when there are at least five words: "key 0 0 64" asks for three numbers
    // and leaves v[3] at 0, "key 0 0 64 90" asks for four. Fewer than four words fail in Numbers.
    const size_t count = words.size() >= 5 ? 4 : 3;
    if (!Numbers(words, 1, count, v, "EDIT_ENTITY")) {
        return;
    }
    for (char c : words[0]) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
            console.Print("EDIT_ENTITY: names hold letters, digits and '_'");
            return;
        }
    }
    EditApply(AddEntity(editorSession.doc, words[0], {v[0], v[1], v[2]}, v[3]));
}

void RunLight(const CommandArguments& args) {
    const std::vector<std::string> words = Words(args.value[0]);
    float v[7];
    if (!Open("EDIT_LIGHT") || !Numbers(words, 0, 7, v, "EDIT_LIGHT")) {
        return;
    }
    // The eighth word is optional and only an exact "1" turns shadows on; anything else leaves
    // them off.
    const bool shadows = words.size() > 7 && words[7] == "1";
    EditApply(AddLight(editorSession.doc, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], shadows));
}

void RunGrid(const CommandArguments& args) {
    // atoi gives 0 for text that is no number, which then matches no size and ends at the usage
    // line.
    const int size = std::atoi(args.value[0]);
    for (int g : kGridSizes) {
        if (g == size) {
            editorSession.grid = size;
            console.Printf("Editor: grid %d", size);
            return;
        }
    }
    console.Print("EDIT_GRID <4|8|16|32|64>");
}

void UsageGrid() {
    console.Printf("EDIT_GRID <4|8|16|32|64> (%d)", editorSession.grid);
}

void RunUndo(const CommandArguments&) {
    EditUndo();
}

void RunRedo(const CommandArguments&) {
    EditRedo();
}

void RunSave(const CommandArguments&) {
    EditSave(nullptr);
}

void RunSaveAs(const CommandArguments& args) {
    EditSave(args.value[0]);
}

void RunCheck(const CommandArguments&) {
    if (!Open("EDIT_CHECK")) {
        return;
    }
    // The result is kept in the session as well as printed, replacing the list held there before.
    editorSession.problems = CheckLevel(editorSession.doc);
    if (editorSession.problems.empty()) {
        console.Print("Editor: check: no problems");
    }
    for (const std::string& problem : editorSession.problems) {
        console.Printf("Editor: check: %s", problem.c_str());
    }
}

void RunPlay(const CommandArguments&) {
    EditPlayTest(nullptr);
}

void RunPlayFrom(const CommandArguments& args) {
    float v[3];
    if (Numbers(Words(args.value[0]), 0, 3, v, "EDIT_PLAY_FROM")) {
        const Vec3 from{v[0], v[1], v[2]};
        EditPlayTest(&from);
    }
}

void RunStop(const CommandArguments&) {
    EditStopPlayTest();
}

void RunProve(const CommandArguments&) {
    EditProve();
}

// kRestOfLine hands over the text after the command as one argument, which is what Words and
// KeyAndValue expect, since the number of words varies and JSON may hold spaces. The lambdas
// capture nothing, so they convert to the plain function pointers that named handlers also give.
constexpr CommandRow kRows[] = {
    {"EDIT", {" "}, RunEdit, UsageEdit, nullptr, 0},
    {"EDIT_RECOVER", {" "}, RunRecover, [] { console.Print("EDIT_RECOVER <custom level name>"); }, nullptr, 0},
    {"EDIT_CLOSE", {}, RunClose, nullptr, nullptr, CMD_WHOLE_LINE},
    {"EDIT_DISCARD", {}, RunDiscard, nullptr, nullptr, CMD_WHOLE_LINE},
    {"EDIT_BOX_ADD", {kRestOfLine}, RunBoxAdd, [] { console.Print("EDIT_BOX_ADD x0 y0 z0 x1 y1 z1"); }, nullptr, 0},
    {"EDIT_DELETE", {}, RunDelete, nullptr, nullptr, 0},
    {"EDIT_MOVE", {kRestOfLine}, RunMove, [] { console.Print("EDIT_MOVE dx dy dz"); }, nullptr, 0},
    {"EDIT_RESIZE", {kRestOfLine}, RunResize, [] { console.Print("EDIT_RESIZE <-x|+x|-y|+y|-z|+z> <amount>"); },
     nullptr, 0},
    {"EDIT_DUPLICATE", {kRestOfLine}, RunDuplicate, [] { console.Print("EDIT_DUPLICATE dx dy dz"); }, nullptr, 0},
    {"EDIT_COPY", {}, RunCopy, nullptr, nullptr, 0},
    {"EDIT_PASTE", {kRestOfLine}, RunPaste, [] { console.Print("EDIT_PASTE dx dy dz"); }, nullptr, 0},
    {"EDIT_ROTATE", {kRestOfLine}, RunRotate, [] { console.Print("EDIT_ROTATE <quarter turns>"); }, nullptr, 0},
    {"EDIT_SELECT", {kRestOfLine}, RunSelect, [] { console.Print("EDIT_SELECT <name ...|all|none>"); }, nullptr, 0},
    {"EDIT_SELECT_ADD", {kRestOfLine}, RunSelectAdd, [] { console.Print("EDIT_SELECT_ADD <name ...>"); }, nullptr,
     0},
    {"EDIT_FLAG", {kRestOfLine}, RunFlag, [] { console.Print("EDIT_FLAG <flag> <1/0>"); }, nullptr, 0},
    {"EDIT_KIND", {" "}, RunKind, [] { console.Print("EDIT_KIND <kind>"); }, nullptr, 0},
    {"EDIT_SET", {kRestOfLine}, RunSet, [] { console.Print("EDIT_SET <key> <JSON value>"); }, nullptr, 0},
    {"EDIT_SETTING", {kRestOfLine}, RunSetting, [] { console.Print("EDIT_SETTING <key> <JSON value>"); }, nullptr,
     0},
    {"EDIT_ENTITY", {kRestOfLine}, RunEntity, [] { console.Print("EDIT_ENTITY <name> x y z [yaw]"); }, nullptr, 0},
    {"EDIT_LIGHT", {kRestOfLine}, RunLight, [] { console.Print("EDIT_LIGHT x y z r g b dist [shadows 1/0]"); },
     nullptr, 0},
    {"EDIT_GRID", {" "}, RunGrid, UsageGrid, nullptr, 0},
    {"EDIT_UNDO", {}, RunUndo, nullptr, nullptr, 0},
    {"EDIT_REDO", {}, RunRedo, nullptr, nullptr, 0},
    {"EDIT_SAVE", {}, RunSave, nullptr, nullptr, CMD_WHOLE_LINE},
    {"EDIT_SAVE_AS", {" "}, RunSaveAs, [] { console.Print("EDIT_SAVE_AS <custom level name>"); }, nullptr, 0},
    {"EDIT_CHECK", {}, RunCheck, nullptr, nullptr, 0},
    {"EDIT_PLAY", {}, RunPlay, nullptr, nullptr, CMD_WHOLE_LINE},
    {"EDIT_PLAY_FROM", {kRestOfLine}, RunPlayFrom, [] { console.Print("EDIT_PLAY_FROM x y z"); }, nullptr, 0},
    {"EDIT_STOP", {}, RunStop, nullptr, nullptr, 0},
    {"EDIT_PROVE", {}, RunProve, nullptr, nullptr, 0},
};

}  // namespace

const CommandTable editorCommands = TableOf(kRows);
