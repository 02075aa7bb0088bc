// SPDX-License-Identifier: GPL-3.0-or-later
// The debug menu driven through the main loop's real tick: a right click opens it (the page
// menu over the statistics area with the overlay on, else the main menu), a click that moved
// opens nothing, it is pushed back onto the screen near the corner, the cursor highlights a
// row, a left press runs the row and is consumed; and the statistics refresh of each page.
#include "base/DebugSwitches.h"
#include "core/FrameTimes.h"
#include "core/MainLoop.h"
#include "core/Statistics.h"
#include "game/Actor.h"
#include "platform/Renderer.h"
#include "core/DebugMenu.h"
#include "render/GlTestWindow.h"
#include "render/Panels.h"
#include "screens/LiveGame.h"
#include "world/Location.h"
#include "render/View.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Press stores these values unchanged in both button fields of the input; the value 4 used further
// down is a press that is neither of these two.
constexpr uint8_t kRight = 2;
constexpr uint8_t kLeft = 1;

// GameTick works on global objects, so every test starts from default-constructed loop, input and
// switch state and a reset menu. A derived fixture has to call this SetUp before its own work and
// this TearDown after it.
class DebugMenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        mainLoop = MainLoopState();
        inputState = InputState();
        debugSwitches = DebugSwitches();
        debugMenu.Reset();
        savedState = liveGame.gameState;
        liveGame.gameState = 0xFF;  // no game state's tick has anything to do with the menu
    }
    // The loop and input state are left as the test made them, because the next SetUp replaces
    // both.
    void TearDown() override {
        debugSwitches = DebugSwitches();
        debugMenu.Reset();
        liveGame.gameState = savedState;
    }

    uint8_t savedState = GAME_TITLE;

    static void MoveTo(float x, float y) {
        inputState.mouse2D[0] = x;
        inputState.mouse2D[1] = y;
    }
    // Both fields are set together as for a button that went down and is still held. A menu row
    // that takes the press puts buttonMode back to 0, which is how a test sees that it was
    // consumed.
    static void Press(uint8_t button) {
        inputState.buttonMode = button;
        inputState.buttonsDown = button;
    }
    static void Release() {
        inputState.buttonMode = 0;
        inputState.buttonsDown = 0;
    }
    // A right press held for one tick and released before the next, the mouse moved by
    // (dx, dy) while held.
    static void RightClick(float x, float y, float dx = 0, float dy = 0) {
        MoveTo(x, y);
        // The previous position is set to the press point, so the tick sees exactly (dx, dy) as
        // the movement. Without this the jump from wherever the cursor was before would count as a
        // drag and no menu would open.
        mainLoop.previousMouse[0] = x;
        mainLoop.previousMouse[1] = y;
        Press(kRight);
        MoveTo(x + dx, y + dy);
        // Two ticks are needed: the first sees the button held, the second sees it released, and
        // the menu opens on the release.
        GameTick();
        Release();
        GameTick();
    }
};

TEST_F(DebugMenuFixture, ResetLeavesAnEmptyHiddenMenuWithItsTitleLabel) {
    debugMenu.AddItem("x");
    debugMenu.visible = 1;
    debugMenu.Reset();
    EXPECT_EQ(debugMenu.itemCount, 0u);
    EXPECT_EQ(debugMenu.visible, 0);
    EXPECT_FLOAT_EQ(debugMenu.width, 300.0f);
    EXPECT_FLOAT_EQ(debugMenu.height, 0.0f);
    // After a reset the stored title is empty while the title label still shows a four-glyph
    // default, so the two are checked apart.
    EXPECT_STREQ(debugMenu.title, "");
    ASSERT_EQ(debugMenu.panel.labelCount, 1);
    EXPECT_EQ(debugMenu.panel.labels[0].length, 4);  // "Menu"
    // The negative y puts the title above the rows, whose own labels start at y 2.
    EXPECT_FLOAT_EQ(debugMenu.panel.labels[0].y, -17.0f);
    EXPECT_FLOAT_EQ(debugMenu.panel.labels[0].size, 14.0f);
}

TEST_F(DebugMenuFixture, TitlesOf49CharactersOrMoreAreRefused) {
    // 48 characters is the longest title accepted. The longer one must leave both the stored
    // string and the label as they were, hence the check of the label length at the end.
    const std::string fits(48, 'a');
    debugMenu.SetTitle(fits.c_str());
    EXPECT_EQ(std::string(debugMenu.title), fits);
    debugMenu.SetTitle(std::string(49, 'b').c_str());
    EXPECT_EQ(std::string(debugMenu.title), fits);
    EXPECT_EQ(debugMenu.panel.labels[0].length, 48);
}

