// SPDX-License-Identifier: GPL-3.0-or-later
// The level packs' page in the live game: a pack put in packs/incoming/ is installed from the
// menu with its bar shown while the proofs play, listed with its levels, played (its level the
// live game's, its progress its own file), left at the title (the game's own levels and
// progress back), and removed from the menu.
#include "tests/game/GameFixture.h"

#include "base/ByteWriter.h"
#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "core/Commands.h"
#include "formats/PackageWriter.h"
#include "game/GameFlow.h"
#include "resources/PackageSystem.h"
#include "screens/GameScreens.h"
#include "screens/Menus.h"
#include "screens/PackMenus.h"
#include "screens/Progress.h"
#include "screens/TimeAttackPlay.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace gamefixture;

// A file that can't be read fails the test but doesn't stop it, since a fatal ASSERT can't be used
// in a function that returns a value. The caller then goes on with whatever bytes came back.
std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes(path.string(), &bytes)) << path;
    return bytes;
}

class PackMenusTest : public LiveGameTest {
protected:
    void SetUp() override {
        LiveGameTest::SetUp();
        RegisterCommands();
        // The live globals are copied before the lines below reset them, so that TearDown can put
        // them back for the next test in the same process.
        savedProgress = progress;
        savedPlaces = livePackPlaces;
        std::snprintf(savedProgressFile, sizeof savedProgressFile, "%s", progressFile);
        progress = Progress();
        // With no file name the game's own progress is not written to disk. The empty name also
        // serves as the mark, checked later, that a pack's progress file has been let go.
        progressFile[0] = '\0';
        CloseMenus();
        menus = MenuState();
        ForgetLevels();
        inputState = InputState();
        // The process id keeps two runs started in the same directory apart, and the removal below
        // clears what an earlier run with the same id left.
        work = fs::absolute("packmenus_" + std::to_string(getpid()));
        fs::remove_all(work);
        livePackPlaces.places.dataFolder = fs::absolute("data").string();  // the proofs play on the real data
        livePackPlaces.places.packsFolder = (work / "packs").string();
        livePackPlaces.places.progressFolder = (work / "state/pack-progress").string();
        // The slash at the end matters: the tests append a bare file name to this string, as in
        // incomingFolder + "two.hpk".
        livePackPlaces.incomingFolder = (work / "packs/incoming/").string();
        livePackPlaces.recordsFolder = (work / "records/").string();
        savedRecords = timeAttack.recordsFolder;
        timeAttack.recordsFolder = livePackPlaces.recordsFolder;
        livePackPlaces.progressFile = "";
        // Makes the work folder and packs/ on the way. The folders for progress and records are
        // not made here, so the game has to make the progress folder itself.
        fs::create_directories(livePackPlaces.incomingFolder);
        // A name that differs from the pack's first level, so that LevelName(1) tells which of the
        // two level sets is live.
        WriteLevel("01", Level("Own first", {Entity("player")}));
    }
    void TearDown() override {
        // The order counts: the install runs in the background on the folders removed below, so it
        // ends first. Leaving a pack swaps the progress and the records folder back by itself, so
        // that comes before the saved copies are restored, or it could overwrite them.
        FinishPackInstall();
        LeavePack();
        CloseMenus();
        menus = MenuState();
        inputState = InputState();
        progress = savedProgress;
        std::snprintf(progressFile, sizeof progressFile, "%s", savedProgressFile);
        livePackPlaces = savedPlaces;
        timeAttack.recordsFolder = savedRecords;
        packageSystem.overlay[0] = '\0';
        ForgetLevels();
        std::error_code error;
        // The overload with an error code does not throw, so a folder that can't be removed
        // doesn't cut the rest of TearDown short.
        fs::remove_all(work, error);
        LiveGameTest::TearDown();
    }
    // Highlights the item of that label on the open page and picks it.
    static void Pick(const std::string& label) {
        MenuList list;
        MenuItems(menus.page, &list);
        for (int i = 0; i < list.count; ++i) {
            if (label == list.items[i].label) {
                menus.highlight = i;
                ApplyMenuInput(MENU_IN_SELECT);
                // The pick may have changed the page, so the list built above is out of date from
                // here on; each call builds its own.
                return;
            }
        }
        // Not fatal: the test goes on with the page unchanged, so later failures may only follow
        // from this one.
        ADD_FAILURE() << "no item " << label << " on page " << MenuTitle(menus.page);
    }
    // Returns a copy, as the list is local. A label not on the page gives a default MenuItem, so a
    // wrong label shows up as a failed comparison and not as a crash.
    static MenuItem Item(const std::string& label) {
        MenuList list;
        MenuItems(menus.page, &list);
        for (int i = 0; i < list.count; ++i) {
            if (label == list.items[i].label) {
                return list.items[i];
            }
        }
        return MenuItem();
    }
    static std::string FirstLabel() {
        MenuList list;
        MenuItems(menus.page, &list);
        return list.count > 0 ? list.items[0].label : "";
    }

