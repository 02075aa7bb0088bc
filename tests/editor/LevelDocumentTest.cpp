// SPDX-License-Identifier: GPL-3.0-or-later
// The level editor's document: every shipped level saved from the editor compiles through the
// forge's scene compiler to the very location the shipped JSON does; every operation undone
// gives back the saved JSON byte for byte and redone gives its own again; the history keeps
// hundreds of steps; new names stay unique; the checks name what a level lacks.
#include "editor/LevelBuild.h"
#include "editor/LevelDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, since the tests compare whole files byte for byte. A file that cannot be
// opened gives an empty string rather than an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes the .json files whose name starts with a digit, so other JSON in the folder is passed
// over. The cast to unsigned char is needed because std::isdigit is undefined for negative char
// values. Directory order is unspecified, hence the sort, which keeps the runs in the same order.
std::vector<fs::path> ShippedLevels() {
    std::vector<fs::path> levels;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(HALVEK_SOURCE_DIR) / "content/levels")) {
        const std::string stem = e.path().stem().string();
        if (e.path().extension() == ".json" && !stem.empty() && std::isdigit(static_cast<unsigned char>(stem[0]))) {
            levels.push_back(e.path());
        }
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

// A failed build is reported here and still returns the empty bytes. Two failed builds would
// compare equal, so this check is what keeps such a comparison from passing.
std::vector<uint8_t> Compiled(const LevelDocument& doc) {
    std::string error;
    const std::vector<uint8_t> bytes = BuildLevelFile(doc, false, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

// Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
// that returns one. After a failed load the caller still gets a document and carries on.
LevelDocument LoadLevel(const fs::path& path) {
    LevelDocument doc;
    std::string error;
    EXPECT_TRUE(doc.Load(ReadText(path), &error)) << path << ": " << error;
    return doc;
}

TEST(LevelDocument, EveryShippedLevelSavesToTheLocationTheForgeMakes) {
    const std::vector<fs::path> levels = ShippedLevels();
    // Without a minimum count, an empty list would skip the loop and the test would pass having
    // checked nothing.
    ASSERT_GE(levels.size(), 10u);
    for (const fs::path& path : levels) {
        SCOPED_TRACE(path.string());
        const LevelDocument original = LoadLevel(path);
        // One round trip: the text saved from the first document is loaded into a second, which
        // must save the same text again and compile to the same bytes.
        LevelDocument saved;
        std::string error;
        ASSERT_TRUE(saved.Load(original.Save(), &error)) << error;
        EXPECT_EQ(saved.Save(), original.Save());
        // The shipped files are written the way the editor writes them: a saved level reads
        // like one written by hand.
        EXPECT_EQ(original.Save(), ReadText(path));
        EXPECT_EQ(Compiled(saved), Compiled(original));
        // The forge's own reading of the shipped text, not the document's.
        LocationData fromText;
        float quality = 0;
        LevelDocument plain;
        ASSERT_TRUE(plain.Load(ReadText(path), &error));
        ASSERT_TRUE(CompileLevel(plain, &fromText, &quality, &error)) << error;
        // Ties the two routes to the bytes together: CompileLevel followed by EncodeLocation must
        // give what BuildLevelFile gives with false as its second argument.
        EXPECT_EQ(EncodeLocation(fromText), Compiled(saved));
    }
}

// Gives the index of the first item with the name, or -1. An item without a name counts as having
// an empty one. The selections below store the result unchecked, so the names they look up must be
// in level 10.
int Find(const LevelJson& list, const std::string& name) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].value("name", "") == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// One row of the table: select sets the selection on the document, then make reads it and builds a
// step. make gets a const document, so nothing changes until the loop passes the step to Apply.
struct OperationCase {
    const char* what;
    std::function<void(LevelDocument&)> select;
    std::function<EditStep(const LevelDocument&)> make;
};

TEST(LevelDocument, EveryOperationUndoesAndRedoesByteForByte) {
    const fs::path level10 = fs::path(HALVEK_SOURCE_DIR) / "content/levels/10.json";
    // A selection is two lists of indices, objects first and entities second. This one mixes both
    // kinds, so an operation meets boxes and an entity in one step.
    auto selectLedgeAndKey = [](LevelDocument& d) {
        d.selection = {{Find(d.Objects(), "oneway1"), Find(d.Objects(), "belt")}, {Find(d.Entities(), "key1")}};
    };
    auto selectEnemy = [](LevelDocument& d) { d.selection = {{}, {Find(d.Entities(), "enemy_bat")}}; };
    auto none = [](LevelDocument& d) { d.selection = {}; };
    // An object written out by hand, so the paste case needs no copy first. The paste lambda holds
    // it by reference, so it has to outlive the table.
    const std::vector<LevelJson> clip = {LevelJson::parse(R"({"name": "oneway0", "shape": "box",
        "texture": "textures\\01\\platform.tga", "flags": ["solid"], "min": [0, 0, 0], "max": [8, 8, 8]})")};
    // Each row must really change level 10, because the loop asserts that Apply returns true. In
    // the resize rows face 0 is -x and face 3 is +y. The last row passes a null value, which
    // removes the setting.
    const OperationCase cases[] = {
        {"add box", none, [](const LevelDocument& d) { return AddBox(d, {64, 0, 64}, {0, 16, 0}); }},
        {"delete", selectLedgeAndKey, DeleteSelection},
        {"move", selectLedgeAndKey, [](const LevelDocument& d) { return MoveSelection(d, {16, -8, 4.5f}); }},
        {"resize +y", selectLedgeAndKey, [](const LevelDocument& d) { return ResizeSelection(d, 3, 24); }},
        {"resize -x past the other face", selectLedgeAndKey,
         [](const LevelDocument& d) { return ResizeSelection(d, 0, 500); }},
        {"duplicate", selectLedgeAndKey, [](const LevelDocument& d) { return DuplicateSelection(d, {0, 48, 0}); }},
        {"paste", none, [&](const LevelDocument& d) { return PasteItems(d, clip, {}, {32, 0, 32}); }},
        {"rotate", selectLedgeAndKey, [](const LevelDocument& d) { return RotateSelection(d, 1); }},
        {"rotate three", selectLedgeAndKey, [](const LevelDocument& d) { return RotateSelection(d, 3); }},
        {"flag off", selectLedgeAndKey, [](const LevelDocument& d) { return SetSelectionFlag(d, "solid", false); }},
        {"flag on", selectLedgeAndKey, [](const LevelDocument& d) { return SetSelectionFlag(d, "two_sided", true); }},
        {"texture", selectLedgeAndKey,
         [](const LevelDocument& d) { return SetSelectionField(d, "texture", "textures\\01\\stone.tga"); }},
        {"rename to a taken name", selectEnemy,
         [](const LevelDocument& d) { return SetSelectionField(d, "name", "key1"); }},
        {"kind", selectLedgeAndKey, [](const LevelDocument& d) { return SetSelectionKind(d, "conveyor"); }},
        {"add key", none, [](const LevelDocument& d) { return AddEntity(d, "key", {0, 10, 0}, 0); }},
        {"add route point", selectEnemy, [](const LevelDocument& d) { return AddEntity(d, "route", {5, 5, 5}, 0); }},
        {"add light", none,
         [](const LevelDocument& d) { return AddLight(d, {0, 200, 0}, {1, 0.9f, 0.8f}, 400, true); }},
        {"sky setting", none, [](const LevelDocument& d) { return SetSetting(d, "sky", "levels\\done_sky.tga"); }},
        {"name setting", none, [](const LevelDocument& d) { return SetSetting(d, "name", "MY LEVEL"); }},
        {"setting removed", none, [](const LevelDocument& d) { return SetSetting(d, "quality", LevelJson()); }},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded afresh for each row, so no row depends on the edits or the selection of the one
        // before.
        LevelDocument doc = LoadLevel(level10);
        doc.Apply(MoveSelection(doc, {}));  // some history before it
        const std::string before = doc.Save();
        // The selection has to be set before make runs, because the step is built from the indices
        // it holds.
        c.select(doc);
        ASSERT_TRUE(doc.Apply(c.make(doc))) << "the operation changed nothing";
        const std::string after = doc.Save();
        // Without this an operation that left the text alone would pass the undo and redo
        // comparisons below for nothing.
        EXPECT_NE(after, before);
        EXPECT_TRUE(doc.Unsaved());
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(doc.Save(), before);
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(doc.Save(), after);
        // One step was undone and has been redone, so nothing is left to redo.
        EXPECT_FALSE(doc.Redo());
        // The result still compiles.
        std::string error;
        LocationData location;
        float quality = 0;
        EXPECT_TRUE(CompileLevel(doc, &location, &quality, &error)) << error;
    }
}

TEST(LevelDocument, KeepsHundredsOfStepsAsDifferences) {
    LevelDocument doc;
    doc.New("steps");
    // The new box is left selected, and the moves below rely on that: none of them sets a
    // selection.
    doc.Apply(AddBox(doc, {0, 0, 0}, {32, 32, 32}));
    // states[0] is the level with the box just added and states[i] the level after i moves.
    std::vector<std::string> states{doc.Save()};
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(doc.Apply(MoveSelection(doc, {1, 0, 0})));
        states.push_back(doc.Save());
    }
    // Undoing move i must give states[i - 1]. The last pass has i = 51 and ends at states[50],
    // after 250 undos, so the undo list still holds the add and 50 moves for the check below.
    for (int i = 300; i > 50; --i) {
        ASSERT_TRUE(doc.Undo());
        ASSERT_EQ(doc.Save(), states[static_cast<size_t>(i - 1)]) << i;
    }
    for (const EditStep& step : doc.undo) {
        // A move of one box holds that box, not the level.
        ASSERT_LE(step.changes.size(), 1u);
    }
    // Redoes the same 250 moves, from states[50] back to states[300].
    for (int i = 50; i < 300; ++i) {
        ASSERT_TRUE(doc.Redo());
    }
    EXPECT_EQ(doc.Save(), states.back());
    // Past the limit the oldest steps go.
    for (int i = 0; i < static_cast<int>(kUndoSteps) + 10; ++i) {
        doc.Apply(MoveSelection(doc, {0, 1, 0}));
    }
    // More steps than the limit were applied, so an exact match shows that the list is cut to the
    // limit and not emptied.
    EXPECT_EQ(doc.undo.size(), kUndoSteps);
    // A new step after an undo drops the redo list.
    doc.Undo();
    // The undo just before put a step on the redo list. Without it Redo would fail here anyway and
    // the check would show nothing.
    doc.Apply(MoveSelection(doc, {0, 0, 1}));
    EXPECT_FALSE(doc.Redo());
}

TEST(LevelDocument, NewNamesStayUniqueAndRoutesNumberOn) {
    LevelDocument doc;
    doc.New("names");
    doc.Apply(AddEntity(doc, "key", {0, 0, 0}, 0));
    doc.Apply(AddEntity(doc, "key", {0, 0, 0}, 0));
    doc.Apply(AddEntity(doc, "enemy_bat", {0, 0, 0}, 0));
    doc.Apply(AddEntity(doc, "route", {0, 0, 0}, 0));
    doc.Apply(AddEntity(doc, "route", {10, 0, 0}, 0));
    // Entities 0 and 1 are the two keys. Their copies go to the end of the list as key3 and key4,
    // and an offset of zero still makes copies.
    doc.selection = {{}, {0, 1}};
    doc.Apply(DuplicateSelection(doc, {0, 0, 0}));
    std::vector<std::string> names;
    for (const LevelJson& e : doc.Entities()) {
        names.push_back(e["name"]);
    }
    // The first bat takes the bare name while keys count from 1. Route points take the enemy's
    // name and count from 00, and the second follows on from the first.
    EXPECT_EQ(names, (std::vector<std::string>{"key1", "key2", "enemy_bat", "enemy_bat_route00",
                                               "enemy_bat_route01", "key3", "key4"}));
    // A second player start is refused: the one there is moves.
    doc.Apply(AddEntity(doc, "player", {0, 0, 0}, 90));
    EXPECT_TRUE(AddEntity(doc, "player", {1, 0, 0}, 0).changes.empty());
}

TEST(LevelDocument, RotationTurnsBoxesAndFacingRoundTheSelection) {
    LevelDocument doc;
    doc.New("turn");
    doc.Apply(AddBox(doc, {0, 0, 0}, {40, 10, 20}));
    doc.Apply(AddEntity(doc, "player", {40, 10, 20}, 90));
    // Selects the box and the player together. The player stands on a corner of the box, so the
    // bounds of the selection are those of the box alone.
    doc.selection = {{0}, {0}};
    doc.Apply(RotateSelection(doc, 1));
    // Bounds (0..40, 0..20) about (20, 10): the box becomes x 10..30, z -10..30.
    EXPECT_EQ(doc.Objects()[0]["min"], LevelJson::parse("[10, 0, -10]"));
    EXPECT_EQ(doc.Objects()[0]["max"], LevelJson::parse("[30, 10, 30]"));
    // A quarter turn takes an offset (dx, dz) from the centre to (dz, -dx). The player at (40, 20)
    // is (20, 10) from the centre, which becomes (10, -20), so it lands at x 30, z -10. Its height
    // stays 10.
    EXPECT_EQ(doc.Entities()[0]["position"], LevelJson::parse("[30, 10, -10]"));
    // The facing turns with the position: 90 plus 90 is 180.
    EXPECT_EQ(doc.Entities()[0]["rotation"], LevelJson::parse("[0, 180, 0]"));
    // Four turns are none.
    const std::string once = doc.Save();
    // The centre stays at (20, 10) after each turn, so positions come back exactly. The facing
    // must wrap round too: 180 plus four times 90 is 540, which has to be saved as 180 for the
    // text to match.
    for (int i = 0; i < 4; ++i) {
        doc.Apply(RotateSelection(doc, 1));
    }
    EXPECT_EQ(doc.Save(), once);
}

TEST(LevelDocument, RefusesTextThatIsNoLevel) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "is not a JSON object"},
        {"[1, 2]", "is not a JSON object"},
        {"{\"objects\": 3}", "its \"objects\" is not a list"},
        {"{\"entities\": [1]}", "its \"entities\" holds something other than objects"},
        {"{\"name\": \"x\", \"objects\": [", "is not a JSON object"},
    };
    for (const auto& c : cases) {
        LevelDocument doc;
        doc.New("kept");
        std::string error;
        EXPECT_FALSE(doc.Load(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.why) << c.text;
        // A refused load must leave the open level as it was, so the name given by New is still
        // there.
        EXPECT_EQ(doc.root["name"], "kept");
    }
    // A level with a shape the forge does not know loads, but does not compile.
    LevelDocument doc;
    std::string error;
    // Load looks at the form of the lists and not at what the objects mean, so an unknown shape
    // without corners gets through. The compiler is what refuses it, and its message names the
    // object.
    ASSERT_TRUE(doc.Load(R"({"objects": [{"name": "x", "shape": "cone"}]})", &error));
    EXPECT_TRUE(BuildLevelFile(doc, false, &error).empty());
    EXPECT_NE(error.find("\"x\""), std::string::npos) << error;
}

