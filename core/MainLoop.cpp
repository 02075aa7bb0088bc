// SPDX-License-Identifier: GPL-3.0-or-later
// The main loop: one pass (an event, or the frame work with its game ticks and one frame),
// one game tick, the idle wait between passes, Alt+Enter and the joystick's key flags.
#include "core/MainLoop.h"

#include "audio/MusicStream.h"
#include "core/Commands.h"
#include "core/DemoCommands.h"
#include "core/FrameTrace.h"
#include "game/DemoSession.h"
#include "base/Console.h"
#include "core/LineEditor.h"
#include "core/FrameTimes.h"
#include "core/Statistics.h"
#include "base/StopRequest.h"
#include "base/Timer.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "platform/System.h"
#include "platform/ScreenCapture.h"
#include "screens/GameScenes.h"
#include "screens/GameScreens.h"
#include "core/DebugMenu.h"
#include "editor/EditorScreen.h"
#include "editor/EditorSession.h"
#include "render/View.h"

MainLoopState mainLoop;

namespace {

constexpr uint8_t kUkConsoleKey = 0xDF;
constexpr uint8_t kOtherConsoleKey = 0xC0;
constexpr uint8_t kScreenshotKey = 0x7B;  // F12

// Joystick buttons that act as keys. Held buttons keep their key down while held and release
// it with the button; a press-only button sets its key once per press and leaves it for its
// consumer to clear.
struct JoystickKey {
    uint32_t bit;
    int button;      // 1 to 16 (13 to 16 the D-pad)
    uint8_t key;
    bool pressOnly;
};
constexpr int kJoystickKeys = 8;
const JoystickKey joystickKeys[kJoystickKeys] = {
    {0x001, 1, 0x20, false},   // Space: jump
    {0x040, 7, 0x5A, false},   // Z
    {0x080, 8, 0x58, false},   // X
    {0x800, 12, 0x50, true},   // P: pause
    {0x1000, 13, 0x26, false}, // the D-pad as the arrows: up
    {0x2000, 14, 0x28, false}, // down
    {0x4000, 15, 0x25, false}, // left
    {0x8000, 16, 0x27, false}, // right
};

void ToggleConsole() {
    uint8_t* keys = inputState.keys;
    const uint8_t toggleKey = inputState.nonUkLayout ? kOtherConsoleKey : kUkConsoleKey;
    if (keys[toggleKey] == 0) {
        return;
    }
    keys[kUkConsoleKey] = 0;
    keys[kOtherConsoleKey] = 0;
    console.open = console.open ? 0 : 1;
}

// F12 saves the next frame as a screenshot, once per press.
void TakeScreenshotKey() {
    uint8_t& key = inputState.keys[kScreenshotKey];
    if (key != 0) {
        key = 0;
        RunCommand("SCREENSHOT");
    }
}

// The music holds still while the window is minimised.
void FollowMinimised() {
    if (renderer.video.minimised != musicStream.paused) {
        if (renderer.video.minimised) {
            musicStream.Pause();
        } else {
            musicStream.Resume();
        }
    }
}

}  // namespace

// Acts once per press: holding the keys does not toggle again on the next passes.
void HandleAltEnter(bool down) {
    const bool pressed = down && mainLoop.altEnterHeld == 0;
    mainLoop.altEnterHeld = down ? 1 : 0;
    if (!pressed) {
        return;
    }
    if (renderer.video.fullScreen) {
        renderer.LeaveFullScreen();
    }
    VideoSettings& video = renderer.video;
    uint8_t& fullScreen = video.fullScreen;
    if (fullScreen != 0 && mainLoop.windowedWidth > 0) {
        // Back to the window the player had, whatever size the full screen took.
        video.width = mainLoop.windowedWidth;
        video.height = mainLoop.windowedHeight;
    } else {
        if (fullScreen == 0) {
            mainLoop.windowedWidth = video.width;
            mainLoop.windowedHeight = video.height;
        }
        // A full screen takes the standard mode nearest the window.
        AltEnterSize(video.width, video.height, &video.width, &video.height);
    }
    if (fullScreen != 0) {
        mainLoop.altEnterFullScreen = fullScreen;
        fullScreen = 0;
    } else {
        fullScreen = mainLoop.altEnterFullScreen;
    }
    RunCommand("VID_RESTART");
}

