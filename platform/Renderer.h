// SPDX-License-Identifier: GPL-3.0-or-later
// The Renderer owns the program's only window, its OpenGL context and what the event handler
// collects from keyboard, mouse and joystick (InputState), plus the view state of the 3D and 2D
// layers and the per-frame fields. It lives in platform/ because it is the face of SDL; the
// view set-up and drawing passes that operate on it are defined in render/.
//
// Key flags are indexed by Windows virtual-key codes, the codes the whole engine speaks; SDL's
// key events are translated to them by one table (platform/KeyCodes.h).
#pragma once

#include "platform/PictureLayout.h"

#include <cstdint>
#include <vector>

union SDL_Event;
struct ActorDraw;
struct ModelVertex;
struct LightmapCorner;
struct Lightmapper;
struct Location;
struct SDL_Window;
typedef void* SDL_GLContext;

// The largest window side VID_SIZE takes: beyond any display, and beyond what GL contexts make.
constexpr int32_t kMaxVideoSide = 16384;

// Window and frame settings, changed by the VID_ commands and saved to config.hbt.
struct VideoSettings {
    int32_t width = 800;             // client width in pixels (start-up sets 640)
    int32_t height = 600;            // client height in pixels (start-up sets 480)
    int32_t colourBits = 32;         // colour depth asked of the display mode and context
    // Full screen as the player chose it (VID_FULL, saved): 0 a window; 1 full screen in the
    // display mode of this size, or on the desktop's own mode when the display has none;
    // 2 always on the desktop's mode. Cleared when no full-screen window could be made.
    uint8_t fullScreen = 0;
    uint8_t vsync = 0;               // swap interval 1 when set, 0 when clear
    uint8_t windowActive = 1;        // focused and shown normally; the loop sleeps while 0
    uint8_t minimised = 0;           // the window is minimised (the music pauses meanwhile)
    uint8_t showNormals = 0;         // draw vertex normals (VID_NORMALS)
    float clearColour[3] = {0.2f, 0.2f, 0.2f};
};

struct InputState {
    float mouse3D[3] = {0, 0, 0};    // world point under the cursor (depth read-back)
    float mouse2D[3] = {0, 0, 0};    // cursor on the 800 x 600 virtual screen; [2] stays 0
    uint8_t buttonMode = 0;          // 0 none, 1 left, 2 right, 4 middle
    uint8_t buttonsDown = 0;         // buttons held now: 1 left, 2 right, 4 middle (bits)
    uint8_t keys[256] = {};          // one flag per virtual-key code
    uint8_t nonUkLayout = 1;         // 0 with a United Kingdom keyboard layout
    uint8_t joystickPresent = 0;     // a pad is open as joystick 0 (platform/Pads.h)
    uint8_t joystickSteering = 0;    // owned by the play tick
    uint8_t stickRead = 0;           // this tick's read of the pad succeeded
    uint32_t stickX = 32767;         // its stick, 0...65535 (32767 centred) on each axis
    uint32_t stickY = 32767;
    uint8_t joystickButtons[16] = {};  // main loop's record of buttons 1 to 16 being down
};

// Fog, frustum, saved matrices and the eye of the 3D view.
struct ViewState {
    uint8_t fogEnabled = 0;          // nothing sets it: fog is never drawn
    float fogStart = 1.0f;           // LOCATION_FOG_START
    float fogEnd = 100.0f;           // LOCATION_FOG_END
    float fogColour[4] = {0, 0, 0, 1.0f};
    uint8_t updateFrustum = 1;       // DEBUG_FRUSTUM; 0 freezes culling
    float frustum[6][4] = {};        // right, left, bottom, top, far, near; inside where > 0
    int32_t savedViewport[4] = {};   // GL_VIEWPORT at the last SetupView3D
    double savedModelview[16] = {};  // GL_MODELVIEW_MATRIX after the camera transform
    double savedProjection[16] = {}; // GL_PROJECTION_MATRIX
    float position[3] = {0, 0, 0};   // eye position x, y, z
    float pitch = 0.0f;              // degrees, positive looks down
    float yaw = 0.0f;                // degrees, 0 faces +z, 90 faces +x
    float roll = 0.0f;
    float fieldOfView = 60.0f;       // vertical, degrees (VID_FOV, mouse wheel)
};

// Joystick 0 as the game reads it: axes 0...65535 with the centre at 32767, buttons as bits.
struct JoystickReading {
    uint32_t x = 32767;
    uint32_t y = 32767;
    uint32_t buttons = 0;            // bit 0 = button 1 ... bit 11 = button 12; 12-15 D-pad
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
    InputState input;
    ViewState view;
    uint32_t polygonCount = 0;       // triangles submitted this frame; reset by Clear
    int32_t screenEffect = 0;        // VID_QUALITY; 2 turns on the screen-capture pass
    float fadeAlpha = 0.0f;
    float fadeColour[3] = {1.0f, 1.0f, 1.0f};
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

    // View set-up and culling (render/View.cpp).
    void SetupView3D();
    void SetupFixedView3D();
    void Begin2D();
    void ExtractFrustum();
    int SphereInFrustum(float x, float y, float z, float radius);

    // Drawing (render/Draw.cpp, render/Passes.cpp). Angles in degrees, applied yaw (y), then
    // pitch (x), then roll (z), then the scale.
    void DrawMesh(const ModelVertex* vertices, uint32_t triangleCount, float x, float y, float z,
                  float rotX, float rotY, float rotZ, float scaleX, float scaleY, float scaleZ);
    // Base texture (bound by the caller on unit 0) times the lightmap sheet of each triangle.
    void DrawLightmappedMesh(const ModelVertex* vertices, uint32_t triangleCount,
                             const LightmapCorner* lightmapCoords, const uint32_t* lightmapTextures,
                             float x, float y, float z, float rotX, float rotY, float rotZ,
                             float scaleX, float scaleY, float scaleZ);
    // GL lights from a location's light list, near the focus when one is given.
    void SetupLocationLights(const Lightmapper* lightmapper, const float* focus);
    // The fixed rig of six directional lights.
    void SetupStudioLights(float intensity);
    // The two passes of every 3D screen, right after SetupView3D: the actors (plain records,
    // render/Passes.h), then the location's objects.
    void DrawActorPass(const ActorDraw* actors, int count, const Location* location);
    void DrawLocationPass(const Location* location);
};

extern Renderer renderer;

// The event handler: applies one SDL event to the renderer and its input state.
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
// QUIT and the VID_, fog and frustum commands (platform/RendererCommands.cpp).
extern const CommandTable rendererCommands;
