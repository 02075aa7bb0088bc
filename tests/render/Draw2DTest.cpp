// SPDX-License-Identifier: GPL-3.0-or-later
// The 2D helpers read back from the frame: the loading bar's fill, the console band sliding
// over five ticks with its newest line above the input line, the debug menu's highlighted row.
// The font is not loaded (no package system), so glyphs draw as solid cells.
#include "render/Draw2D.h"

#include "base/Console.h"
#include "core/DebugMenu.h"
#include "core/MainLoop.h"
#include "render/Panels.h"
#include "render/TextureCache.h"

#include "GlTestWindow.h"
#include "render/View.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// At 800 x 600 the virtual screen is the window: virtual (x, y) is GL pixel (x, 599 - y).
Rgba VirtualPixel(int x, int y) { return ReadPixel(x, 599 - y); }

void ClearToGrey() {
    renderer.video.clearColour[0] = 0.5f;
    renderer.video.clearColour[1] = 0.5f;
    renderer.video.clearColour[2] = 0.5f;
    renderer.Clear();
}

std::vector<Rgba> BarRow(float progress) {
    ClearToGrey();
    DrawLoadingScreen("gui_loading.tga", "LOADING", progress);
    std::vector<Rgba> row;
    for (int x = 0; x < 800; ++x) {
        row.push_back(VirtualPixel(x, 35));
    }
    return row;
}

struct BarCase {
    const char* label;
    float progress;
    int fillEnd;  // first virtual x past the fill: 750 + progress x 64 - 32
};

class LoadingBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(LoadingBar, FillEndsAtProgress) {
    REQUIRE_WINDOW(800, 600);
    if (loadingPanel.labelCount == 0) {
        BuildStartUpPanels();
    }
    textureCache.packages = nullptr;
    const std::vector<Rgba> empty = BarRow(0.0f);
    const std::vector<Rgba> row = BarRow(GetParam().progress);
    const int fillEnd = GetParam().fillEnd;
    // The background alone: black box from 712 to 788, the faint bar from 718 to 782.
    EXPECT_TRUE(Near(empty[715], Rgba{0, 0, 0, 0}, 1));
    EXPECT_GT(empty[720].r, 40);
    EXPECT_EQ(empty[720].g, 0);
    EXPECT_TRUE(Near(empty[795], Rgba{128, 128, 128, 0}, 1));
    // The fill makes its part redder than the background bar, up to its end.
    for (int x = 700; x < 800; ++x) {
        const bool filled = x >= 718 && x < fillEnd;
        if (filled) {
            EXPECT_GT(row[x].r, empty[x].r + 20) << "x " << x;
        } else {
            EXPECT_TRUE(Near(row[x], empty[x], 1)) << "x " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Progress, LoadingBar,
                         ::testing::Values(BarCase{"none", 0.0f, 718},
                                           BarCase{"quarter", 0.25f, 734},
                                           BarCase{"half", 0.5f, 750},
                                           BarCase{"full", 1.0f, 782},
                                           BarCase{"past_the_bar", 1.25f, 798}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(LoadingScreen, CaptionSitsInTheBox) {
    REQUIRE_WINDOW(800, 600);
    if (loadingPanel.labelCount == 0) {
        BuildStartUpPanels();
    }
    textureCache.packages = nullptr;
    ClearToGrey();
    DrawLoadingScreen("gui_loading.tga", "LOADING", 0.0f);
    // "LOADING" at size 10 is centred on x 750 between y 15 and 25: 722 to 778 wide.
    EXPECT_GT(VirtualPixel(724, 20).r, 150);
    EXPECT_GT(VirtualPixel(776, 20).g, 150);
    EXPECT_TRUE(Near(VirtualPixel(716, 20), Rgba{0, 0, 0, 0}, 1));
    EXPECT_TRUE(Near(VirtualPixel(750, 12), Rgba{0, 0, 0, 0}, 1));
}

// Draws the console as the screens do and returns the band's lowest row darkened by it
// (-1 when the band is not drawn).
int BandBottom() {
    ClearToGrey();
    Begin2D();
    if (ConsoleShown(&console)) {
        DrawConsole(&console, 0, console.slideOffset, 0, 0, 0, 0);
    }
    int bottom = -1;
    for (int y = 0; y < 300; ++y) {
        if (VirtualPixel(600, y).r < 100) {
            bottom = y;
        }
    }
    return bottom;
}

TEST(ConsoleBand, OpensAndClosesOverFiveTicks) {
    REQUIRE_WINDOW(800, 600);
    textureCache.packages = nullptr;
    console.Clear();
    console.open = 0;
    console.slideOffset = kConsoleHidden;
    EXPECT_EQ(BandBottom(), -1) << "closed and hidden: not drawn";

    console.open = 1;
    for (int tick = 1; tick <= 6; ++tick) {
        GameTick();
        const int offset = tick <= 5 ? -240 + 48 * tick : 0;
        EXPECT_FLOAT_EQ(console.slideOffset, static_cast<float>(offset)) << "tick " << tick;
        // The band reaches 242 units below its offset (the last row it covers is 241).
        EXPECT_EQ(BandBottom(), offset + 241) << "tick " << tick;
    }
    console.open = 0;
    for (int tick = 1; tick <= 5; ++tick) {
        GameTick();
        EXPECT_FLOAT_EQ(console.slideOffset, static_cast<float>(-48 * tick));
        const int expected = tick < 5 ? -48 * tick + 241 : -1;
        EXPECT_EQ(BandBottom(), expected) << "closing tick " << tick;
    }
}

TEST(ConsoleBand, NewestLineSitsAboveTheInputLine) {
    REQUIRE_WINDOW(800, 600);
    textureCache.packages = nullptr;
    console.Clear();
    console.open = 1;
    console.slideOffset = 0.0f;
    console.Print("MMMM");
    ClearToGrey();
    Begin2D();
    const uint32_t before = renderer.polygonCount;
    DrawConsole(&console, 0, 0, 0, 0, 0, 0);
    // Input line: only the cursor (1 character); log line 0: 4 characters.
    EXPECT_EQ(renderer.polygonCount - before, 2u * 5u);
    const Rgba band = VirtualPixel(600, 100);
    // The newest line's cells cover y 216 to 228, the cursor's y 228 to 240.
    EXPECT_GT(VirtualPixel(20, 222).r, band.r + 60);
    EXPECT_GT(VirtualPixel(4, 234).r, band.r + 60);
    EXPECT_TRUE(Near(VirtualPixel(20, 234), band, 1)) << "input line holds only the cursor";
    EXPECT_TRUE(Near(VirtualPixel(20, 210), band, 1)) << "no older lines";
    console.open = 0;
    console.slideOffset = kConsoleHidden;
}

// The first and last virtual x of a row whose pixels stand out from the band; -1 for none.
std::pair<int, int> LitSpan(int y, const Rgba& band) {
    int first = -1;
    int last = -1;
    for (int x = 0; x < 800; ++x) {
        if (VirtualPixel(x, y).r > band.r + 60) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return {first, last};
}

// A full log line (83 characters) and an input line longer than one both end inside the band,
// clear of the screen's edges; the long input line shows its end with the cursor.
TEST(ConsoleBand, FullLinesEndInsideTheBand) {
    REQUIRE_WINDOW(800, 600);
    textureCache.packages = nullptr;
    console.Clear();
    console.open = 1;
    console.slideOffset = 0.0f;
    console.Print(std::string(kConsoleWrap, 'M').c_str());
    const std::string typed(200, 'M');
    std::snprintf(console.inputLine, sizeof console.inputLine, "%s", typed.c_str());
    ClearToGrey();
    Begin2D();
    DrawConsole(&console, 0, 0, 0, 0, 0, 0);
    const Rgba band = VirtualPixel(600, 100);
    // 83 characters fill one log line and leave an empty newest one under it.
    for (const int y : {210, 234}) {  // the full log line, the input line
        const std::pair<int, int> span = LitSpan(y, band);
        EXPECT_GE(span.first, 2) << "row " << y;
        EXPECT_GT(span.second, 700) << "row " << y;
        EXPECT_LE(span.second, 792) << "row " << y;
    }
    console.inputLine[0] = '\0';
    console.open = 0;
    console.slideOffset = kConsoleHidden;
}

TEST(DebugMenuDrawing, HighlightBarCoversItsRow) {
    REQUIRE_WINDOW(800, 600);
    textureCache.packages = nullptr;
    DebugMenu menu;
    menu.position[0] = 100;
    menu.position[1] = 100;
    menu.width = 160;
    menu.height = 90;
    menu.highlight = 3;
    ClearToGrey();
    Begin2D();
    DrawDebugMenu(&menu);
    // Rows are 15 units from the menu's origin: row 3 spans y 130 to 145.
    const Rgba inside = VirtualPixel(180, 137);
    const Rgba above = VirtualPixel(180, 127);
    const Rgba below = VirtualPixel(180, 148);
    EXPECT_GT(inside.r, inside.g + 50);
    EXPECT_LT(above.r, above.g + 5);
    EXPECT_LT(below.r, below.g + 5);
    // Body darker than the grey around it; title bar above the origin.
    EXPECT_LT(VirtualPixel(180, 110).r, 100);
    EXPECT_GT(VirtualPixel(180, 90).r, VirtualPixel(180, 110).r + 10);
    EXPECT_TRUE(Near(VirtualPixel(300, 110), Rgba{128, 128, 128, 0}, 1));
}

}  // namespace

#include <chrono>
#include <thread>

namespace {

// A loading screen is worth its swap again only once the gap has passed since the last one
// shown; whatever the machine's speed, a second answer within the gap is no, and the next yes
// never comes before the gap.
TEST(LoadingScreen, IsShownAgainOnlyAfterTheGap) {
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    // Wait for a yes: the last screen shown may be another test's.
    Clock::time_point shown = Clock::now();
    while (!LoadingScreenDue()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        shown = Clock::now();
    }
    const bool again = LoadingScreenDue();
    if (ms(shown, Clock::now()) < kLoadingScreenGapMs) {
        EXPECT_FALSE(again);
    }
    while (!LoadingScreenDue()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(ms(shown, Clock::now()), kLoadingScreenGapMs);
}

}  // namespace
