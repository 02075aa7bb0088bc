// SPDX-License-Identifier: GPL-3.0-or-later
// The program's single thread of control: start-up, the fixed-step main loop and shutdown.
// One pass takes one pending window event, or else does the frame work: the console key,
// Alt+Enter, the 20 ms game ticks that are due (at most 100) and one rendered frame when at
// least one tick ran. A pass that found nothing to do waits for the next event or the next
// tick instead of spinning. RunPass and GameTick are separate so tests can drive them.
#pragma once

#include <cstdint>

constexpr int kGameTickSlot = 1;         // timer slot of the 20 ms game tick
constexpr int kStatsSlot = 2;            // timer slot of the 100 ms statistics refresh
constexpr int kFrameSlot = 3;            // timer slot of the frame pace (unset: a frame per tick pass)
constexpr int32_t kFallbackFrameRate = 60;  // a display that tells no refresh rate
constexpr uint32_t kGameTickMs = 20;
constexpr uint32_t kStatsMs = 100;
constexpr uint32_t kMaxTicksPerPass = 100;  // 2 s of game time; further due ticks are lost
constexpr int kStartWidth = 640;
constexpr int kStartHeight = 480;
constexpr float kStartFieldOfView = 20.0f;
constexpr float kConsoleSlideStep = 48.0f;
constexpr int32_t kGlowEffect = 2;       // screenEffect that turns on the screen-capture pass

struct MainLoopState {
    uint32_t quitRequested = 0;    // set when the quit event is taken; ends the loop
    uint8_t dragMode = 0;          // camera drag of the last tick: 0 none, 1 left, 2 right, 4 middle
    uint8_t dragMoved = 0;         // the current drag has moved the mouse
    float previousMouse[3] = {};   // mouse 2D position at the end of the last tick
    uint32_t statsTickCount = 0;   // game ticks since the last statistics refresh
    uint32_t ticksThisPass = 0;    // game ticks the current (or last) pass ran
    uint8_t altEnterHeld = 0;      // Alt+Enter was down at the last pass (acts once per press)
    uint8_t altEnterFullScreen = 1;  // the VID_FULL value Alt+Enter goes back to from a window
    int32_t windowedWidth = 0;     // the window's size when Alt+Enter left it (0: not known)
    int32_t windowedHeight = 0;
};

extern MainLoopState mainLoop;

// Start-up in its fixed order. 1 when the loop can run; 0 when the window could not be made
// (the failure has been shown and nothing is to be written at exit).
int StartUp();

// The frame pace from the window's display: a frame due every 1000 / rate ms, the rate being
// VID_MAXFPS when set, else the display's refresh rate (60 when it tells none). Between ticks
// the frames show the game blended between the last two ticks (screens/FrameBlend.h). With
// vertical sync the swap itself waits for the display.
void SetFramePace();

// One pass of the loop; returns 1 when it took no event, ran no tick and drew no frame (an
// idle pass).
int RunPass();
// One game tick.
void GameTick();
// Every frame: the current game state's screen, or the level editor's while a level is open.
void RenderScreenOrEditor();
// The screen-capture pass of the glow effect: the scene in play rendered into the capture
// texture (nothing unless screenEffect is 2).
void CaptureScreen();
// Clears quitRequested and runs passes until the quit event arrives; idle passes wait for the
// next event or until the next tick is due.
void RunLoop();
// After the loop: releases the game, rewrites "config.hbt", then ends the music, the sound
// system, the GL objects, the window and SDL, in that order.
void ShutDown();

// Alt+Enter with the keys' state of this pass: on a press (not while held) it leaves full
// screen, snaps the size and toggles full screen for the window to be rebuilt. From a window
// it goes to the kind of full screen left last (VID_FULL 1 or 2; 1 at first).
void HandleAltEnter(bool down);

// The window size Alt+Enter snaps the current width to (both values set).
void AltEnterSize(int32_t width, int32_t height, int32_t* newWidth, int32_t* newHeight);

// Joystick buttons (bit 0 = button 1) onto the key flags, once per tick.
void ApplyJoystickButtons(uint32_t buttons);
