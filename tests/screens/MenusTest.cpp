// SPDX-License-Identifier: GPL-3.0-or-later
// The menus through the live game's real ticks: the main menu by keyboard, pad and mouse, a
// new game and the level select (locked levels refuse), the pause menu (resume, restart with
// the lives and score the level began with, quit to title), the sound page writing its volume
// line to config.hbt, the field of view, and the controls page's key capture with its swap
// and its cancel.
#include "tests/game/GameFixture.h"

#include "audio/SoundSystem.h"
#include "base/Console.h"
#include "base/Timer.h"
#include "core/Commands.h"
#include "core/ConfigWriter.h"
#include "platform/Bindings.h"
#include "platform/MouseInput.h"
#include "platform/PictureLayout.h"
#include "render/View.h"
#include "screens/GameScreens.h"
#include "screens/Menus.h"
#include "screens/Assists.h"
#include "screens/Progress.h"
#include "screens/TimeAttackPlay.h"

#include <SDL.h>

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
        timeAttack = TimeAttack{};
        timeAttack.quiet = 1;
        WriteLevel("01", Level("First", {Entity("player"), Entity("key1", {400, 0, 0})}));
        WriteLevel("02", Level("Second", {Entity("player")}));
    }
    void TearDown() override {
        StopTimeAttack(timeAttack, liveGame, false);
        timeAttack = TimeAttack{};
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
    MenuItemBox(3, list.count, &x, &y, &w, &h);  // Settings
    inputState.mouse2D[0] = x + 10;
    inputState.mouse2D[1] = y + h / 2;
    TickGameScreen();
    EXPECT_EQ(Highlighted(), "Settings");
    inputState.buttonsDown = 1;
    TickGameScreen();
    inputState.buttonsDown = 0;
    EXPECT_EQ(menus.page, MENU_SETTINGS);
}

// Controls > Keyboard style switches the arrow keys between Direct and Classic, by Left/Right
// and by picking, through the console's CONTROL_STYLE.
TEST_F(MenusTest, TheKeyboardStyleRowSwitchesTheControls) {
    struct Style {
        uint8_t before = controlSettings.style;
        ~Style() { controlSettings.style = before; }
    } guard;
    controlSettings.style = CONTROL_DIRECT;
    OpenMenu(MENU_CONTROLS);
    MenuList list;
    MenuItems(MENU_CONTROLS, &list);
    int row = -1;
    for (int i = 0; i < list.count; ++i) {
        if (std::string(list.items[i].label) == "Keyboard style") {
            row = i;
        }
    }
    ASSERT_GE(row, 0);
    EXPECT_STREQ(list.items[row].value, "Direct");
    menus.highlight = row;
    ApplyMenuInput(MENU_IN_RIGHT);
    EXPECT_EQ(controlSettings.style, CONTROL_CLASSIC);
    MenuItems(MENU_CONTROLS, &list);
    EXPECT_STREQ(list.items[row].value, "Classic");
    ApplyMenuInput(MENU_IN_SELECT);
    EXPECT_EQ(controlSettings.style, CONTROL_DIRECT);
    EXPECT_EQ(menus.captureAction, -1) << "no key capture for the style row";
}

// Leaving the Settings page (by Back or by Escape) hands the settings over to be saved at
// once; moving between its own pages does not.
TEST_F(MenusTest, LeavingTheSettingsSavesThem) {
    static int saves = 0;
    saves = 0;
    struct Hook {
        void (*before)() = menuSettingsLeft;
        ~Hook() { menuSettingsLeft = before; }
    } hook;
    menuSettingsLeft = [] { ++saves; };
    OpenMenu(MENU_SETTINGS);
    ApplyMenuInput(MENU_IN_SELECT);  // Video
    EXPECT_EQ(menus.page, MENU_VIDEO);
    ApplyMenuInput(MENU_IN_BACK);
    EXPECT_EQ(menus.page, MENU_SETTINGS);
    EXPECT_EQ(saves, 0);
    ApplyMenuInput(MENU_IN_BACK);
    EXPECT_EQ(menus.page, MENU_MAIN);
    EXPECT_EQ(saves, 1);
    OpenMenu(MENU_SETTINGS);
    MenuList list;
    MenuItems(MENU_SETTINGS, &list);
    menus.highlight = list.count - 1;  // Back
    ApplyMenuInput(MENU_IN_SELECT);
    EXPECT_EQ(saves, 2);
}