TEST_F(DebugMenuFixture, ItemsStackIn15UnitRows) {
    debugMenu.AddItem("one");
    debugMenu.AddItem("two");
    EXPECT_EQ(debugMenu.itemCount, 2u);
    EXPECT_FLOAT_EQ(debugMenu.height, 30.0f);
    // Label 0 is the title, so item i has label i + 1, at y 15 * i + 2: 2 for the first item and
    // 17 for the second. The height is 2 * 15 = 30.
    EXPECT_FLOAT_EQ(debugMenu.panel.labels[1].y, 2.0f);
    EXPECT_FLOAT_EQ(debugMenu.panel.labels[2].y, 17.0f);
    EXPECT_FLOAT_EQ(debugMenu.panel.labels[2].size, 10.0f);
}

// One right click and what it should lead to. The fields after opens are compared only when a menu
// is expected, so the cases that open nothing fill them with zeros.
struct OpenCase {
    const char* label;
    uint8_t overlay;
    float x, y;
    float dx, dy;        // movement while the button is held
    bool opens;
    uint8_t kind;
    uint32_t items;
    float menuX, menuY;  // where it opens
};

// GoogleTest finds this overload by its parameter type and prints the label for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.label;
}

class DebugMenuOpening : public DebugMenuFixture,
                         public ::testing::WithParamInterface<OpenCase> {};

TEST_P(DebugMenuOpening, ByPlaceOverlayAndMovement) {
    const OpenCase& c = GetParam();
    debugSwitches.overlay = c.overlay;
    RightClick(c.x, c.y, c.dx, c.dy);
    ASSERT_EQ(debugMenu.visible != 0, c.opens);
    if (!c.opens) {
        return;
    }
    EXPECT_EQ(debugMenu.kind, c.kind);
    EXPECT_EQ(debugMenu.itemCount, c.items);
    EXPECT_FLOAT_EQ(debugMenu.position[0], c.menuX);
    EXPECT_FLOAT_EQ(debugMenu.position[1], c.menuY);
    EXPECT_EQ(mainLoop.dragMode, 0);  // the main loop ended the drag after the click
}

// A menu opens 10 units below the click, so (100, 20) gives (100, 30). The corner click at (780,
// 595) would start at y 605; the menu is 160 wide and 6 * 15 = 90 high, so at (630, 500) its far
// edges come to 790 and 590. A movement of one unit on either axis is enough to count in the
// vertical case, which lies inside the statistics area and so shows that the page menu stays
// closed too.
INSTANTIATE_TEST_SUITE_P(
    Clicks, DebugMenuOpening,
    ::testing::Values(
        OpenCase{"page menu over the statistics", 1, 100, 20, 0, 0, true, MENU_PAGES, 5, 100, 30},
        OpenCase{"main menu without the overlay", 0, 100, 20, 0, 0, true, MENU_MAIN, 6, 100, 30},
        OpenCase{"main menu right of the statistics", 1, 140, 20, 0, 0, true, MENU_MAIN, 6, 140,
                 30},
        OpenCase{"main menu below the statistics", 1, 100, 30, 0, 0, true, MENU_MAIN, 6, 100, 40},
        OpenCase{"pushed back from the corner", 0, 780, 595, 0, 0, true, MENU_MAIN, 6, 630, 500},
        OpenCase{"a moved click opens nothing", 0, 300, 300, 2, 0, false, 0, 0, 0, 0},
        OpenCase{"a vertical move too", 1, 100, 20, 0, -1, false, 0, 0, 0, 0}));

// The press closes the open menu like any other press, and the release opens it again where
// the cursor now is.
TEST_F(DebugMenuFixture, ASecondRightClickMovesIt) {
    RightClick(300, 300);
    ASSERT_EQ(debugMenu.visible, 1);
    MoveTo(500, 100);
    // As in RightClick, the previous position follows the cursor so that the jump from the first
    // click is not taken for a drag.
    mainLoop.previousMouse[0] = 500;
    mainLoop.previousMouse[1] = 100;
    Press(kRight);
    GameTick();
    EXPECT_EQ(debugMenu.visible, 0);
    Release();
    GameTick();
    EXPECT_EQ(debugMenu.visible, 1);
    EXPECT_FLOAT_EQ(debugMenu.position[0], 500.0f);
    EXPECT_FLOAT_EQ(debugMenu.position[1], 110.0f);
}

