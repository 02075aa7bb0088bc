// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's commands: the window settings (VID_FULL, VID_VSYNC, VID_SIZE, VID_QUALITY,
// saved to config.hbt in that order), the view's field of view, fog and frustum switch, the
// normals display, and QUIT, which posts the quit event.
#include "platform/Renderer.h"

#include "base/CommandRegistry.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"

#include <cstdio>

namespace {

uint8_t Flag(const char* text) {
    return CommandInteger(text) != 0 ? 1 : 0;
}

void UsageVidFull() {
    console.Printf("VID_FULL <1/0> (%i)", static_cast<int>(renderer.video.fullScreen));
}

void RunVidFull(const CommandArguments& args) {
    // 2 asks for the desktop's own mode; any other non-zero value for full screen.
    renderer.video.fullScreen = CommandInteger(args.value[0]) == 2 ? 2 : Flag(args.value[0]);
}

int ArchiveVidFull(char* text, int capacity) {
    return std::snprintf(text, capacity, "%i", static_cast<int>(renderer.video.fullScreen));
}

void UsageVidVsync() {
    console.Printf("VID_VSYNC <1/0> (%i)", static_cast<int>(renderer.video.vsync));
}

void RunVidVsync(const CommandArguments& args) {
    renderer.video.vsync = Flag(args.value[0]);
}

int ArchiveVidVsync(char* text, int capacity) {
    return std::snprintf(text, capacity, "%i", static_cast<int>(renderer.video.vsync));
}

void UsageVidMaxFps() {
    console.Printf("VID_MAXFPS <0-1000> (%i)", static_cast<int>(renderer.video.maxFrameRate));
}

// 0 draws at the display's refresh rate; frames never come faster than the cap.
void RunVidMaxFps(const CommandArguments& args) {
    const int rate = CommandInteger(args.value[0]);
    if (rate < 0 || rate > kMaxFrameRate) {
        UsageVidMaxFps();
        return;
    }
    renderer.video.maxFrameRate = rate;
}

int ArchiveVidMaxFps(char* text, int capacity) {
    if (renderer.video.maxFrameRate == 0) {
        return 0;
    }
    return std::snprintf(text, capacity, "%i", static_cast<int>(renderer.video.maxFrameRate));
}

void UsageVidSize() {
    console.Printf("VID_SIZE <WIDTH>,<HEIGHT> (%i, %i)", static_cast<int>(renderer.video.width),
                   static_cast<int>(renderer.video.height));
}

void RunVidSize(const CommandArguments& args) {
    // A size below the smallest window the game is drawn for (320 x 240), or beyond what any
    // display shows, would be saved to config.hbt and open every later start in a window no
    // one can play in, so it is refused like a missing height.
    const int width = args.count < 2 ? 0 : CommandInteger(args.value[0]);
    const int height = args.count < 2 ? 0 : CommandInteger(args.value[1]);
    if (width < kMinVideoWidth || height < kMinVideoHeight || width > kMaxVideoSide ||
        height > kMaxVideoSide) {
        UsageVidSize();
        return;
    }
    renderer.video.width = width;
    renderer.video.height = height;
    renderer.video.askedWidth = 0;
    renderer.video.askedHeight = 0;
}

// The size the player asked, though the desktop made the window smaller.
int ArchiveVidSize(char* text, int capacity) {
    const VideoSettings& v = renderer.video;
    const bool asked = v.askedWidth > 0 && v.askedHeight > 0;
    return std::snprintf(text, capacity, "%i,%i", static_cast<int>(asked ? v.askedWidth : v.width),
                         static_cast<int>(asked ? v.askedHeight : v.height));
}

void UsageVidQuality() {
    console.Printf("VID_QUALITY <0/1/2> (%i)", static_cast<int>(renderer.screenEffect));
}

void RunVidQuality(const CommandArguments& args) {
    const int quality = CommandInteger(args.value[0]);
    renderer.screenEffect = quality;
    renderer.lightScale = quality != 0 ? 0.4f : 0.6f;
}

int ArchiveVidQuality(char* text, int capacity) {
    return std::snprintf(text, capacity, "%i", static_cast<int>(renderer.screenEffect));
}

void UsageVidNormals() {
    console.Printf("VID_NORMALS <1/0> (%i)", static_cast<int>(renderer.video.showNormals));
}

void RunVidNormals(const CommandArguments& args) {
    renderer.video.showNormals = Flag(args.value[0]);
}

void RunQuit(const CommandArguments&) {
    PushQuitEvent();
}

constexpr CommandRow kRows[] = {
    {"VID_FULL", {" "}, RunVidFull, UsageVidFull, ArchiveVidFull, 0},
    {"VID_VSYNC", {" "}, RunVidVsync, UsageVidVsync, ArchiveVidVsync, 0},
    {"VID_SIZE", {" ,.x", ", .x"}, RunVidSize, UsageVidSize, ArchiveVidSize, 0},
    {"VID_QUALITY", {" "}, RunVidQuality, UsageVidQuality, ArchiveVidQuality, 0},
    {"VID_NORMALS", {" "}, RunVidNormals, UsageVidNormals, nullptr, 0},
    {"VID_MAXFPS", {" "}, RunVidMaxFps, UsageVidMaxFps, ArchiveVidMaxFps, 0},
    {"QUIT", {}, RunQuit, nullptr, nullptr, CMD_WHOLE_LINE},
};

}  // namespace

const CommandTable rendererCommands = TableOf(kRows);