    Progress savedProgress;
    LivePackPlaces savedPlaces;
    std::string savedRecords;
    char savedProgressFile[sizeof progressFile] = {};
    fs::path work;
};

// The shipped levels 1 and 2 with their proofs as the pack "two", in packs/incoming/.
void WriteTwoLevelPack(const std::string& path) {
    // The entries name no files: their order gives the number, so "tower" is level 1 in 01.hlc and
    // "steps" is level 2 in 02.hlc.
    const std::string manifest =
        "{\"id\": \"two\", \"version\": 1, \"title\": \"Two levels\", \"author\": \"T\", \"licence\": \"CC0-1.0\", "
        "\"description\": \"\", \"levels\": [{\"id\": \"tower\", \"name\": \"The tower\"}, "
        "{\"id\": \"steps\", \"name\": \"The steps\"}]}";
    const fs::path content = fs::path(HALVEK_SOURCE_DIR) / "content/levels";
    // A failed ASSERT leaves this helper but not the test that called it, which then fails at the
    // first pick of the pack.
    ASSERT_TRUE(WritePackage(path,
                             {{"pack.json", std::vector<uint8_t>(manifest.begin(), manifest.end())},
                              {"levels\\01.hlc", ReadAll("data/levels/01.hlc")},
                              {"levels\\01.hdm", ReadAll(content / "01.hdm")},
                              {"levels\\02.hlc", ReadAll("data/levels/02.hlc")},
                              {"levels\\02.hdm", ReadAll(content / "02.hdm")}}));
}

