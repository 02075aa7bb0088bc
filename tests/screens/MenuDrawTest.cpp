// SPDX-License-Identifier: GPL-3.0-or-later
// The menus as the window shows them, over the shipped levels: a page longer than its rows
// marks the rows hidden below and above it, with the faces culled as the play frame leaves
// them.
#include "screens/ScreenFixture.h"

#include "platform/Input.h"
#include "render/View.h"
#include "screens/Menus.h"
#include "screens/Progress.h"

#include <GL/gl.h>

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

}  // namespace
