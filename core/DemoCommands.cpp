// SPDX-License-Identifier: GPL-3.0-or-later
// The demo commands' handlers: names checked, files in the demo folder, each refusal one
// console line. A recording or playback starts at the next game tick (game/DemoSession.h).
#include "core/DemoCommands.h"

#include "base/CommandRegistry.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"
#include "base/Timer.h"
#include "core/MainLoop.h"
#include "core/UserFiles.h"
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "resources/PackageSystem.h"
#include "screens/Assists.h"
#include "screens/LiveGame.h"
#include "platform/Folders.h"

#include <cstdio>

namespace {

constexpr uint32_t kFastFrameMs = 20;

// The demo's file in the demo folder; false (with a console line) for a name that is not a
// plain file name.
bool DemoPath(const char* name, char* path, size_t bytes) {
    if (!ValidDemoName(name)) {
        console.Printf("Demo names are plain file names: letters, digits, '_', '-' and '.'");
        return false;
    }
    if (userFiles.demoFolder[0] == '\0') {
        console.Printf("Demo %s: there is no folder for the player's files to keep demos in", name);
        return false;
    }
    const int n = std::snprintf(path, bytes, "%s%s.hdm", userFiles.demoFolder, name);
    if (n < 0 || static_cast<size_t>(n) >= bytes) {
        console.Printf("Demo %s: the path of its file is too long", name);
        return false;
    }
    return true;
}

void UsageDemoRecord() {
    console.Print("DEMO_RECORD <name>");
}

void RunDemoRecord(const CommandArguments& args) {
    char path[kDemoPathBytes];
    if (!DemoPath(args.value[0], path, sizeof path)) {
        return;
    }
    if (!MakeFolders(userFiles.demoFolder)) {
        console.Printf("Demo %s: cannot make the folder %s", args.value[0], userFiles.demoFolder);
        return;
    }
    if (QueueDemoRecording(demoSession, args.value[0], path)) {
        ApplyAssistsTo(liveGame);  // the recording is played by the air drain set now
        console.Printf("Demo %s: recording to %s", args.value[0], path);
    }
}

void UsageDemoPlay() {
    console.Print("DEMO_PLAY <name>");
}

void RunDemoPlay(const CommandArguments& args) {
    const char* name = args.value[0];
    char path[kDemoPathBytes];
    if (!DemoPath(name, path, sizeof path)) {
        return;
    }
    Demo demo;
    DemoError error;
    if (!LoadDemo(path, &demo, &error)) {
        if (error.line > 0) {
            console.Printf("Demo %s: line %d: %s", name, error.line, error.message);
        } else {
            console.Printf("Demo %s: %s %s", name, path, error.message);
        }
        return;
    }
    char why[160];
    if (!CheckDemoLevel(&packageSystem, demo, why, sizeof why)) {
        console.Printf("Demo %s: %s", name, why);
        return;
    }
    QueueDemoPlayback(demoSession, demo, name);
    console.Printf("Demo %s: playing level %u, %u ticks", name, demo.level, demo.end);
}

void RunDemoStop(const CommandArguments&) {
    if (demoSession.mode == DEMO_IDLE && demoSession.pending == DEMO_IDLE) {
        console.Print("No demo is recording or playing");
        return;
    }
    StopDemo(demoSession, liveGame);
}

void UsageDemoFast() {
    console.Printf("DEMO_FAST <1/0> (%i)", static_cast<int>(demoSession.fast));
}

void RunDemoFast(const CommandArguments& args) {
    demoSession.fast = CommandInteger(args.value[0]) != 0 ? 1 : 0;
}

constexpr CommandRow kRows[] = {
    {"DEMO_RECORD", {" "}, RunDemoRecord, UsageDemoRecord, nullptr, 0},
    {"DEMO_PLAY", {" "}, RunDemoPlay, UsageDemoPlay, nullptr, 0},
    {"DEMO_STOP", {}, RunDemoStop, nullptr, nullptr, 0},
    {"DEMO_FAST", {" "}, RunDemoFast, UsageDemoFast, nullptr, 0},
};

}  // namespace

const CommandTable demoCommands = TableOf(kRows);

void RunFastDemoTicks(void (*gameTick)()) {
    if (demoSession.fast == 0 || demoSession.mode != DEMO_PLAYING) {
        return;
    }
    const uint32_t start = timer.Now();
    while (demoSession.mode == DEMO_PLAYING && mainLoop.quitRequested == 0 && timer.Now() - start < kFastFrameMs) {
        gameTick();
    }
    // The time spent is not owed to the clock as a burst of ticks afterwards.
    timer.TicksDue(kGameTickSlot);
}
