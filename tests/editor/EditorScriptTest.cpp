// SPDX-License-Identifier: GPL-3.0-or-later
// The editor driven by its console commands alone, as a script would: a small level built
// from nothing (ground, three ledges, two keys, a door, a finish, a light), saved to the
// user's data folder, loaded by the game's own level code, play-tested to its finish, proved,
// and the proof played again headless; refusals and the history through the commands; a save
// that cannot be made keeps the files there; the autosave offered at the next open.
#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "core/PackCommands.h"
#include "editor/EditorCommands.h"
#include "editor/EditorSession.h"
#include "editor/LevelBuild.h"
#include "game/CustomLevels.h"
#include "game/Demo.h"
#include "game/GameState.h"
#include "game/Pack.h"
#include "resources/PackageSystem.h"
#include "screens/EditorMenu.h"
#include "screens/Menus.h"
#include "screens/PackMenus.h"
#include "tests/tools/ToolRun.h"
#include "world/Location.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether any console line holds the text.
bool ConsoleSaid(const char* text) {
    for (const auto& line : console.log) {
        if (std::strstr(line, text) != nullptr) {
            return true;
        }
    }
    return false;
}

// A data folder of the test's own for the custom levels, the editor closed and the variable
// as it was afterwards, however the test ends.
struct EditorScratch {
    std::string folder;
    std::string previous;
    bool hadPrevious = false;

