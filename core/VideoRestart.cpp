// SPDX-License-Identifier: GPL-3.0-or-later
// The VID_RESTART sequence: release what belongs to the old context, recreate the window with
// fallbacks, rebuild what belongs to the new context.
#include "core/VideoRestart.h"

#include "base/CommandRegistry.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"
#include "core/CommandTargets.h"
#include "core/MainLoop.h"
#include "platform/Renderer.h"
#include "platform/ScreenCapture.h"
#include "platform/System.h"
#include "render/TextureCache.h"
#include "screens/LevelPictures.h"
#include "screens/Menus.h"

#include <cstdio>

VideoMode lastWorkingVideoMode;

static const char* const kWindowTitle = "Halvek2";

void RememberVideoMode() {
    lastWorkingVideoMode.width = renderer.video.width;
    lastWorkingVideoMode.height = renderer.video.height;
    lastWorkingVideoMode.fullScreen = renderer.video.fullScreen;
}

// Creates the window in the requested mode, then in the last working one, then in the safe
// one; 1 as soon as one of them succeeds.
static int CreateWindowWithFallbacks() {
    const VideoMode requested = {renderer.video.width, renderer.video.height,
                                 renderer.video.fullScreen};
    const VideoMode attempts[] = {requested, lastWorkingVideoMode, kSafeVideoMode};
    for (const VideoMode& mode : attempts) {
        if (renderer.Create(kWindowTitle, mode.width, mode.height, mode.fullScreen) != 0) {
            return 1;
        }
    }
    return 0;
}

int RestartVideo() {
    // Objects of the old context.
    screenCapture.Destroy();
    textureCache.Purge();
    ForgetLevelPictures();

    if (CreateWindowWithFallbacks() == 0) {
        // The game ends: SDL lets the display go before the box is shown, and with no event
        // queue left the loop ends on the flag.
        char text[sizeof(renderer.failure) + 64];
        std::snprintf(text, sizeof text, "The game's window could not be made again. %s",
                      renderer.failure);
        renderer.Shutdown();
        ShowMessageBox(text, "Halvek2", MB_KIND_ERROR);
        mainLoop.quitRequested = 1;
        return 0;
    }
    RememberVideoMode();
    SetFramePace();

    // Objects of the new context.
    screenCapture.Create();
    CacheLevelTextureSet();
    ReloadLightmaps();
    MenusWindowRemade();
    return 1;
}

// ---- Commands -------------------------------------------------------------------------------

namespace {

struct DisplaySize {
    int32_t width;
    int32_t height;
};

// VID_SETTING 1 to 6.
constexpr DisplaySize kDisplaySettings[] = {
    {640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}, {1600, 1200},
};
constexpr int kDisplaySettingCount =
    static_cast<int>(sizeof(kDisplaySettings) / sizeof(kDisplaySettings[0]));

void UsageVidSetting() {
    console.Print("VID_SETTING <1-6>");
}

void RunVidSetting(const CommandArguments& args) {
    const int index = CommandInteger(args.value[0]);
    if (index < 1 || index > kDisplaySettingCount) {
        UsageVidSetting();
        return;
    }
    renderer.video.width = kDisplaySettings[index - 1].width;
    renderer.video.height = kDisplaySettings[index - 1].height;
    renderer.video.fullScreen = 1;
    RunCommand("VID_RESTART");
}

void RunVidRestart(const CommandArguments&) {
    RestartVideo();
}

constexpr CommandRow kRows[] = {
    {"VID_SETTING", {" "}, RunVidSetting, UsageVidSetting, nullptr, 0},
    {"VID_RESTART", {}, RunVidRestart, nullptr, nullptr, 0},
};

}  // namespace

const CommandTable videoRestartCommands = TableOf(kRows);
