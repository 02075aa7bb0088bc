// SPDX-License-Identifier: GPL-3.0-or-later
// The menus through the live game's real ticks: the main menu by keyboard, pad and mouse, a
// new game and the level select (locked levels refuse), the pause menu (resume, restart with
// the lives and score the level began with, quit to title), the sound page writing its volume
// line to config.hbt, the field of view, and the controls page's key capture with its swap
// and its cancel.
#include "tests/game/GameFixture.h"

#include "audio/SoundSystem.h"
#include "core/Commands.h"
#include "core/ConfigWriter.h"
#include "platform/Bindings.h"
#include "render/View.h"
#include "screens/GameScreens.h"
#include "screens/Menus.h"
#include "screens/Progress.h"

#include <cstring>
#include <string>

namespace {

using namespace gamefixture;

constexpr uint8_t kReturn = 0x0D;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kDown = 0x28;
constexpr uint8_t kRight = 0x27;
constexpr uint8_t kKeyP = 0x50;
constexpr uint8_t kKeyJ = 0x4A;

class MenusTest : public LiveGameTest {
protected:
    void SetUp() override {
        LiveGameTest::SetUp();
        RegisterCommands();
        savedProgress = progress;
        progress = Progress();
        progressFile[0] = '\0';
        ResetBindings(&bindings);
        CloseMenus();
        menus = MenuState();
        ForgetLevels();
        inputState = InputState();
        WriteLevel("01", Level("First", {Entity("player"), Entity("key1", {400, 0, 0})}));
        WriteLevel("02", Level("Second", {Entity("player")}));
    }
    void TearDown() override {
        CloseMenus();
        menus = MenuState();
        inputState = InputState();
        ResetBindings(&bindings);
        progress = savedProgress;
        LiveGameTest::TearDown();
    }
    // A tap between two ticks: down and up again before the tick, as a quick press arrives.
    static void Tap(uint8_t key) {
        inputState.pressed[key] = 1;
        TickGameScreen();
    }
    static void PadTap(int bit) {
        inputState.padPressed |= 1u << bit;
        TickGameScreen();
    }
    // From the title, with its first second over, into the main menu.
    void OpenMainMenu() {
        for (int i = 0; i < 60 && !MenuOpen(); ++i) {
            inputState.keys[kReturn] = 1;
            TickGameScreen();
        }
        inputState.keys[kReturn] = 0;
        ASSERT_EQ(menus.page, MENU_MAIN);
    }
    // The highlighted item's label.
    static std::string Highlighted() {
        MenuList list;
        MenuItems(menus.page, &list);
        return menus.highlight < list.count ? list.items[menus.highlight].label : "";
    }
    void StartLevelOne() {
        OpenMainMenu();
        Tap(kReturn);
        ASSERT_EQ(g.gameState, GAME_PLAY);
        ASSERT_FALSE(MenuOpen());
    }
    Progress savedProgress;
};

TEST_F(MenusTest, MainMenuByKeyboardStartsANewGame) {
    OpenMainMenu();
    EXPECT_EQ(Highlighted(), "New game") << "no progress: no Continue";
    Tap(kDown);
    EXPECT_EQ(Highlighted(), "Level select");
    Tap(0x26);  // Up
    Tap(kReturn);
    EXPECT_EQ(g.gameState, GAME_PLAY);
    EXPECT_EQ(g.levelNumber, 1u);
    EXPECT_EQ(g.lives, 3);
}

TEST_F(MenusTest, ContinueStartsAtTheFurthestLevelReached) {
    progress.furthestLevel = 2;
    OpenMainMenu();
    EXPECT_EQ(Highlighted(), "Continue");
    Tap(kReturn);
    EXPECT_EQ(g.gameState, GAME_PLAY);
    EXPECT_EQ(g.levelNumber, 2u);
    EXPECT_STREQ(levelLocation.name, "Second");
    EXPECT_EQ(g.score, 0u);
}

TEST_F(MenusTest, ThePadAloneDrivesTheMenu) {
    OpenMainMenu();
    PadTap(13);  // D-pad down: Level select
    PadTap(0);   // south: pick
    EXPECT_EQ(menus.page, MENU_LEVELS);
    PadTap(1);   // east: back
    EXPECT_EQ(menus.page, MENU_MAIN);
    PadTap(0);
    EXPECT_EQ(g.gameState, GAME_PLAY);
}

TEST_F(MenusTest, TheMouseHighlightsAndAClickPicks) {
    OpenMainMenu();
    MenuList list;
    MenuItems(MENU_MAIN, &list);
    float x, y, w, h;
    MenuItemBox(2, list.count, &x, &y, &w, &h);  // Settings
    inputState.mouse2D[0] = x + 10;
    inputState.mouse2D[1] = y + h / 2;
    TickGameScreen();
    EXPECT_EQ(Highlighted(), "Settings");
    inputState.buttonsDown = 1;
    TickGameScreen();
    inputState.buttonsDown = 0;
    EXPECT_EQ(menus.page, MENU_SETTINGS);
}

TEST_F(MenusTest, LockedLevelsCannotBePicked) {
    progress.furthestLevel = 1;
    NoteLevelFinished(&progress, 1, 150, 1200, 40.5f, "2026-12-18");
    OpenMainMenu();
    Tap(kDown);  // from Continue to New game
    Tap(kDown);  // Level select
    Tap(kReturn);
    ASSERT_EQ(menus.page, MENU_LEVELS);
    MenuList list;
    MenuItems(MENU_LEVELS, &list);
    ASSERT_GE(list.count, 3);
    EXPECT_TRUE(list.items[0].enabled);
    EXPECT_STREQ(list.items[0].label, "First") << "the level's own name";
    EXPECT_STREQ(list.items[0].value, "0:03.00  01200  air 40") << "its records";
    EXPECT_STREQ(list.items[1].label, "Second");
    EXPECT_FALSE(list.items[1].enabled) << "level 2 not reached";
    EXPECT_STREQ(list.items[1].value, "locked");
    Tap(kDown);  // skips the locked level to the level packs
    EXPECT_EQ(Highlighted(), "Level packs");
    Tap(kDown);
    EXPECT_EQ(Highlighted(), "Back");
}

TEST_F(MenusTest, PauseResumeRestartAndQuit) {
    StartLevelOne();
    TickGameScreen();
    Tap(kKeyP);
    ASSERT_EQ(menus.page, MENU_PAUSE);
    EXPECT_EQ(g.orbitMode, 1);
    Tap(kReturn);  // Resume
    TickGameScreen();
    EXPECT_EQ(g.orbitMode, 0);
    EXPECT_FALSE(MenuOpen());

    // Restart: the lives and score the level began with.
    const int32_t lives = g.lives;
    g.score = 500;
    g.lives = lives - 1;
    Tap(kEscape);  // Escape pauses as P does
    ASSERT_EQ(menus.page, MENU_PAUSE);
    Tap(kDown);
    Tap(kReturn);
    EXPECT_FALSE(MenuOpen());
    EXPECT_EQ(g.orbitMode, 0);
    EXPECT_EQ(g.score, 0u);
    EXPECT_EQ(g.lives, lives);
    EXPECT_EQ(g.gameState, GAME_PLAY);

    TickGameScreen();
    Tap(kKeyP);
    Tap(kDown);
    Tap(kDown);
    Tap(kDown);
    EXPECT_EQ(Highlighted(), "Quit to title");
    Tap(kReturn);
    EXPECT_EQ(g.gameState, GAME_TITLE);
    EXPECT_EQ(g.Player(), nullptr);
}

TEST_F(MenusTest, TheSoundPageSetsTheVolumeAndConfigSavesIt) {
    soundSystem.SetVolume(1.0f);
    OpenMainMenu();
    Tap(kDown);
    Tap(kDown);
    Tap(kReturn);  // Settings
    Tap(kDown);
    Tap(kReturn);  // Sound
    ASSERT_EQ(menus.page, MENU_SOUND);
    Tap(0x25);  // Left: 90
    Tap(0x25);  // 80
    char config[8192];
    ASSERT_GT(FormatConfig(config, sizeof config), 0);
    EXPECT_NE(std::string(config).find("SND_VOLUME 80\r\n"), std::string::npos) << config;
    Tap(kRight);
    EXPECT_NEAR(soundSystem.volume, 0.9f, 1e-4f);
    soundSystem.SetVolume(1.0f);
}

TEST_F(MenusTest, TheFieldOfViewStepsByFive) {
    // The page's own input, without a title tick (which places its own camera and view).
    viewState.fieldOfView = 60.0f;
    OpenMenu(MENU_VIDEO);
    for (int i = 0; i < 3; ++i) {
        ApplyMenuInput(MENU_IN_DOWN);
    }
    EXPECT_EQ(Highlighted(), "Field of view");
    ApplyMenuInput(MENU_IN_RIGHT);
    EXPECT_FLOAT_EQ(viewState.fieldOfView, 65.0f);
    ApplyMenuInput(MENU_IN_LEFT);
    ApplyMenuInput(MENU_IN_LEFT);
    EXPECT_FLOAT_EQ(viewState.fieldOfView, 55.0f);
    viewState.fieldOfView = 60.0f;
}

TEST_F(MenusTest, KeyCaptureBindsSwapsAndCancels) {
    OpenMenu(MENU_CONTROLS);
    for (int i = 0; i < ACTION_JUMP; ++i) {
        Tap(kDown);
    }
    EXPECT_EQ(Highlighted(), "Jump");
    Tap(kReturn);
    EXPECT_EQ(menus.captureAction, ACTION_JUMP);
    Tap(kKeyJ);
    EXPECT_TRUE(KeyIsBound(bindings, ACTION_JUMP, kKeyJ));
    EXPECT_EQ(menus.captureAction, -1);

    // The up arrow belongs to run up: named and swapped.
    Tap(kReturn);
    Tap(0x26);
    EXPECT_TRUE(KeyIsBound(bindings, ACTION_JUMP, 0x26));
    EXPECT_FALSE(KeyIsBound(bindings, ACTION_RUN_UP, 0x26));
    EXPECT_NE(std::string(menus.message).find("swapped"), std::string::npos) << menus.message;

    // Escape cancels and changes nothing.
    const Bindings before = bindings;
    Tap(kReturn);
    Tap(kEscape);
    EXPECT_EQ(menus.captureAction, -1);
    EXPECT_EQ(std::memcmp(&before, &bindings, sizeof bindings), 0);
    EXPECT_EQ(menus.page, MENU_CONTROLS) << "Escape ends the capture, not the page";
}

TEST_F(MenusTest, ADemoPausingOpensNoMenu) {
    StartLevelOne();
    g.orbitMode = 1;
    MenusAfterTick(g, true);
    EXPECT_FALSE(MenuOpen());
}

}  // namespace