// The highlight counts rows from 1, and 0 means none. With rows from y 300, the row is the whole
// part of (y - 300) / 15, plus 1: 314.9 gives 1, 315 gives 2 and 389 gives 6. The left and top
// edges belong to the menu; the right edge at 460 and the bottom edge at 390 do not.
TEST_F(DebugMenuFixture, TheCursorHighlightsTheRowUnderIt) {
    RightClick(300, 290);  // items from y 300, 15 each, x 300 to 460
    struct Row {
        float x, y;
        uint32_t highlight;
    };
    for (const Row& r : {Row{300, 300, 1}, Row{459, 314.9f, 1}, Row{310, 315, 2},
                         Row{310, 389, 6}, Row{310, 390, 0}, Row{460, 310, 0}, Row{299, 310, 0},
                         Row{310, 299, 0}}) {
        MoveTo(r.x, r.y);
        GameTick();
        EXPECT_EQ(debugMenu.highlight, r.highlight) << r.x << ", " << r.y;
    }
    // Moving the cursor off the rows only clears the highlight; without a press the menu stays
    // open.
    EXPECT_EQ(debugMenu.visible, 1);
}

TEST_F(DebugMenuFixture, ALeftPressOnAPageRowSelectsThePageAndIsConsumed) {
    debugSwitches.overlay = 1;
    RightClick(10, 10);  // the page menu, items from y 20
    // Rows start at y 20, so y 83 falls in the fifth one, from 80 to 95, which is page 4 counted
    // from 0.
    MoveTo(20, 20 + 4 * 15 + 3);  // "Lighting"
    mainLoop.previousMouse[0] = 0;  // a press that would otherwise drag the camera
    Press(kLeft);
    GameTick();
    EXPECT_EQ(debugSwitches.page, 4);
    EXPECT_EQ(debugMenu.visible, 0);
    EXPECT_EQ(inputState.buttonMode, 0);
    EXPECT_EQ(mainLoop.dragMode, 0);  // the camera did not take the press as a drag
}

// The left press at (10, 10) is above the first row, which starts at y 20; the other two use
// buttons that do not run rows. Each must close the menu and leave the page at 0.
TEST_F(DebugMenuFixture, OtherPressesCloseItWithoutRunningAnything) {
    struct PressCase {
        uint8_t button;
        float x, y;
    };
    for (const PressCase& p : {PressCase{kLeft, 10, 10}, PressCase{kRight, 310, 310},
                               PressCase{4, 310, 310}}) {
        debugSwitches.overlay = 1;
        debugSwitches.page = 0;
        RightClick(10, 10);
        ASSERT_EQ(debugMenu.visible, 1);
        Release();
        MoveTo(p.x, p.y);
        Press(p.button);
        GameTick();
        EXPECT_EQ(debugMenu.visible, 0) << int(p.button);
        EXPECT_EQ(debugSwitches.page, 0) << int(p.button);
        Release();
        // A fresh loop state keeps a drag begun by this press from reaching the next case's right
        // click.
        mainLoop = MainLoopState();
    }
}

// Binary mode keeps the \r\n line ends that the caller looks for. A file that cannot be opened
// gives an empty string, so the caller's search fails and the test reports it.
std::string ReadWhole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The quit item ends the loop through the quit event, and the exit writes the configuration.
TEST_F(DebugMenuFixture, QuitToDesktopEndsTheLoopAndWritesTheConfiguration) {
    REQUIRE_WINDOW(800, 600);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    // The template is a writable array because mkdtemp puts the folder's final name into it. The
    // test moves there since the configuration is written under a relative name, and must not
    // replace one in the test's own folder.
    char folder[] = "/tmp/halvek2_menu_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ASSERT_EQ(chdir(folder), 0);

    RightClick(300, 290);
    ASSERT_EQ(debugMenu.kind, MENU_MAIN);
    // y 376 lies in the sixth row, from 375 to 390.
    MoveTo(310, 300 + 5 * 15 + 1);  // "Quit to desktop"
    Press(kLeft);
    GameTick();
    Release();
    RunLoop();  // returns once the quit event is taken
    ShutDown();
    const std::string config = ReadWhole("config.hbt");
    // The order matters: the text is read before the file goes, and rmdir removes only an empty
    // folder, so the file is deleted first.
    std::remove("config.hbt");
    ASSERT_EQ(chdir(previous), 0);
    rmdir(folder);
    EXPECT_NE(config.find("VID_SIZE 800,600\r\n"), std::string::npos) << config;
}