namespace {

void SlideConsole() {
    if (!console.open && console.slideOffset > kConsoleHidden) {
        console.slideOffset -= kConsoleSlideStep;
    } else if (console.open && console.slideOffset < 0.0f) {
        console.slideOffset += kConsoleSlideStep;
    }
}

// The pad's buttons become key flags and its stick is kept for the play tick, which reads
// the stick only from the input state.
void ReadJoystickKeys() {
    JoystickReading reading;
    InputState& input = inputState;
    input.stickRead = renderer.ReadJoystick(&reading) ? 1 : 0;
    if (input.stickRead != 0) {
        input.stickX = reading.x;
        input.stickY = reading.y;
    }
    // A pad pulled out lets go of the buttons it was holding down.
    const uint32_t buttons = input.stickRead != 0 ? reading.buttons : 0;
    input.padPressed |= buttons & ~input.padButtons;
    input.padButtons = buttons;
    input.padTaken &= buttons;
    ApplyJoystickButtons(buttons);
}

// Left button released without the mouse having moved: a click, which ends the drag.
void DetectClick() {
    if (mainLoop.dragMode == 1 && mainLoop.dragMoved == 0 && inputState.buttonsDown == 0) {
        mainLoop.dragMode = 0;
        mainLoop.dragMoved = 0;
    }
}

// The mouse drags of the developer camera, by the button mode: the right button turns the
// camera (yaw kept within [0, 360), pitch not limited), the left button moves it forward and
// sideways, the middle button moves it down.
void DragCamera() {
    const float dx = inputState.mouse2D[0] - mainLoop.previousMouse[0];
    const float dy = inputState.mouse2D[1] - mainLoop.previousMouse[1];
    const uint8_t mode = inputState.buttonMode;
    if (mode == 2) {
        float yaw = camera.rotation.y - dx / 5.0f;
        while (yaw >= 360.0f) {
            yaw -= 360.0f;
        }
        while (yaw < 0.0f) {
            yaw += 360.0f;
        }
        camera.rotation.y = yaw;
        camera.rotation.x += dy / 5.0f;
    } else if (mode == 1) {
        camera.MoveForward(-(dy * 0.5f));
        camera.MoveSideways(-(dx * 0.5f));
    } else if (mode == 4) {
        camera.MoveDown(dy / 4.0f);
    } else {
        return;
    }
    mainLoop.dragMode = mode;
    if (dx != 0.0f || dy != 0.0f) {
        mainLoop.dragMoved = 1;
    }
}

}  // namespace

void AltEnterSize(int32_t width, int32_t height, int32_t* newWidth, int32_t* newHeight) {
    struct Snap {
        int32_t above;   // the rule applies to widths above this...
        int32_t upTo;    // ...up to and including this
        int32_t width;
        int32_t height;
    };
    static const Snap snaps[] = {
        {320, 640, 640, 480},     {640, 800, 800, 600},      {800, 1024, 1024, 768},
        {1024, 1152, 1152, 864},  {1152, INT32_MAX, 1280, 960},
    };
    *newWidth = width;
    *newHeight = height;
    if (width < 320) {
        *newWidth = 320;
        *newHeight = 240;
        return;
    }
    for (const Snap& snap : snaps) {
        if (width > snap.above && width <= snap.upTo) {
            *newWidth = snap.width;
            *newHeight = snap.height;
            return;
        }
    }
    // Exactly 320 keeps the current size.
}

void ApplyJoystickButtons(uint32_t buttons) {
    InputState& input = inputState;
    for (const JoystickKey& jk : joystickKeys) {
        const bool down = (buttons & jk.bit) != 0;
        uint8_t& was = input.joystickButtons[jk.button - 1];
        input.keyFromPad[jk.key] = down ? 1 : 0;
        if (down) {
            if (!jk.pressOnly || was == 0) {
                input.keys[jk.key] = 1;
            }
            was = 1;
        } else if (was != 0) {
            was = 0;
            if (!jk.pressOnly) {
                input.keys[jk.key] = 0;
            }
        }
    }
}

