// SPDX-License-Identifier: GPL-3.0-or-later
// The screen-flashes assist as the window shows it: a full white flash covers the picture, and
// with the assist off nothing of it is drawn (a lost life's fade, the finish's flash and the
// level start's all pass through the same fade).
#include "screens/ScreenFixture.h"

#include "render/View.h"
#include "screens/Assists.h"
#include "screens/FrameParts.h"
#include "tests/render/GlTestWindow.h"

#include <GL/gl.h>

namespace {

class AssistFrames : public ScreenFixture {
protected:
    void TearDown() override {
        assists = Assists();
        ScreenFixture::TearDown();
    }
    static Rgba FadedCentre() {
        glViewport(0, 0, 800, 600);
        ClearToBlack();
        Begin2D();
        DrawScreenFade(1.0f, 1.0f, 1.0f, 1.0f);
        glFinish();
        return At(400, 300);
    }
};

TEST_F(AssistFrames, FlashesOffDrawsNoFlash) {
    struct Case {
        uint8_t flashes;
        int brightness;  // at least (on) or at most (off)
    };
    for (const Case& c : {Case{1, 700}, Case{0, 10}}) {
        assists.flashes = c.flashes;
        const int shown = Brightness(FadedCentre());
        if (c.flashes != 0) {
            EXPECT_GE(shown, c.brightness);
        } else {
            EXPECT_LE(shown, c.brightness);
        }
    }
}

}  // namespace