class StatisticsFixture : public DebugMenuFixture {
protected:
    void SetUp() override {
        DebugMenuFixture::SetUp();
        // The panels are global and outlive a test, so they are built only when no earlier test
        // has done it.
        if (statisticsPanel.labelCount == 0) {
            BuildStartUpPanels();
        }
        savedHasPlayer = liveGame.hasPlayer;
        savedPlayerSlot = liveGame.playerSlot;
        // Tests start without a player; AddPlayer is what sets one.
        liveGame.hasPlayer = 0;
    }
    void TearDown() override {
        // The slot stays -1 when no player was added or no slot was free, and then there is
        // nothing to remove.
        if (playerSlot >= 0) {
            liveGame.actors.Remove(playerSlot);
        }
        liveGame.hasPlayer = savedHasPlayer;
        liveGame.playerSlot = savedPlayerSlot;
        DebugMenuFixture::TearDown();
    }
    // A player actor of the live game at the position with the velocity.
    Actor* AddPlayer(const Vec3& position, const Vec3& velocity) {
        playerSlot = liveGame.actors.Add();
        if (playerSlot < 0) {
            return nullptr;
        }
        // The slot keeps ownership; the returned pointer is for use within the test only, as
        // TearDown removes the actor.
        Actor* actor = liveGame.actors.slots[playerSlot].get();
        actor->position = position;
        actor->velocity = velocity;
        liveGame.playerSlot = static_cast<uint32_t>(playerSlot);
        liveGame.hasPlayer = 1;
        return actor;
    }
    int playerSlot = -1;
    uint8_t savedHasPlayer = 0;
    uint32_t savedPlayerSlot = 0;
    // Labels hold glyph cell numbers instead of characters, so each one is looked up in the font's
    // cell order to get the text back. A label of length 0 gives an empty string.
    static std::string Line(const TextPanel& panel, int i) {
        std::string text;
        for (int k = 0; k < panel.labels[i].length; ++k) {
            text += static_cast<char>(kFontCellOrder[panel.labels[i].glyphs[k]]);
        }
        return text;
    }
};

TEST_F(StatisticsFixture, TheGeneralPageShowsRatesAndResetsTheCounters) {
    // A refresh covers a tenth of a second, so the counts are shown times ten: 4 frames become 40
    // FPS and 5 ticks become 50. The counters must then be 0, or the next refresh would count
    // these again.
    renderer.frameCount = 4;
    mainLoop.statsTickCount = 5;
    renderer.polygonCount = 1234;
    const float clock = liveGame.sceneClock;
    liveGame.sceneClock = 2.5f;
    viewState.fieldOfView = 20.0f;
    // The values are frames, minimum, median, 95th percentile and maximum. 12.25 is exact in
    // binary, and printing it to one decimal rounds the tie to the even digit, giving 12.2.
    frameTimesShown = FrameTimeSummary{50, 3.04, 5.0, 9.5, 12.25};
    RefreshStatistics();
    EXPECT_EQ(Line(headerPanel, 0), "General");
    EXPECT_EQ(Line(statisticsPanel, 0), "FPS  : 40");
    EXPECT_EQ(Line(statisticsPanel, 1), "Polys: 1234");
    EXPECT_EQ(Line(statisticsPanel, 2), "Ticks: 50");
    EXPECT_EQ(Line(statisticsPanel, 3), "Time : 2.50");
    EXPECT_EQ(Line(statisticsPanel, 4), "FOV  : 20.00");
    EXPECT_EQ(Line(statisticsPanel, 5), "Frame: min 3.0 med 5.0 ms");
    EXPECT_EQ(Line(statisticsPanel, 6), "Frame: p95 9.5 max 12.2 ms");
    EXPECT_EQ(Line(statisticsPanel, 7), "");
    EXPECT_EQ(renderer.frameCount, 0u);
    EXPECT_EQ(mainLoop.statsTickCount, 0u);
    liveGame.sceneClock = clock;
    frameTimesShown = FrameTimeSummary();
}

