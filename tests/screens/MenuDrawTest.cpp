// SPDX-License-Identifier: GPL-3.0-or-later
// The menus as the window shows them, over the shipped levels: a page longer than its rows
// marks the rows hidden below and above it, with the faces culled as the play frame leaves
// them; a short level page's panel reaches down round the level's picture; a row's label
// and value never run into each other.
#include "screens/ScreenFixture.h"

#include "platform/Input.h"
#include "render/View.h"
#include "screens/Menus.h"
#include "screens/Progress.h"
#include "base/TextPanel.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

class MenuFrames : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        savedProgress = progress;
        progress = Progress();
        ForgetLevels();
        menus = MenuState();
    }
    void TearDown() override {
        CloseMenus();
        menus = MenuState();
        progress = savedProgress;
        ForgetLevels();
        glDisable(GL_CULL_FACE);
        ScreenFixture::TearDown();
    }
    // The open page drawn as the frame draws it: after the world pass, which leaves back faces
    // culled.
    static void DrawPage() {
        glViewport(0, 0, 800, 600);
        ClearToBlack();
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        Begin2D();
        DrawMenus();
        glFinish();
    }
    // Whether the mark above (-1) or below (1) the rows shown is drawn.
    static bool MarkShown(int direction) {
        MenuList list;
        MenuItems(menus.page, &list);
        float x, y, w, h;
        MenuItemBox(menus.scroll, list.count, &x, &y, &w, &h);
        const float cy = direction < 0 ? y - 8.0f : y + h * static_cast<float>(MenuRowsShown(list.count)) + 8.0f;
        return Brightness(At(x + w / 2.0f, cy)) > 300;
    }
    Progress savedProgress;
};

TEST_F(MenuFrames, ALongPageMarksTheRowsHiddenBelowAndAbove) {
    OpenMenu(MENU_LEVELS);
    MenuList list;
    MenuItems(MENU_LEVELS, &list);
    ASSERT_GT(list.count, kMenuVisibleRows) << "the shipped levels, Level packs and Back";
    struct Case {
        const char* where;
        int highlight;
        bool above;
        bool below;
    };
    const Case cases[] = {
        {"at the top", 0, false, true},
        {"at the end", list.count - 1, true, false},
    };
    for (const Case& c : cases) {
        menus.highlight = c.highlight == 0 ? 1 : c.highlight - 1;
        ApplyMenuInput(c.highlight == 0 ? MENU_IN_UP : MENU_IN_DOWN);
        ASSERT_EQ(menus.highlight, c.highlight) << c.where;
        DrawPage();
        EXPECT_EQ(MarkShown(-1), c.above) << c.where;
        EXPECT_EQ(MarkShown(1), c.below) << c.where;
    }
}

// The time-attack list of one level, the ghost row and Back is shorter than the picture beside
// it: the dark panel is under the picture's whole height, not the rows' alone.
TEST_F(MenuFrames, AShortLevelPageKeepsThePictureOnItsPanel) {
    OpenMenu(MENU_TIME_ATTACK);
    glViewport(0, 0, 800, 600);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    Begin2D();
    DrawMenus();
    glFinish();
    MenuList list;
    MenuItems(MENU_TIME_ATTACK, &list);
    ASSERT_EQ(list.count, 3);
    float x, y, w, h;
    MenuItemBox(0, list.count, &x, &y, &w, &h);
    // Just under the picture (as wide as the space right of the rows, 148/256 as high).
    const float pictureWidth = 800.0f - 10.0f - 10.0f - (x + w + 20.0f);
    const float under = y + pictureWidth * 148.0f / 256.0f + 8.0f;
    EXPECT_LT(Brightness(At(x + w + 40.0f, under)), 200) << "the panel ends above the picture's foot";
    EXPECT_GT(Brightness(At(x + w + 40.0f, under + 40.0f)), 600) << "and goes no further";
}

// A message longer than the panel is wide (a refused pack's reason with its path) is shown in
// lines inside the panel, not cut off at the window's edges.
TEST_F(MenuFrames, ALongMessageStaysInsideThePanel) {
    OpenMenu(MENU_SETTINGS);
    std::snprintf(menus.message, sizeof menus.message, "%s",
                  "Refused: /home/someone/.local/share/halvek2/packs/incoming/broken.hpk is truncated: "
                  "levels\\01.hlc runs past its end");
    DrawPage();
    MenuList list;
    MenuItems(MENU_SETTINGS, &list);
    float x, y, w, h;
    MenuItemBox(0, list.count, &x, &y, &w, &h);
    const int outside = BrightPixels(0, 0, static_cast<int>(x) - 22, 600, 150) +
                        BrightPixels(static_cast<int>(x + w) + 22, 0, 800, 600, 150);
    EXPECT_EQ(outside, 0) << "the message runs past the panel";
    EXPECT_GT(BrightPixels(static_cast<int>(x), static_cast<int>(y + h * list.count), static_cast<int>(x + w), 600, 150), 50)
        << "the message is drawn";
}

}  // namespace

TEST(MenuMessages, CutIntoLinesAtTheirSpaces) {
    constexpr int kMax = 20;
    struct Case {
        const char* message;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"Cancelled", {"Cancelled"}},
        {"Up was bound to Run up: swapped", {"Up was bound to Run", "up: swapped"}},
        {"a/very/long/path/without/spaces.hpk", {"a/very/long/path/wit", "hout/spaces.hpk"}},
        {"one two three four five six seven eight nine ten eleven twelve thirteen",
         {"one two three four", "five six seven eight", "nine ten eleven..."}},
    };
    for (const Case& c : cases) {
        char lines[kMenuMessageLines][kMenuTextBytes * 2];
        const int count = MenuMessageLines(c.message, kMax, lines, kMenuMessageLines);
        ASSERT_EQ(count, static_cast<int>(c.lines.size())) << c.message;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(lines[i], c.lines[static_cast<size_t>(i)]) << c.message;
            EXPECT_LE(std::strlen(lines[i]), static_cast<size_t>(kMax)) << c.message;
        }
    }
}

TEST(MenuRows, LabelAndValueNeverRunIntoEachOther) {
    constexpr float kWidth = 500.0f;
    struct Case {
        const char* label;
        const char* value;
        bool shrinks;
    };
    const Case cases[] = {
        {"Sound volume", "< 100% >", false},
        {"Back", "", false},
        {"LEVEL 1 - THE OLD TOWER", "no time yet", false},
        {"LEVEL 8 - THE CRUMBLING CAUSEWAY", "12:34.56  12345  air 100", true},
        {"LEVEL 1 - THE OLD TOWER", "no time yet", true},  // in the larger rows of a short page
        {"A LEVEL NAME THAT TAKES UP EVERY ONE OF ITS SIXTY-ONE BYTES!!", "12:34.56  12345  air 100", true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        const float item = i == 4 ? 20.0f : 14.0f;
        float label = 0, value = 0;
        MenuRowTextSizes(c.label, c.value, kWidth, item, &label, &value);
        const float labelEnd = 8.0f + static_cast<float>(std::strlen(c.label)) * label * kGlyphAdvance;
        const float valueStart = kWidth - 8.0f - static_cast<float>(std::strlen(c.value)) * value * kGlyphAdvance;
        if (c.value[0] != '\0') {
            EXPECT_LT(labelEnd, valueStart) << c.label;
        }
        EXPECT_LE(label, item) << c.label;
        EXPECT_GT(value, item * 0.3f) << c.label;
        EXPECT_EQ(label < item || value < item * 0.8f, c.shrinks) << c.label;
    }
}