// A click pressed and let go between two ticks (a quick click, or a slow frame) still picks.
TEST_F(MenusTest, AClickBetweenTwoTicksPicks) {
    OpenMainMenu();
    MenuList list;
    MenuItems(MENU_MAIN, &list);
    float x, y, w, h;
    MenuItemBox(3, list.count, &x, &y, &w, &h);  // Settings
    const PictureLayout layout;                  // the window as large as the virtual screen
    const int32_t px = static_cast<int32_t>(x + 10);
    const int32_t py = static_cast<int32_t>(y + h / 2);
    ApplyMouseMove(&inputState, layout, px, py, 0, 0);
    TickGameScreen();
    ASSERT_EQ(Highlighted(), "Settings");
    ApplyMouseButton(&inputState, layout, SDL_BUTTON_LEFT, true, px, py);
    ApplyMouseButton(&inputState, layout, SDL_BUTTON_LEFT, false, px, py);
    TickGameScreen();
    EXPECT_EQ(menus.page, MENU_SETTINGS);
    TickGameScreen();
    EXPECT_EQ(menus.page, MENU_SETTINGS) << "one click, one pick";
}

// While the console is open the keys are its own: the menu under it neither moves nor picks,
// and goes on once the console is closed.
TEST_F(MenusTest, TheConsolesKeysDoNotDriveTheMenu) {
    OpenMainMenu();
    const std::string before = Highlighted();
    struct ConsoleClosed {
        ~ConsoleClosed() { console.open = 0; }
    } closed;
    console.open = 1;
    for (uint8_t key : {kDown, kReturn, kEscape}) {
        Tap(key);
        EXPECT_EQ(menus.page, MENU_MAIN) << static_cast<int>(key);
        EXPECT_EQ(Highlighted(), before) << static_cast<int>(key);
    }
    console.open = 0;
    Tap(kDown);
    EXPECT_NE(Highlighted(), before);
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

// The field of view is the play value: the page shows and steps it by five (saved as VID_FOV)
// whatever the scene behind the menu is seen with; the title keeps its own view, and in play
// the rules' play field of view becomes the player's.
TEST_F(MenusTest, TheFieldOfViewStepsByFive) {
    const ViewState savedView = viewState;
    viewState.playFieldOfView = 60.0f;
    viewState.fieldOfView = 20.0f;  // the title's own
    g.gameState = GAME_TITLE;
    OpenMenu(MENU_VIDEO);
    for (int i = 0; i < 3; ++i) {
        ApplyMenuInput(MENU_IN_DOWN);
    }
    EXPECT_EQ(Highlighted(), "Field of view");
    MenuList list;
    MenuItems(MENU_VIDEO, &list);
    EXPECT_STREQ(list.items[menus.highlight].value, "60") << "the play value, not the title's 20";
    ApplyMenuInput(MENU_IN_RIGHT);
    EXPECT_FLOAT_EQ(viewState.playFieldOfView, 65.0f);
    EXPECT_FLOAT_EQ(viewState.fieldOfView, 20.0f) << "the title is seen as before";
    ApplyMenuInput(MENU_IN_LEFT);
    ApplyMenuInput(MENU_IN_LEFT);
    EXPECT_FLOAT_EQ(viewState.playFieldOfView, 55.0f);
    char config[8192];
    ASSERT_GT(FormatConfig(config, sizeof config), 0);
    EXPECT_NE(std::string(config).find("VID_FOV 55\r\n"), std::string::npos) << config;
    CloseMenus();

    // In play the view takes the player's value where the rules have their play one.
    StartLevelOne();
    viewState.playFieldOfView = 45.0f;
    g.fieldOfView = kPlayFieldOfView;
    ++g.cameraMoves;
    FollowStateCamera();
    EXPECT_FLOAT_EQ(viewState.fieldOfView, 45.0f);
    viewState = savedView;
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
    // Run up is not left without a key: it has the one jump gave way (the older of Space, J).
    EXPECT_TRUE(KeyIsBound(bindings, ACTION_RUN_UP, 0x20));
    EXPECT_TRUE(KeyIsBound(bindings, ACTION_JUMP, kKeyJ));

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

// Time attack from the main menu: the unlocked levels with their best times; a level picked
// starts a run; a run over offers Retry (Return or the retry key) and Back (to the list, at
// the level raced).
TEST_F(MenusTest, TimeAttackListsTheUnlockedLevelsAndOffersRetryAndBack) {
    progress.furthestLevel = 2;
    NoteLevelFinished(&progress, 1, 150, 1200, 40.5f, "2026-12-18");
    WriteLevel("03", Level("Third", {Entity("player")}));
    ForgetLevels();
    OpenMainMenu();
    for (int i = 0; i < 3; ++i) {
        Tap(kDown);
    }
    EXPECT_EQ(Highlighted(), "Time attack");
    Tap(kReturn);
    ASSERT_EQ(menus.page, MENU_TIME_ATTACK);
    MenuList list;
    MenuItems(MENU_TIME_ATTACK, &list);
    ASSERT_EQ(list.count, 4) << "levels 1 and 2 (3 is locked, so not offered), the ghost and Back";
    EXPECT_STREQ(list.items[0].label, "First");
    EXPECT_STREQ(list.items[0].value, "0:03.00");
    EXPECT_STREQ(list.items[1].label, "Second");
    EXPECT_STREQ(list.items[1].value, "no time yet");
    EXPECT_STREQ(list.items[2].label, "Ghost of the record");
    EXPECT_STREQ(list.items[3].label, "Back");
    // The ghost row switches the setting both ways (GHOST 0/1).
    {
        const uint8_t shown = timeAttack.ghostShown;
        menus.highlight = 2;
        ApplyMenuInput(MENU_IN_RIGHT);
        EXPECT_EQ(timeAttack.ghostShown, shown != 0 ? 0 : 1);
        ApplyMenuInput(MENU_IN_SELECT);
        EXPECT_EQ(timeAttack.ghostShown, shown);
        EXPECT_EQ(menus.page, MENU_TIME_ATTACK);
        menus.highlight = 0;
    }

    Tap(kDown);
    Tap(kReturn);
    ASSERT_EQ(timeAttack.phase, ATTACK_RACING);
    EXPECT_EQ(timeAttack.level, 2u);
    EXPECT_EQ(g.gameState, GAME_PLAY);
    EXPECT_FALSE(MenuOpen());

    // The run is over: its page opens; Return retries.
    timeAttack.phase = ATTACK_OVER;
    TickGameScreen();
    ASSERT_EQ(menus.page, MENU_RUN_OVER);
    EXPECT_EQ(Highlighted(), "Retry");
    Tap(kReturn);
    EXPECT_EQ(timeAttack.phase, ATTACK_RACING);
    EXPECT_FALSE(MenuOpen());
    TickGameScreen();
    EXPECT_FALSE(MenuOpen()) << "the run goes on";

    // The retry key on the run's page retries too.
    timeAttack.phase = ATTACK_FINISHED;
    TickGameScreen();
    ASSERT_EQ(menus.page, MENU_RUN_OVER);
    Tap(timeAttackKeys.retry);
    EXPECT_EQ(timeAttack.phase, ATTACK_RACING);
    EXPECT_FALSE(MenuOpen());

    // The retry key is the Controls page's "Retry run": rebound to T, T retries and R no longer.
    {
        struct Restore {
            Bindings before = bindings;
            ~Restore() { bindings = before; }
        } restore;
        RunCommand("UNBIND RETRY");
        RunCommand("BIND RETRY T");
        timeAttack.phase = ATTACK_FINISHED;
        TickGameScreen();
        ASSERT_EQ(menus.page, MENU_RUN_OVER);
        Tap(timeAttackKeys.retry);
        EXPECT_EQ(menus.page, MENU_RUN_OVER) << "R is no longer the retry key";
        Tap(0x54);  // T
        EXPECT_EQ(timeAttack.phase, ATTACK_RACING);
        EXPECT_FALSE(MenuOpen());
    }

    // Back (Escape) leaves time attack for the list, at the level raced.
    timeAttack.phase = ATTACK_OVER;
    TickGameScreen();
    ASSERT_EQ(menus.page, MENU_RUN_OVER);
    Tap(kEscape);
    EXPECT_EQ(timeAttack.phase, ATTACK_OFF);
    EXPECT_EQ(g.gameState, GAME_TITLE);
    ASSERT_EQ(menus.page, MENU_TIME_ATTACK);
    EXPECT_EQ(Highlighted(), "Second");
    Tap(kEscape);
    EXPECT_EQ(menus.page, MENU_MAIN);
}

// Restart level in the pause menu of a time-attack run starts the run afresh, as the retry key
// does: the timer from nothing and the run's demo from its first tick.
TEST_F(MenusTest, RestartInATimeAttackRunRestartsTheRun) {
    progress.furthestLevel = 1;
    OpenMainMenu();
    OpenMenu(MENU_TIME_ATTACK);
    Tap(kReturn);
    ASSERT_EQ(timeAttack.phase, ATTACK_RACING);
    for (int i = 0; i < 30; ++i) {
        TickGameScreen();
    }
    ASSERT_GE(timeAttack.timer.ticks, 20u);
    for (int i = 0; i < 10 && menus.page != MENU_PAUSE; ++i) {
        Tap(kKeyP);
    }
    ASSERT_EQ(menus.page, MENU_PAUSE);
    Tap(kDown);
    ASSERT_EQ(Highlighted(), "Restart level");
    Tap(kReturn);
    EXPECT_FALSE(MenuOpen());
    EXPECT_EQ(timeAttack.phase, ATTACK_RACING);
    EXPECT_LE(timeAttack.timer.ticks, 1u);
    EXPECT_LE(timeAttack.run.end, 1u);
    for (int i = 0; i < 10; ++i) {
        TickGameScreen();
    }
    EXPECT_GE(timeAttack.timer.ticks, 5u) << "the run goes on";
    EXPECT_EQ(g.orbitMode, 0);
}

// A window made again under a resting pointer (a new window size picked on the video page)
// reports the pointer over another row: the highlight stays on the row the keys chose, until
// the pointer really moves.
TEST_F(MenusTest, ANewWindowUnderTheRestingPointerMovesNoHighlight) {
    OpenMenu(MENU_VIDEO);
    ASSERT_EQ(Highlighted(), "Window size");
    MenuList list;
    MenuItems(MENU_VIDEO, &list);
    float x, y, w, h;
    MenuItemBox(2, list.count, &x, &y, &w, &h);
    MenusWindowRemade();
    inputState.mouse2D[0] = x + 10;
    inputState.mouse2D[1] = y + h / 2;
    for (int i = 0; i < kPointerSettleTicks; ++i) {
        TickGameScreen();
    }
    EXPECT_EQ(Highlighted(), "Window size");
    MenuItemBox(3, list.count, &x, &y, &w, &h);
    inputState.mouse2D[1] = y + h / 2;
    TickGameScreen();
    EXPECT_EQ(Highlighted(), "Field of view") << "a move afterwards highlights";
}

// A page longer than its rows scrolls with the highlight, by keys and round the ends; the
// mouse picks what the rows show.
TEST_F(MenusTest, LongPagesScrollWithTheHighlight) {
    constexpr uint32_t kLevels = 20;
    for (uint32_t level = 3; level <= kLevels; ++level) {
        char file[8];
        std::snprintf(file, sizeof file, "%02u", level);
        WriteLevel(file, Level("Level " + std::to_string(level), {Entity("player")}));
    }
    ForgetLevels();
    progress.furthestLevel = kLevels;
    OpenMenu(MENU_LEVELS);
    MenuList list;
    MenuItems(MENU_LEVELS, &list);
    ASSERT_EQ(list.count, static_cast<int>(kLevels) + 2) << "every level, Level packs and Back";
    const int back = list.count - 1;
    ASSERT_LT(kMenuVisibleRows, list.count);
    EXPECT_TRUE(MenuItemShown(0, list.count));
    EXPECT_FALSE(MenuItemShown(kMenuVisibleRows, list.count));

    struct Step {
        uint8_t bits;
        int highlight;
        int scroll;
    };
    const Step steps[] = {
        {MENU_IN_UP, back, back - kMenuVisibleRows + 1},      // round the top to Back, at the bottom
        {MENU_IN_UP, back - 1, back - kMenuVisibleRows + 1},  // within the rows: no scroll
        {MENU_IN_DOWN, back, back - kMenuVisibleRows + 1},
        {MENU_IN_DOWN, 0, 0},                                 // round the bottom to the first
    };
    for (const Step& step : steps) {
        ApplyMenuInput(step.bits);
        EXPECT_EQ(menus.highlight, step.highlight);
        EXPECT_EQ(menus.scroll, step.scroll);
        EXPECT_TRUE(MenuItemShown(menus.highlight, list.count));
    }
    for (int i = 0; i < kMenuVisibleRows; ++i) {
        ApplyMenuInput(MENU_IN_DOWN);
    }
    ASSERT_EQ(menus.scroll, 1);
    // Every box shown lies in its place on the screen, in order, above the HUD.
    float last = -1;
    for (int i = menus.scroll; i < menus.scroll + kMenuVisibleRows; ++i) {
        float x, y, w, h;
        MenuItemBox(i, list.count, &x, &y, &w, &h);
        EXPECT_GT(y, last);
        EXPECT_LE(y + h, 460.0f);
        last = y;
    }
    // The first row shown is level 2: the mouse over it and a click start level 2.
    float x, y, w, h;
    MenuItemBox(1, list.count, &x, &y, &w, &h);
    inputState.mouse2D[0] = x + 10;
    inputState.mouse2D[1] = y + h / 2;
    TickGameScreen();
    EXPECT_EQ(Highlighted(), "Second");
    inputState.buttonsDown = 1;
    TickGameScreen();
    inputState.buttonsDown = 0;
    EXPECT_EQ(g.gameState, GAME_PLAY);
    EXPECT_EQ(g.levelNumber, 2u);
}

// Settings > Assists by keyboard: the game's speed sets the tick's period (saved), the air
// drain reaches the next game's rules and marks its runs assisted, glow and flashes switch off;
// back at 100% nothing is marked.
TEST_F(MenusTest, TheAssistsPageSetsSpeedAirGlowAndFlashes) {
    const Assists savedAssists = assists;
    const uint32_t savedPeriod = timer.period[1];
    timer.SetInterval(1, 20);
    OpenMainMenu();
    for (int i = 0; i < 3; ++i) {
        Tap(kDown);
    }
    Tap(kReturn);  // Settings
    ASSERT_EQ(menus.page, MENU_SETTINGS);
    for (int i = 0; i < 3; ++i) {
        Tap(kDown);
    }
    EXPECT_EQ(Highlighted(), "Assists");
    Tap(kReturn);
    ASSERT_EQ(menus.page, MENU_ASSISTS);

    Tap(0x25);  // Left: speed 90
    EXPECT_EQ(assists.speed, 90);
    EXPECT_EQ(timer.period[1], 22u) << "20 ms / 0.9, to the millisecond";
    Tap(kDown);
    for (int i = 0; i < 6; ++i) {
        Tap(0x25);  // down to 50 and no further
    }
    EXPECT_EQ(assists.airDrain, 50);
    Tap(kDown);
    Tap(kReturn);  // glow off
    EXPECT_EQ(assists.glow, 0);
    Tap(kDown);
    Tap(kRight);   // flashes off
    EXPECT_EQ(assists.flashes, 0);
    char config[8192];
    ASSERT_GT(FormatConfig(config, sizeof config), 0);
    for (const char* line : {"ASSIST_SPEED 90\r\n", "ASSIST_AIR 50\r\n", "ASSIST_GLOW 0\r\n", "ASSIST_FLASHES 0\r\n"}) {
        EXPECT_NE(std::string(config).find(line), std::string::npos) << line << config;
    }
    EXPECT_TRUE(AssistsMarkRuns());
    StartGameAt(g, 1);
    EXPECT_EQ(g.airDrain, 50) << "the next game's rules";
    EXPECT_EQ(timeAttack.assisted, 1);

    // Back to 100%: the runs count again, and nothing is saved for the defaults.
    RunCommand("ASSIST_SPEED 100");
    RunCommand("ASSIST_AIR 100");
    RunCommand("ASSIST_GLOW 1");
    RunCommand("ASSIST_FLASHES 1");
    EXPECT_EQ(timer.period[1], 20u);
    EXPECT_FALSE(AssistsMarkRuns());
    StartGameAt(g, 1);
    EXPECT_EQ(g.airDrain, 100);
    EXPECT_EQ(timeAttack.assisted, 0);
    ASSERT_GT(FormatConfig(config, sizeof config), 0);
    EXPECT_EQ(std::string(config).find("ASSIST_"), std::string::npos) << config;

    // Out of range or not a number: refused with the usage line, nothing changed.
    for (const char* line : {"ASSIST_SPEED 49", "ASSIST_SPEED 101", "ASSIST_AIR fast", "ASSIST_GLOW 2"}) {
        console.Clear();
        RunCommand(line);
        EXPECT_NE(std::string(console.log[0]).find("ASSIST_"), std::string::npos) << line;
    }
    EXPECT_EQ(assists.speed, 100);
    EXPECT_EQ(assists.glow, 1);
    assists = savedAssists;
    timer.SetInterval(1, savedPeriod);
}

}  // namespace