TEST(LevelDocument, ChecksNameWhatALevelLacks) {
    LevelDocument doc;
    doc.New("checks");
    // The problems are compared as a list, so their order counts as well as their wording.
    EXPECT_EQ(CheckLevel(doc), (std::vector<std::string>{"no player start", "no finish"}));
    doc.Apply(AddEntity(doc, "exit", {0, 0, 0}, 0));
    doc.Apply(AddEntity(doc, "enemy_bat", {0, 0, 0}, 0));
    doc.Apply(AddBox(doc, {0, 0, 0}, {5000, 1, 1}));
    EXPECT_EQ(CheckLevel(doc), (std::vector<std::string>{"no player start", "enemy enemy_bat has no route",
                                                         "object box is outside the world's bounds", "no finish",
                                                         "a door without keys"}));
    // Takes back the last step, the box reaching to x 5000, which clears the bounds problem.
    doc.Undo();
    // Entity 0 is the exit and entity 1 the bat. The bat has to be selected for the route point to
    // become its own.
    doc.selection = {{}, {1}};
    doc.Apply(AddEntity(doc, "route", {0, 0, 0}, 0));
    doc.Apply(AddEntity(doc, "player", {0, 0, 0}, 0));
    doc.Apply(AddEntity(doc, "key", {0, 0, 0}, 0));
    doc.Apply(AddBox(doc, {0, 0, 0}, {10, 1, 10}));
    // Works on the box just added, which is still selected, and so supplies the missing finish.
    doc.Apply(SetSelectionKind(doc, "finish"));
    EXPECT_TRUE(CheckLevel(doc).empty());
    // The checks must also stay silent on the finished levels, which guards against a rule too
    // strict for real ones.
    for (const fs::path& path : ShippedLevels()) {
        EXPECT_TRUE(CheckLevel(LoadLevel(path)).empty()) << path;
    }
}

}  // namespace