void GameTick() {
    ++mainLoop.statsTickCount;
    SlideConsole();
    musicStream.Update();
    ReadJoystickKeys();
    DetectClick();
    debugMenu.Tick();
    DragCamera();
    for (int i = 0; i < 3; ++i) {
        mainLoop.previousMouse[i] = inputState.mouse2D[i];
    }
    if (mainLoop.dragMode != 0 && inputState.buttonsDown == 0) {
        mainLoop.dragMode = 0;
        mainLoop.dragMoved = 0;
    }
    // The tick of the current game state: title, play or end sequence, with the demo being
    // recorded or played round it; the level editor's while a level is open in it.
    if (editorSession.open != 0) {
        EditorTick();
    } else {
        TickGameScreen();
    }
    FrameTraceTick();
}

// With the glow effect (screenEffect 2) the scene in play is rendered once more before each
// frame, into the capture texture, which the next frames draw over the scene. It runs only in
// passes that render a frame, so it doubles the frame count and no more.
void CaptureScreen() {
    if (renderer.screenEffect != kGlowEffect || editorSession.open != 0) {
        return;
    }
    renderer.capturingScreen = 1;
    screenCapture.BeginPass();
    renderer.Clear();
    GameSceneRender();
    screenCapture.CopyFramebuffer();
    screenCapture.EndPass();
    renderer.capturingScreen = 0;
}

void SetFramePace() {
    const int32_t asked = renderer.video.maxFrameRate;
    const int32_t refresh = renderer.video.refreshRate;
    const int32_t rate = asked > 0 ? asked : (refresh > 0 ? refresh : kFallbackFrameRate);
    const uint32_t period = static_cast<uint32_t>(1000 / (rate < 1000 ? rate : 1000));
    timer.SetInterval(kFrameSlot, period > 0 ? period : 1);
}

void RenderScreenOrEditor() {
    if (editorSession.open != 0) {
        EditorRender();
    } else {
        RenderGameScreen();
    }
}

int RunPass() {
    // Every pending event is handled before any frame work.
    const int pumped = PumpMessage();
    if (pumped == PUMP_QUIT) {
        mainLoop.quitRequested = 1;
    }
    // The pointer and the wheel move the view as soon as their event is taken.
    ApplyInputToView();
    if (pumped != PUMP_EMPTY) {
        return 0;
    }
    ToggleConsole();
    if (console.open) {
        RunLineEditor();
    } else {
        ClearTypedText(&inputState);  // typed in play: not the console's
    }
    TakeScreenshotKey();
    FollowMinimised();
    HandleAltEnter(AltEnterDown());
    if (timer.TicksDue(kStatsSlot) >= 1) {
        RefreshStatistics();
    }
    uint32_t ticks = timer.TicksDue(kGameTickSlot);
    if (ticks > kMaxTicksPerPass) {
        ticks = kMaxTicksPerPass;  // the rest is lost, not carried
    }
    mainLoop.ticksThisPass = ticks;
    for (uint32_t i = 0; i < ticks; ++i) {
        GameTick();
    }
    if (ticks > 0) {
        RunFastDemoTicks(GameTick);
    }
    if (!renderer.video.windowActive) {
        SleepMs(1);
    }
    // With a frame pace, a frame each time it comes due (between ticks too: the frames blend
    // the last two); without one, a frame after every pass that ticked.
    const bool paced = timer.period[kFrameSlot] != 0;
    const bool frameDue = paced ? timer.TicksDue(kFrameSlot) > 0 : ticks > 0;
    if (!frameDue) {
        return ticks == 0 ? 1 : 0;
    }
    // The program is ending (a quit signal came during a load, say): no frame is drawn, or
    // drawing it would load every texture the load left for later.
    if (stopRequest.Raised()) {
        return 0;
    }
    const double frameStart = FrameClockSeconds();
    CaptureScreen();
    renderer.Clear();
    renderer.Present();
    RecordFrameTime((FrameClockSeconds() - frameStart) * 1000.0);
    FrameTraceFrame();
    return 0;
}

void RunLoop() {
    mainLoop.quitRequested = 0;
    while (mainLoop.quitRequested == 0) {
        if (RunPass()) {
            // Nothing to do until an event arrives or the next tick or frame is due.
            uint32_t wait = timer.MsUntilDue(kGameTickSlot);
            if (timer.period[kFrameSlot] != 0) {
                const uint32_t frame = timer.MsUntilDue(kFrameSlot);
                wait = frame < wait ? frame : wait;
            }
            WaitForEvent(wait);
        }
    }
}