// The page shows whole seconds of frames: within any ten refreshes (one second) the frames
// recorded before them are summarised once, and the record starts afresh.
TEST_F(StatisticsFixture, TheFrameTimesShownAreTheLastWholeSecond) {
    frameTimesPage.Reset();
    for (double ms : {4.0, 6.0, 8.0}) {
        RecordFrameTime(ms);
    }
    // Ten refreshes contain one summary wherever the refresh count stood at the start, so the test
    // need not know its phase.
    for (int i = 0; i < 10; ++i) {
        RefreshStatistics();
    }
    EXPECT_EQ(frameTimesShown.frames, 3u);
    EXPECT_DOUBLE_EQ(frameTimesShown.minMs, 4.0);
    EXPECT_DOUBLE_EQ(frameTimesShown.maxMs, 8.0);
    EXPECT_EQ(frameTimesPage.frames, 0u);
    EXPECT_EQ(Line(statisticsPanel, 6), "Frame: p95 8.0 max 8.0 ms");
    frameTimesShown = FrameTimeSummary();
    // RecordFrameTime also adds to the record behind STATS_DUMP, so these three frames are cleared
    // from it as well.
    frameTimesDump.Reset();
}

// The line is the statistics label to compare. When the title is null the text is not read.
struct PageCase {
    uint8_t page;
    bool withPlayer;
    const char* title;  // null: nothing is refreshed
    int line;
    const char* text;
};

// The page is cast to int because a uint8_t would be written to the stream as a character.
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << "page " << int(c.page) << (c.withPlayer ? " with a player" : "");
}

class StatisticsPages : public StatisticsFixture,
                        public ::testing::WithParamInterface<PageCase> {};

TEST_P(StatisticsPages, FillOnlyWhatTheyCanShow) {
    const PageCase& c = GetParam();
    if (c.withPlayer) {
        ASSERT_NE(AddPlayer({1, 2, 3}, {0.5f, -4.75f, 0}), nullptr);
    }
    viewState.position[0] = 5.9f;
    viewState.yaw = 180.0f;
    inputState.mouse2D[0] = 12.5f;
    mainLoop.dragMode = 0;
    debugSwitches.page = c.page;
    // The marker text and the nonzero counters make a skipped refresh visible: a page with nothing
    // to show must leave the header and both counts of 3 alone, so the counts go on growing until
    // a page uses them.
    headerPanel.SetLabel(0, "before");
    statisticsPanel.SetLabel(c.line, "before");
    renderer.frameCount = 3;
    mainLoop.statsTickCount = 3;
    RefreshStatistics();
    if (c.title == nullptr) {
        EXPECT_EQ(Line(headerPanel, 0), "before");
        EXPECT_EQ(renderer.frameCount, 3u);
        EXPECT_EQ(mainLoop.statsTickCount, 3u);
        return;
    }
    EXPECT_EQ(Line(headerPanel, 0), c.title);
    EXPECT_EQ(Line(statisticsPanel, c.line), c.text);
    EXPECT_EQ(renderer.frameCount, 0u);
    EXPECT_EQ(mainLoop.statsTickCount, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, StatisticsPages,
    ::testing::Values(PageCase{1, false, "Camera", 0, "CamX : 5.90"},
                      PageCase{1, false, "Camera", 3, "CamYw: 180.00"},
                      PageCase{2, false, "Mouse", 0, "2D.x: 12.50"},
                      PageCase{2, false, "Mouse", 5, "Down: 0"},
                      PageCase{2, false, "Mouse", 8, ""},
                      PageCase{3, true, "Player", 0, "Pos : 1.00, 2.00, 3.00"},
                      PageCase{3, true, "Player", 1, "Vel : 0.50, -4.75, 0.00"},
                      PageCase{3, false, nullptr, 0, nullptr},
                      PageCase{5, true, nullptr, 0, nullptr},
                      PageCase{200, true, nullptr, 0, nullptr}));

TEST_F(StatisticsFixture, TheLightingPageShowsTheLevelsLightmapStore) {
    Lightmapper& store = levelLocation.lightmaps;
    const uint32_t lights = store.lightCount;
    // Only the light count is forced, and it is put back at the end because the store belongs to
    // the global level. The sheets and bytes are compared with whatever the store holds; the
    // kilobytes are cut, not rounded, so 1536 bytes would read 1kb.
    store.lightCount = 3;
    debugSwitches.page = STATS_LIGHTING;
    RefreshStatistics();
    const uint32_t bytes = store.DataSize();
    char memory[64];
    std::snprintf(memory, sizeof memory, "Memory: %ukb (%u bytes)", bytes / 1024, bytes);
    EXPECT_EQ(Line(headerPanel, 0), "Lighting");
    EXPECT_EQ(Line(statisticsPanel, 0), "Lights: 3");
    EXPECT_EQ(Line(statisticsPanel, 1), "Sheets: " + std::to_string(store.sheetCount));
    EXPECT_EQ(Line(statisticsPanel, 2), memory);
    EXPECT_EQ(Line(statisticsPanel, 3), "");
    store.lightCount = lights;
}

}  // namespace
