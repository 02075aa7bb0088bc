// SPDX-License-Identifier: GPL-3.0-or-later
// The Renderer owns the program's only window and its OpenGL context: the video settings, the
// picture's layout in the window, the GL entry points that may be missing and the per-frame
// counters. It lives in platform/ because it is the face of SDL. What the event handler
// collects is the input state (platform/Input.h); the view and the drawing functions are the
// render layer's (render/View.h, render/Draw.h, render/Passes.h).
#pragma once

#include "platform/Input.h"
#include "platform/PictureLayout.h"

#include <cstdint>
#include <vector>

union SDL_Event;
struct SDL_Window;
typedef void* SDL_GLContext;

// The largest window side VID_SIZE takes: beyond any display, and beyond what GL contexts make.
constexpr int32_t kMaxVideoSide = 16384;
constexpr int32_t kMaxFrameRate = 1000;  // VID_MAXFPS's largest cap
// The smallest window VID_SIZE takes: the HUD and the console are laid out for no less.
constexpr int32_t kMinVideoWidth = 320;
constexpr int32_t kMinVideoHeight = 240;

// Window and frame settings, changed by the VID_ commands and saved to config.hbt.
struct VideoSettings {
    int32_t width = 800;             // client width in pixels (start-up sets 640)
    int32_t height = 600;            // client height in pixels (start-up sets 480)
    int32_t colourBits = 32;         // colour depth asked of the display mode and context
    // The size VID_SIZE asked when the window had to be made smaller to fit the desktop: it is
    // what config.hbt keeps (a larger desktop later gets the window asked for). 0: none; a
    // window the player resizes forgets it.
    int32_t askedWidth = 0;
    int32_t askedHeight = 0;
    // Full screen as the player chose it (VID_FULL, saved): 0 a window; 1 full screen in the
    // display mode of this size, or on the desktop's own mode when the display has none;
    // 2 always on the desktop's mode. Cleared when no full-screen window could be made.
    uint8_t fullScreen = 0;
    uint8_t vsync = 0;               // swap interval 1 when set, 0 when clear
    int32_t maxFrameRate = 0;        // frames a second at most (VID_MAXFPS); 0: the refresh rate
    int32_t refreshRate = 0;         // the window's display refreshes a second; 0 unknown
    uint8_t windowActive = 1;        // focused and shown normally; the loop sleeps while 0
    uint8_t minimised = 0;           // the window is minimised (the music pauses meanwhile)
    uint8_t showNormals = 0;         // draw vertex normals (VID_NORMALS)
    float clearColour[3] = {0.2f, 0.2f, 0.2f};
};

// What kind of full screen the window has (Renderer::fullScreenMade).
enum FullScreenKind {
    FULLSCREEN_NONE = 0,      // a window
    FULLSCREEN_MODE = 1,      // the display switched to a mode of the asked size
    FULLSCREEN_DESKTOP = 2,   // the desktop's own mode; the picture fits in it
};

typedef void (*RenderCallback)();

// GL entry points that may be missing; the drawing code falls back when they are null.
typedef void (*ActiveTextureProc)(unsigned int texture);
typedef void (*MultiTexCoord2fProc)(unsigned int target, float s, float t);

struct Renderer {
    char title[256] = "Default Title";
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    uint32_t windowId = 0;           // SDL id of the window; events for others are discarded
    VideoSettings video;
    uint8_t fullScreenMade = FULLSCREEN_NONE;  // the kind the current window has
    // The window, its drawable and the 4:3 picture inside; GL's viewport is the picture.
    PictureLayout layout;
    uint32_t frameCount = 0;         // incremented by every Clear; reset by the statistics
    float lightScale = 0.0f;         // factor on location light colours (VID_QUALITY)
    RenderCallback renderCallback = nullptr;
    uint32_t polygonCount = 0;       // triangles submitted this frame; reset by Clear
    int32_t screenEffect = 0;        // VID_QUALITY; 2 turns on the screen-capture pass
    // 1 while the main loop's screen-capture pass renders the scene into the capture texture;
    // the frames leave out what only the displayed frame shows (console, panels, menu).
    uint8_t capturingScreen = 0;

    ActiveTextureProc activeTexture = nullptr;       // glActiveTextureARB
    MultiTexCoord2fProc multiTexCoord2f = nullptr;   // glMultiTexCoord2fARB
    // glClientActiveTextureARB: lets lightmapped meshes send both texture units as arrays;
    // without it they are sent vertex by vertex.
    ActiveTextureProc clientActiveTexture = nullptr;

    // Why the last Create failed, in a player's words with SDL's own reason; empty after a
    // Create that worked.
    char failure[1024] = "";
    // The window's icon (task bars, window lists): RGBA pixels, rows top to bottom, of a
    // square iconSide pixels wide; set before Create, none while empty.
    std::vector<uint8_t> iconPixels;
    int32_t iconSide = 0;

    Renderer();

    // Makes the window and its context, 1 on success. Video starts on the driver that
    // SDL_VIDEODRIVER names or, when that one cannot start (a Wayland session without a
    // compositor), on the next of SDL's desktop drivers, with one console line naming the
    // fallback; SDL's stand-ins without a display (offscreen, dummy) are used only when named.
    // On failure `failure` says why; the caller tells the player.
    int Create(const char* newTitle, int32_t width, int32_t height, uint8_t fullScreen);
    void Destroy();
    // The end of the program's video: Destroy, then SDL itself stops (the desktop's display
    // mode comes back). Called by the shutdown; the renderer has no destructor, since a
    // teardown at exit would talk to a display that may be gone.
    void Shutdown();
    int InitGL();
    // A window of this size (window units, saved as VID_SIZE; a height of 0 becomes 1): the
    // drawable follows it at the window's pixel ratio and the picture is laid out again.
    void Resize(int32_t width, int32_t height);
    // Lays the picture out again for the window's current size and drawable, as the window
    // system reports them (full screen, where the settings keep the asked size).
    void LayOutFromWindow();
    // Sets GL's viewport to the picture.
    void UsePictureViewport();
    // Clears the picture to the clear colour (and depth), the bars around it to black.
    void Clear();
    void Present();
    // Shows the back buffer without running renderCallback (loading screens between steps).
    void SwapBuffers();

    // Joystick 0: true with a reading when a pad is open (platform/Pads.h).
    bool ReadJoystick(JoystickReading* out);
    // Restores the desktop display mode of a full-screen window (the flag is left as it is).
    void LeaveFullScreen();
};

extern Renderer renderer;

// The event handler: applies one SDL event to the renderer and the input state.
void WindowProc(const SDL_Event& event);

// What PumpMessage took.
enum PumpResult {
    PUMP_EMPTY = 0,   // the queue was empty
    PUMP_EVENT = 1,   // one event was taken and handled
    PUMP_QUIT = 2,    // the quit event (or a quit signal): the caller ends its loop
};

// Takes at most one pending event and says what it took (PumpResult).
int PumpMessage();

// Queues the quit event (the window's close button and the QUIT command); the loop ends when
// PumpMessage takes it. 1 when queued; 0 while SDL's event queue is not running.
int PushQuitEvent();

struct CommandTable;
// QUIT and the window's VID_ commands (platform/RendererCommands.cpp).
extern const CommandTable rendererCommands;