    EditorScratch() {
        char pattern[] = "/tmp/halvek2_editor_XXXXXX";
        folder = mkdtemp(pattern);
        if (const char* value = std::getenv("XDG_DATA_HOME")) {
            previous = value;
            hadPrevious = true;
        }
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        commandRegistry.Add(&editorCommands);
        console.Clear();
    }
    ~EditorScratch() {
        if (editorSession.open != 0) {
            CloseEditor(true);
        }
        editorSession = EditorSession{};
        if (hadPrevious) {
            setenv("XDG_DATA_HOME", previous.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

constexpr const char* kBuildScript[] = {
    "EDIT first_steps",
    "EDIT_SETTING name \"MY FIRST LEVEL\"",
    "EDIT_BOX_ADD -200 -16 -200 200 0 400",
    "EDIT_KIND ground",
    "EDIT_BOX_ADD -160 32 -120 -96 40 -56",
    "EDIT_KIND ledge",
    "EDIT_DUPLICATE 0 48 64",
    "EDIT_COPY",
    "EDIT_PASTE 0 96 128",
    "EDIT_ENTITY player 0 0 0 0",
    "EDIT_ENTITY key 0 8 70",
    "EDIT_ENTITY key 0 8 140",
    "EDIT_ENTITY exit 140 0 200",
    "EDIT_BOX_ADD -40 0 250 40 8 300",
    "EDIT_KIND finish",
    "EDIT_LIGHT 0 300 100 1.2 1.1 1.0 900 1",
    "EDIT_SAVE",
};

TEST(EditorScript, BuildsSavesPlaysAndProvesALevelFromNothing) {
    EditorScratch scratch;
    for (const char* line : kBuildScript) {
        RunCommand(line);
    }
    ASSERT_TRUE(ConsoleSaid("Editor: saved ")) << "the save";
    EXPECT_TRUE(editorSession.problems.empty());
    EXPECT_FALSE(editorSession.doc.Unsaved());
    int ledges = 0;
    for (const LevelJson& o : editorSession.doc.Objects()) {
        ledges += o["name"].get<std::string>().rfind("ledge", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(ledges, 3);

    // The files where the level packs read them, the JSON the forge reads.
    const std::string json = CustomLevelFile("first_steps", "level.json");
    const std::string hlc = CustomLevelFile("first_steps", "level.hlc");
    EXPECT_EQ(json, scratch.folder + "/halvek2/levels/first_steps/level.json");
    LevelDocument reread;
    std::string error;
    ASSERT_TRUE(reread.Load(ReadText(json), &error)) << error;
    EXPECT_EQ(BuildLevelFile(reread, false, &error), BuildLevelFile(editorSession.doc, false, &error));
    struct stat st {};
    ASSERT_EQ(stat(hlc.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The game's own location reader and level start take it, baked.
    const std::string bytesText = ReadText(hlc);
    const std::vector<uint8_t> bytes(bytesText.begin(), bytesText.end());
    Location location;
    ASSERT_NE(location.Parse(bytes.data(), static_cast<uint32_t>(bytes.size())), 0u);
    EXPECT_STREQ(location.name, "MY FIRST LEVEL");
    EXPECT_GT(location.lightmaps.sheetCount, 0u);
    EXPECT_FALSE(CustomLevelProved("first_steps"));

    // A play-test: run straight on over both keys to the finish.
    RunCommand("EDIT_PLAY");
    ASSERT_EQ(editorSession.playing, 1);
    ASSERT_NE(editorSession.play.state, nullptr);
    EXPECT_EQ(editorSession.play.state->hasPlayer, 1);
    TickInput run;
    run.held = TICK_KEY_UP;
    for (int tick = 0; tick < 3000 && editorSession.play.end == PLAYTEST_RUNNING; ++tick) {
        PlayTestTick(editorSession.play, run);
    }
    ASSERT_EQ(editorSession.play.end, PLAYTEST_COMPLETED);
    RunCommand("EDIT_STOP");
    ASSERT_EQ(editorSession.hasCompletedPlay, 1);

    RunCommand("EDIT_PROVE");
    ASSERT_TRUE(ConsoleSaid("Editor: proved first_steps")) << "the proof";
    EXPECT_TRUE(CustomLevelProved("first_steps"));
    // The level select lists it as proved; picking it there plays it from its start.
    {
        MenuList levels;
        OpenMenu(MENU_LEVELS);
        MenuItems(MENU_LEVELS, &levels);
        EXPECT_STREQ(levels.items[levels.count - 2].label, "Custom levels");
        OpenMenu(MENU_CUSTOM_LEVELS);
        MenuList custom;
        MenuItems(MENU_CUSTOM_LEVELS, &custom);
        ASSERT_EQ(custom.count, 2);
        EXPECT_STREQ(custom.items[0].label, "first_steps");
        EXPECT_STREQ(custom.items[0].value, "proved");
        menus.highlight = 0;
        ApplyMenuInput(MENU_IN_SELECT);
        EXPECT_FALSE(MenuOpen());
        EXPECT_EQ(editorSession.playing, 1);
        RunCommand("EDIT_STOP");
        EXPECT_EQ(editorSession.playing, 0);
    }
    Demo proof;
    DemoError demoError;
    ASSERT_TRUE(LoadDemo(CustomLevelFile("first_steps", "proof.hdm").c_str(), &proof, &demoError))
        << demoError.line << ": " << demoError.message;
    EXPECT_EQ(proof.expect, DEMO_EXPECT_COMPLETED);
    EXPECT_TRUE(CheckCustomLevelDemo(proof, bytes, &packageSystem, &error)) << error;
    // The replay player passes it on the level file beside it.
    const ToolRun replay = RunTool("tools/replay/replay --data data '" + CustomLevelFile("first_steps", "proof.hdm") + "'");
    EXPECT_EQ(replay.status, 0) << replay.output;
    EXPECT_NE(replay.output.find("replay: passed, completed"), std::string::npos) << replay.output;

    // The level packs take the proved level as it is kept: its proof plays at its place in a pack.
    PackManifest info;
    info.id = "firsts";
    info.version = 1;
    info.title = "First steps";
    info.author = "a player";
    info.licence = "CC0-1.0";
    const std::string pack = scratch.folder + "/firsts.hpk";
    std::string packWhy;
    EXPECT_TRUE(MakePackFromLevels({fs::path(json).parent_path().string()}, info, "data", pack, &packWhy))
        << packWhy;
    // The console's export of proved custom levels: a pack in packs/incoming/, to install or share.
    commandRegistry.Add(&packCommands);
    struct IncomingFolder {
        std::string before = livePackPlaces.incomingFolder;
        ~IncomingFolder() { livePackPlaces.incomingFolder = before; }
    } incomingGuard;
    livePackPlaces.incomingFolder = scratch.folder + "/packs/incoming/";
    RunCommand("PACK_EXPORT firsts first_steps");
    EXPECT_TRUE(ConsoleSaid("Pack firsts: made, 1 level, in packs/incoming")) << console.log[0];
    EXPECT_TRUE(fs::is_regular_file(scratch.folder + "/packs/incoming/firsts.hpk"));
    // The same from the editor's page: its export row makes "my-levels" of every proved level.
    OpenMenu(MENU_EDITOR);
    MenuList page;
    MenuItems(MENU_EDITOR, &page);
    int exportRow = -1;
    for (int i = 0; i < page.count; ++i) {
        if (std::string(page.items[i].label) == "Export proved levels as a pack") {
            exportRow = i;
        }
    }
    ASSERT_GE(exportRow, 0);
    menus.highlight = exportRow;
    ApplyMenuInput(MENU_IN_SELECT);
    EXPECT_TRUE(fs::is_regular_file(scratch.folder + "/packs/incoming/my-levels.hpk")) << menus.message;
    EXPECT_NE(std::string(menus.message).find("Pack my-levels: made"), std::string::npos) << menus.message;
    CloseMenus();
    RunCommand("PACK_EXPORT firsts no_such_level");
    EXPECT_TRUE(ConsoleSaid("Pack: level no_such_level is not proved")) << console.log[0];

    // A changed level is no longer the one proved.
    RunCommand("EDIT_SELECT finish");
    RunCommand("EDIT_MOVE 0 0 16");
    RunCommand("EDIT_SAVE");
    EXPECT_FALSE(CustomLevelProved("first_steps"));
    RunCommand("EDIT_PROVE");
    EXPECT_TRUE(ConsoleSaid("no completed play-test of the level as it is"));
    RunCommand("PACK_EXPORT changed first_steps");
    EXPECT_TRUE(ConsoleSaid("Pack: level first_steps is not proved")) << console.log[0];
    EXPECT_FALSE(fs::exists(scratch.folder + "/packs/incoming/changed.hpk"));
}

TEST(EditorScript, RefusesBadWordsWithOneLineEach) {
    EditorScratch scratch;
    const struct {
        const char* line;
        const char* said;
    } cases[] = {
        {"EDIT_MOVE 1 2 3", "EDIT_MOVE: no level is open"},
        {"EDIT ../../etc", "may hold only letters, digits, '_' and '-'"},
        {"EDIT 98", "level 98 has no source levels\\98.json in the data"},
        {"EDIT bad_words", "Editor: new level bad_words"},
        {"EDIT_BOX_ADD 1 2 3 4 5", "EDIT_BOX_ADD: needs 6 numbers"},
        {"EDIT_BOX_ADD 1 2 3 4 5 nan", "EDIT_BOX_ADD: \"nan\" is not a number"},
        {"EDIT_MOVE 1 2 3", "EDIT_MOVE: nothing is selected"},
        {"EDIT_SELECT nobody", "nothing is named nobody"},
        {"EDIT_RESIZE up 3", "the face is one of"},
        {"EDIT_FLAG glowing 1", "EDIT_FLAG <solid"},
        {"EDIT_KIND lava", "EDIT_KIND <ground"},
        {"EDIT_SETTING sky {oops", "is not a JSON value"},
        {"EDIT_GRID 12", "EDIT_GRID <4|8|16|32|64>"},
        {"EDIT_UNDO", "nothing to undo"},
        {"EDIT_PASTE 0 0 0", "nothing was copied"},
        {"EDIT_SAVE_AS ../x", "not saved: the name \"../x\""},
        {"EDIT_ROTATE", "EDIT_ROTATE <quarter turns>"},
        {"EDIT_PLAY", "cannot play-test: the level has no player start"},
        {"EDIT_PROVE", "no completed play-test"},
        {"EDIT_CLOSE", "Editor: closed bad_words"},
    };
    for (const auto& c : cases) {
        console.Clear();
        RunCommand(c.line);
        EXPECT_TRUE(ConsoleSaid(c.said)) << c.line << " should say " << c.said;
    }
}

TEST(EditorScript, HistoryUnsavedChangesAndTheAutosave) {
    EditorScratch scratch;
    RunCommand("EDIT kept");
    RunCommand("EDIT_BOX_ADD 0 0 0 64 16 64");
    RunCommand("EDIT_ENTITY player 8 16 8 90");
    RunCommand("EDIT_SAVE");
    const std::string saved = ReadText(CustomLevelFile("kept", "level.json"));
    ASSERT_FALSE(saved.empty());
    RunCommand("EDIT_SELECT box");
    RunCommand("EDIT_MOVE 0 32 0");
    RunCommand("EDIT_UNDO");
    RunCommand("EDIT_REDO");
    EXPECT_TRUE(editorSession.doc.Unsaved());
    // Leaving, or opening another level, keeps unsaved changes unless told to drop them.
    console.Clear();
    RunCommand("EDIT_CLOSE");
    EXPECT_TRUE(ConsoleSaid("kept has unsaved changes"));
    EXPECT_EQ(editorSession.open, 1);
    RunCommand("EDIT other");
    EXPECT_EQ(editorSession.name, "kept");

    // The autosave beside the file (a session killed after it) is offered at the next open.
    EditAutosave();
    const std::string autosaved = ReadText(CustomLevelFile("kept", "level.json.autosave"));
    EXPECT_NE(autosaved, saved);
    editorSession = EditorSession{};  // the session gone as a killed game's is
    console.Clear();
    RunCommand("EDIT kept");
    EXPECT_EQ(editorSession.doc.Save(), saved);
    EXPECT_TRUE(ConsoleSaid("EDIT_RECOVER kept"));
    RunCommand("EDIT_RECOVER kept");
    EXPECT_EQ(editorSession.doc.Save(), autosaved);
    EXPECT_TRUE(editorSession.doc.Unsaved());
    // Saving it removes the autosave; the level reads as recovered.
    RunCommand("EDIT_SAVE");
    EXPECT_FALSE(fs::exists(CustomLevelFile("kept", "level.json.autosave")));
    EXPECT_EQ(ReadText(CustomLevelFile("kept", "level.json")), autosaved);
    EXPECT_FALSE(AutosaveWaiting("kept"));
}

TEST(EditorScript, ASaveThatCannotBeMadeKeepsTheFilesThere) {
    EditorScratch scratch;
    RunCommand("EDIT blocked");
    RunCommand("EDIT_BOX_ADD 0 0 0 64 16 64");
    RunCommand("EDIT_SAVE");
    const std::string json = CustomLevelFile("blocked", "level.json");
    const std::string before = ReadText(json);
    ASSERT_FALSE(before.empty());
    // A folder where the location file should go: the new files cannot be put in place.
    const std::string hlc = CustomLevelFile("blocked", "level.hlc");
    fs::remove(hlc);
    fs::create_directory(hlc);
    fs::create_directory(hlc + "/inside");
    RunCommand("EDIT_MOVE 0 8 0");
    console.Clear();
    RunCommand("EDIT_SAVE");
    EXPECT_TRUE(ConsoleSaid("Editor: not saved: ")) << "the refusal";
    EXPECT_EQ(ReadText(json), before);
    EXPECT_TRUE(editorSession.doc.Unsaved());
    // No aside file is left behind.
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(json).parent_path())) {
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

}  // namespace

namespace {

std::vector<std::string> Labels(const MenuList& list, std::vector<std::string>* values) {
    std::vector<std::string> labels;
    for (int i = 0; i < list.count; ++i) {
        labels.push_back(list.items[i].label);
        values->push_back(list.items[i].value);
    }
    return labels;
}

// The main menu's page lists the custom levels with their state and opens what is picked
// through the editor's own commands.
TEST(EditorMenu, ListsCustomLevelsAndOpensThePick) {
    EditorScratch scratch;
    RunCommand("EDIT alpha");
    RunCommand("EDIT_BOX_ADD 0 0 0 64 16 64");
    RunCommand("EDIT_SAVE");
    RunCommand("EDIT_MOVE 0 8 0");
    EditAutosave();
    RunCommand("EDIT_DISCARD");
    // Discarding drops the autosave too; a kill would have left it.
    EXPECT_FALSE(CustomLevelHasAutosave("alpha"));
    RunCommand("EDIT beta");
    RunCommand("EDIT_BOX_ADD 0 0 0 64 16 64");
    EditAutosave();
    editorSession = EditorSession{};  // killed before any save
    fs::create_directory(CustomLevelsFolder() + "not a level");

    MenuList list;
    MenuItems(MENU_EDITOR, &list);
    std::vector<std::string> values;
    EXPECT_EQ(Labels(list, &values), (std::vector<std::string>{"New level", "Copy of", "alpha", "beta", "Back"}));
    EXPECT_EQ(values[2], "unproved");
    EXPECT_EQ(values[3], "autosave");

    // A level with an autosave waiting opens as autosaved.
    EditorMenuPick(list.items[3].id);
    ASSERT_EQ(editorSession.open, 1);
    EXPECT_EQ(editorSession.name, "beta");
    EXPECT_EQ(editorSession.doc.Objects().size(), 1u);
    EXPECT_TRUE(editorSession.doc.Unsaved());
    RunCommand("EDIT_DISCARD");
    // A new level takes a name not used yet.
    EditorMenuPick(list.items[0].id);
    EXPECT_EQ(editorSession.name, "new1");
    RunCommand("EDIT_CLOSE");
    // A copy of a shipped level opens it under a custom name.
    EditorMenuPick(list.items[1].id);
    EXPECT_EQ(editorSession.copiedFrom, 1u);
    EXPECT_EQ(editorSession.name, "level01");
    EXPECT_GT(editorSession.doc.Objects().size(), 10u);
    // A second copy does not take the name of the first, once that one is saved.
    RunCommand("EDIT_SAVE");
    RunCommand("EDIT 1");
    EXPECT_EQ(editorSession.name, "level01-2");
}

}  // namespace