TEST_F(PackMenusTest, InstallPlayLeaveAndRemoveFromTheMenu) {
    WriteTwoLevelPack(livePackPlaces.incomingFolder + "two.hpk");
    OpenMenu(MENU_LEVELS);
    Pick("Level packs");
    ASSERT_EQ(menus.page, MENU_PACKS);
    EXPECT_STREQ(MenuTitle(MENU_PACKS), "Level packs");
    EXPECT_EQ(FirstLabel(), "Install a pack") << "no pack installed yet";
    Pick("Install a pack");
    // The page value is still MENU_PACKS: the list, the install view and a pack's own view share
    // it, and the title tells them apart.
    EXPECT_STREQ(MenuTitle(MENU_PACKS), "Install a pack");
    Pick("two.hpk");
    // The bar stands on the page while the proofs play in the background.
    const std::string first = FirstLabel();
    // Either label is right here, as it depends on how far the background work has come. The bar
    // is checked just for the proving stage.
    if (first != "Reading the pack") {
        EXPECT_EQ(first.rfind("Proving ", 0), 0u) << first;
        EXPECT_GE(Item(first).bar, 0.0f);
        EXPECT_LE(Item(first).bar, 1.0f);
    }
    EXPECT_FALSE(Item(first).enabled);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    uint32_t done = 0;
    uint32_t total = 0;
    while (PackInstallRunning(&done, &total) && std::chrono::steady_clock::now() < deadline) {
        TickGameScreen();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The install can end between the loop's last tick and its check, so one more tick lets the
    // page take in the result before the message is read.
    TickGameScreen();
    ASSERT_FALSE(PackInstallRunning(&done, &total)) << "the install did not end";
    EXPECT_STREQ(menus.message, "Installed two version 1");
    EXPECT_STREQ(Item("Two levels").value, "v1, 2 levels");

    Pick("Two levels");
    EXPECT_STREQ(MenuTitle(MENU_PACKS), "Two levels") << "the pack's own page has its title";
    EXPECT_STREQ(Item("The tower").value, "not finished");
    EXPECT_FALSE(Item("The steps").enabled) << "level 2 not reached";
    Pick("The tower");
    EXPECT_FALSE(MenuOpen());
    ASSERT_EQ(g.gameState, GAME_PLAY);
    EXPECT_EQ(ActivePack(), "two");
    // This name comes from the level file; the manifest's "The tower" is what the menu shows.
    EXPECT_STREQ(levelLocation.name, "LEVEL 1 - THE OLD TOWER") << "the pack's level, not the game's own";
    const std::string packProgress = (work / "state/pack-progress/two.txt").string();
    EXPECT_STREQ(progressFile, packProgress.c_str());
    TickGameScreen();
    EXPECT_TRUE(fs::exists(packProgress)) << "the level's start is kept in the pack's own progress";
    EXPECT_EQ(progress.furthestLevel, 1u);

    // Back at the title the game's own levels and progress return.
    ReturnToTitle(liveGame);
    TickGameScreen();
    EXPECT_EQ(ActivePack(), "");
    EXPECT_STREQ(packageSystem.overlay, "");
    EXPECT_STREQ(progressFile, "");
    EXPECT_STREQ(LevelName(1), "Own first");

    // The pack's page shows its own records.
    Progress kept;
    // The pack's file is changed on disk while no pack is active, so the live progress stays out
    // of it.
    ASSERT_TRUE(LoadProgress(packProgress.c_str(), &kept) == PROGRESS_READ);
    kept.furthestLevel = 2;
    NoteLevelFinished(&kept, 1, 150, 1200, 40.5f, "2026-12-18");
    ASSERT_TRUE(WriteProgress(packProgress.c_str(), kept));
    OpenPackMenu();
    Pick("Two levels");
    // 150 ticks at 50 a second make 0:03.00, and the 40.5 air is shown as a whole 40.
    EXPECT_STREQ(Item("The tower").value, "0:03.00  air 40");
    EXPECT_TRUE(Item("The steps").enabled) << "level 2 reached";
    EXPECT_EQ(progress.furthestLevel, 0u) << "the game's own progress is the live one again";

    // Time attack on a pack's level: its records are the pack's own.
    Pick("Time attack");
    // The item is a switch on the same page: the level picked next starts as a time attack.
    EXPECT_STREQ(Item("Time attack").value, "On");
    Pick("The tower");
    EXPECT_EQ(ActivePack(), "two");
    EXPECT_NE(timeAttack.phase, ATTACK_OFF);
    EXPECT_EQ(timeAttack.recordsFolder, (work / "records/packs/two/").string());
    LeaveLiveTimeAttack();
    TickGameScreen();
    EXPECT_EQ(ActivePack(), "");
    EXPECT_EQ(timeAttack.recordsFolder, (work / "records/").string());

    OpenPackMenu();
    Pick("Two levels");
    Pick("Remove pack");
    // Removing takes two picks, and the second names the pack by its id, not its title.
    Pick("Remove two");
    EXPECT_STREQ(menus.message, "Removed two");
    EXPECT_FALSE(fs::exists(work / "packs/two"));
    EXPECT_EQ(FirstLabel(), "Install a pack");
}

TEST_F(PackMenusTest, TheConsoleCommandsInstallListPlayAndRemove) {
    WriteTwoLevelPack(livePackPlaces.incomingFolder + "two.hpk");
    // The newest console lines joined (the console wraps long lines), newest last.
    auto logged = [](const std::string& text) {
        std::string joined;
        // Entry 0 is the newest line, so counting down joins them oldest first, with nothing
        // between, and a message broken over several lines is found whole. Only the last 12 lines
        // are seen, so check soon after the command.
        for (int i = 11; i >= 0; --i) {
            joined += console.log[i];
        }
        return joined.find(text) != std::string::npos;
    };
    // The command takes a bare file name. The reply shows that the path itself was turned down,
    // before any talk of a missing file.
    RunCommand("PACK_INSTALL ../two.hpk");
    EXPECT_TRUE(logged("name a file of packs/incoming/"));
    RunCommand("PACK_INSTALL two.hpk");
    // Completes the background install here, in place of the menu test's tick loop, so the log can
    // be read at once.
    FinishPackInstall();
    EXPECT_TRUE(logged("Pack two.hpk: installed two version 1 (2 levels)"));
    RunCommand("PACK_LIST");
    EXPECT_TRUE(logged("Pack two version 1: Two levels, 2 levels"));
    RunCommand("PACK_PLAY two 0");
    EXPECT_TRUE(logged("\"0\" is not a level number"));
    RunCommand("PACK_PLAY nothing 1");
    EXPECT_TRUE(logged("Pack nothing is not installed"));
    RunCommand("PACK_PLAY two 1");
    EXPECT_EQ(ActivePack(), "two");
    EXPECT_EQ(g.gameState, GAME_PLAY);
    RunCommand("PACK_REMOVE two");
    EXPECT_TRUE(logged("Pack two removed"));
    EXPECT_EQ(ActivePack(), "") << "a pack removed while played is left first";
    EXPECT_FALSE(fs::exists(work / "packs/two"));
    // The second removal shows that the pack is gone from the game's view too, not just from the
    // disk.
    RunCommand("PACK_REMOVE two");
    EXPECT_TRUE(logged("Pack: no pack two is installed"));
}

TEST_F(PackMenusTest, ARefusedPackIsNamedOnThePage) {
    // A well-formed package without a manifest, so the refusal comes from the pack's own rules and
    // not from reading the container.
    ASSERT_TRUE(WritePackage(livePackPlaces.incomingFolder + "broken.hpk", {{"levels\\01.hlc", {1, 2, 3}}}));
    OpenPackMenu();
    Pick("Install a pack");
    Pick("broken.hpk");
    FinishPackInstall();
    // The prefix and the reason are looked for separately, which leaves the words between them
    // free to change.
    EXPECT_NE(std::string(menus.message).find("Refused:"), std::string::npos) << menus.message;
    EXPECT_NE(std::string(menus.message).find("has no pack.json"), std::string::npos) << menus.message;
    EXPECT_EQ(FirstLabel(), "Install a pack");
}

}  // namespace
