// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer's window side on SDL2: creating and destroying the window and its OpenGL
// context, the initial GL state, clearing and presenting frames, and the event handler that
// turns SDL events into InputState (keys as virtual-key codes, mouse 2D and 3D, button modes,
// wheel), window size and activity. PumpMessage takes one event per call.
//
// Sections: construction; Create / Destroy and their helpers; GL state and frames; joystick;
// the event handler; PumpMessage.
#include "platform/Renderer.h"

#include "base/Console.h"
#include "base/VectorMath.h"
#include "platform/KeyCodes.h"
#include "platform/MouseInput.h"
#include "platform/Pads.h"
#include "platform/Screenshot.h"
#include "platform/System.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

Renderer renderer;

namespace {

// The renderer the event handler serves; set by Create before the window exists.
Renderer* activeRenderer = nullptr;

// The context's colour depth is the one asked at the first creation.
int32_t contextColourBits = 0;
bool layoutRead = false;
bool videoStarted = false;

constexpr uint8_t kAltKey = 0x12;

// The video drivers SDL has that show nothing on a screen: used only when SDL_VIDEODRIVER
// names them (tools and tests), never as a fallback, so a machine without a display says so.
bool IsDisplaylessDriver(const char* name) {
    return std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
           std::strcmp(name, "evdev") == 0;
}

// Appends printf-style text to a bounded buffer (cut at its end).
void Append(char* buffer, size_t bytes, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void Append(char* buffer, size_t bytes, const char* format, ...) {
    const size_t used = std::strlen(buffer);
    if (used + 1 >= bytes) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer + used, bytes - used, format, args);
    va_end(args);
}

// Records why Create failed: what failed, and SDL's reason when it has one.
void CreateFailure(Renderer* r, const char* what) {
    const char* reason = SDL_GetError();
    if (reason != nullptr && reason[0] != '\0') {
        std::snprintf(r->failure, sizeof(r->failure), "%s: %s", what, reason);
    } else {
        std::snprintf(r->failure, sizeof(r->failure), "%s", what);
    }
}

// The drivers to try, in order: those SDL_VIDEODRIVER names (a comma list), then SDL's own
// order of the drivers that show a display.
std::vector<std::string> VideoDriverOrder() {
    std::vector<std::string> order;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    for (const char* at = asked; at != nullptr && *at != '\0';) {
        const char* comma = std::strchr(at, ',');
        const std::string name = comma != nullptr ? std::string(at, comma) : std::string(at);
        if (!name.empty()) {
            order.push_back(name);
        }
        at = comma != nullptr ? comma + 1 : nullptr;
    }
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        bool listed = false;
        for (const std::string& known : order) {
            listed = listed || SDL_strcasecmp(known.c_str(), name) == 0;
        }
        if (!listed && !IsDisplaylessDriver(name)) {
            order.emplace_back(name);
        }
    }
    return order;
}

bool StartVideo(Renderer* r) {
    if (videoStarted) {
        return true;
    }
    // The window's close button is turned into the quit event by the event handler, not by SDL.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The quit signals are the program's own (platform/System.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL itself would stop at the first driver it is told of, or end up on one that shows
    // nothing; each driver is tried here in turn instead, and the reasons kept.
    char reasons[768] = "";
    std::string failed;   // the drivers that could not start, in order
    int failedCount = 0;
    for (const std::string& driver : VideoDriverOrder()) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {
            videoStarted = true;
            if (failedCount == 1) {
                console.Printf("The %s video driver could not start (%s); using %s instead",
                               failed.c_str(), reasons, SDL_GetCurrentVideoDriver());
            } else if (failedCount > 1) {
                console.Printf("The video drivers %s could not start (%s); using %s instead",
                               failed.c_str(), reasons, SDL_GetCurrentVideoDriver());
            }
            return true;
        }
        Append(reasons, sizeof(reasons), "%s%s", reasons[0] != '\0' ? "; " : "", SDL_GetError());
        failed += (failedCount++ > 0 ? ", " : "") + driver;
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    std::snprintf(r->failure, sizeof(r->failure),
                  "No display to open a window on (%s); DISPLAY or WAYLAND_DISPLAY must name a "
                  "running display.",
                  reasons[0] != '\0' ? reasons : "SDL has no video driver");
    return false;
}

// The window's icon, from the pixels start-up handed over.
void SetIcon(SDL_Window* window, const Renderer& r) {
    const size_t side = static_cast<size_t>(r.iconSide);
    if (side == 0 || r.iconPixels.size() != side * side * 4) {
        return;
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(r.iconPixels.data()), r.iconSide, r.iconSide, 32, r.iconSide * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) {
        console.Printf("The window's icon could not be set: %s", SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window, icon);   // SDL keeps its own copy
    SDL_FreeSurface(icon);
}

void SetContextAttributes(int32_t colourBits) {
    const int channel = colourBits <= 16 ? 5 : 8;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, colourBits <= 16 ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
}

// The display has a mode of exactly this size.
bool FindDisplayMode(int32_t width, int32_t height, SDL_DisplayMode* found) {
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == width && mode.h == height) {
            *found = mode;
            return true;
        }
    }
    return false;
}

// The full screen to try first for a VID_FULL choice: a display mode of the asked size when
// the display has one and the choice allows it, else the desktop's own mode.
FullScreenKind WantedFullScreen(uint8_t choice, int32_t width, int32_t height,
                                SDL_DisplayMode* mode) {
    if (choice == 0) {
        return FULLSCREEN_NONE;
    }
    if (choice == FULLSCREEN_MODE && FindDisplayMode(width, height, mode)) {
        return FULLSCREEN_MODE;
    }
    return FULLSCREEN_DESKTOP;
}

// Makes the window full screen of the wanted kind, falling back from a refused display mode
// to the desktop's mode; the kind made, FULLSCREEN_NONE when both are refused.
FullScreenKind EnterFullScreen(SDL_Window* window, FullScreenKind wanted,
                               const SDL_DisplayMode& mode) {
    if (wanted == FULLSCREEN_MODE && SDL_SetWindowDisplayMode(window, &mode) == 0 &&
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0) {
        return FULLSCREEN_MODE;
    }
    if (wanted != FULLSCREEN_NONE &&
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
        return FULLSCREEN_DESKTOP;
    }
    return FULLSCREEN_NONE;
}

// One console line saying what kind of full screen was made, and why.
void ReportFullScreen(const Renderer& r, FullScreenKind wanted, uint8_t choice) {
    const int32_t w = r.video.width;
    const int32_t h = r.video.height;
    const PictureLayout& l = r.layout;
    switch (r.fullScreenMade) {
    case FULLSCREEN_MODE:
        console.Printf("Full screen in the display mode %i x %i", w, h);
        break;
    case FULLSCREEN_DESKTOP:
        if (choice == FULLSCREEN_MODE && wanted == FULLSCREEN_DESKTOP) {
            console.Printf("Full screen on the desktop (%i x %i): the display has no %i x %i mode",
                           l.drawableWidth, l.drawableHeight, w, h);
        } else if (choice == FULLSCREEN_MODE) {
            console.Printf("Full screen on the desktop (%i x %i): the %i x %i mode was refused",
                           l.drawableWidth, l.drawableHeight, w, h);
        } else {
            console.Printf("Full screen on the desktop (%i x %i)", l.drawableWidth,
                           l.drawableHeight);
        }
        break;
    default:
        console.Printf("Full screen was refused: a %i x %i window instead", w, h);
        break;
    }
}

// A window's size kept within the desktop's usable area (the desktop less its panels), with a
// console line when it had to shrink, and its place centred in that area. A window larger than
// the desktop would only cost memory (its buffers) and could not be seen whole.
void FitWindowToDesktop(int32_t* width, int32_t* height, int* x, int* y) {
    SDL_Rect usable = {};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        SDL_DisplayMode desktop = {};
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
            return;
        }
        usable = SDL_Rect{0, 0, desktop.w, desktop.h};
    }
    if (*width > usable.w || *height > usable.h) {
        const int32_t w = *width < usable.w ? *width : usable.w;
        const int32_t h = *height < usable.h ? *height : usable.h;
        console.Printf("Window %i x %i is too large for the desktop (%i x %i): made %i x %i",
                       *width, *height, usable.w, usable.h, w, h);
        *width = w;
        *height = h;
    }
    *x = usable.x + usable.w / 2 - *width / 2;
    *y = usable.y + usable.h / 2 - *height / 2;
}

// A new window's two buffers start black, so that the bars beside the picture are black
// before the first full frame (the loading screen draws over whatever the buffer holds).
void ClearBothBuffers(SDL_Window* window) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The window an event belongs to; 0 for events of no window.
Uint32 EventWindowId(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTEDITING:
        return event.edit.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE:
        return event.drop.windowID;
    default:
        return event.type >= SDL_USEREVENT ? event.user.windowID : 0;
    }
}

}  // namespace

int PushQuitEvent() {
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    return SDL_PushEvent(&quit) > 0 ? 1 : 0;
}

// ---- construction --------------------------------------------------------------------------

Renderer::Renderer() {
    // The defaults are the member initialisers; the keyboard layout is read when SDL video
    // starts (first Create), since the keymap is not known before.
}

void Renderer::Shutdown() {
    if (window != nullptr) {
        Destroy();
    }
    if (videoStarted) {
        SDL_Quit();
        videoStarted = false;
    }
}

// ---- Create / Destroy ----------------------------------------------------------------------

int Renderer::Create(const char* newTitle, int32_t width, int32_t height, uint8_t fullScreen) {
    if (window != nullptr) {
        Destroy();
    }
    activeRenderer = this;
    if (newTitle != nullptr) {
        std::snprintf(title, sizeof(title), "%s", newTitle);
    }
    if (width != 0) {
        video.width = width;
    }
    if (height != 0) {
        video.height = height;
    }
    video.fullScreen = fullScreen;
    failure[0] = '\0';

    if (!StartVideo(this)) {
        return 0;
    }
    if (!layoutRead) {
        inputState.nonUkLayout = ReadNonUkLayout();
        layoutRead = true;
    }
    if (contextColourBits == 0) {
        contextColourBits = video.colourBits;
    }
    SetContextAttributes(contextColourBits);

    SDL_DisplayMode mode = {};
    const uint8_t choice = video.fullScreen;
    const FullScreenKind wanted = WantedFullScreen(choice, video.width, video.height, &mode);
    // The drawable may be larger than the window (HiDPI); GL works in the drawable's pixels.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = 0;
    int y = 0;
    int32_t windowWidth = video.width;
    int32_t windowHeight = video.height;
    if (wanted != FULLSCREEN_NONE) {
        flags |= wanted == FULLSCREEN_MODE ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
        // The desktop's full screen is the desktop's size, whatever VID_SIZE asks.
        SDL_DisplayMode desktop = {};
        if (wanted == FULLSCREEN_DESKTOP && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            windowWidth = desktop.w;
            windowHeight = desktop.h;
        }
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
        const int32_t askedWidth = video.width;
        const int32_t askedHeight = video.height;
        FitWindowToDesktop(&video.width, &video.height, &x, &y);
        if (video.width != askedWidth || video.height != askedHeight) {
            video.askedWidth = askedWidth;
            video.askedHeight = askedHeight;
        }
        windowWidth = video.width;
        windowHeight = video.height;
    }
    window = SDL_CreateWindow(title, x, y, windowWidth, windowHeight, flags);
    if (window == nullptr) {
        CreateFailure(this, "The window could not be made");
        Destroy();
        return 0;
    }
    windowId = SDL_GetWindowID(window);
    SetIcon(window, *this);
    fullScreenMade = EnterFullScreen(window, wanted, mode);
    if (wanted != FULLSCREEN_NONE && fullScreenMade == FULLSCREEN_NONE) {
        video.fullScreen = 0;  // refused: go on in a window
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowResizable(window, SDL_TRUE);
    }
    OpenPads(&inputState);

    context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        CreateFailure(this, "The window has no OpenGL context");
        Destroy();
        return 0;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        CreateFailure(this, "The window's OpenGL context could not be made current");
        Destroy();
        return 0;
    }
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    // Keys are read as flags; the console types from text input, which follows the layout.
    SDL_StartTextInput();

    ClearBothBuffers(window);
    SDL_DisplayMode shown;
    video.refreshRate = SDL_GetWindowDisplayMode(window, &shown) == 0 ? shown.refresh_rate : 0;
    if (!InitGL()) {
        CreateFailure(this, "The OpenGL state could not be set up");
        Destroy();
        return 0;
    }
    if (fullScreenMade != FULLSCREEN_NONE) {
        LayOutFromWindow();
    } else {
        Resize(video.width, video.height);
    }
    if (wanted != FULLSCREEN_NONE) {
        ReportFullScreen(*this, wanted, choice);
    }
    return 1;
}

void Renderer::Destroy() {
    if (window != nullptr && video.fullScreen) {
        LeaveFullScreen();
    }
    if (context != nullptr) {
        if (SDL_GL_MakeCurrent(window, nullptr) != 0) {
            // Nothing for the player to do: the context goes with the window all the same.
            console.Printf("The OpenGL context could not be released: %s", SDL_GetError());
        }
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    ClosePads();
    inputState.joystickPresent = 0;
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    fullScreenMade = FULLSCREEN_NONE;
    windowId = 0;
    activeTexture = nullptr;
    multiTexCoord2f = nullptr;
    clientActiveTexture = nullptr;
}

void Renderer::LeaveFullScreen() {
    if (window != nullptr) {
        SDL_SetWindowFullscreen(window, 0);
    }
}

// ---- GL state and frames -------------------------------------------------------------------

int Renderer::InitGL() {
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(video.clearColour[0], video.clearColour[1], video.clearColour[2], 1.0f);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_CULL_FACE);
    // A driver without swap control keeps its own interval.
    SDL_GL_SetSwapInterval(video.vsync ? 1 : 0);
    activeTexture = nullptr;
    multiTexCoord2f = nullptr;
    clientActiveTexture = nullptr;
    // Some loaders hand out a stub for any name, so the extension itself is asked first.
    if (SDL_GL_ExtensionSupported("GL_ARB_multitexture")) {
        activeTexture =
            reinterpret_cast<ActiveTextureProc>(SDL_GL_GetProcAddress("glActiveTextureARB"));
        multiTexCoord2f =
            reinterpret_cast<MultiTexCoord2fProc>(SDL_GL_GetProcAddress("glMultiTexCoord2fARB"));
        clientActiveTexture = reinterpret_cast<ActiveTextureProc>(
            SDL_GL_GetProcAddress("glClientActiveTextureARB"));
    }
    return 1;
}

void Renderer::Resize(int32_t width, int32_t height) {
    if (height == 0) {
        height = 1;
    }
    if (width != video.width || height != video.height) {
        video.askedWidth = 0;  // a size of the player's own (a dragged edge): saved as it is
        video.askedHeight = 0;
    }
    video.width = width;
    video.height = height;
    // The drawable keeps the window's pixel ratio (1 but on HiDPI displays).
    int64_t drawableWidth = width;
    int64_t drawableHeight = height;
    int windowWidth = 0;
    int windowHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    if (window != nullptr) {
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        SDL_GL_GetDrawableSize(window, &pixelWidth, &pixelHeight);
    }
    if (windowWidth > 0 && windowHeight > 0 && pixelWidth > 0 && pixelHeight > 0) {
        drawableWidth = drawableWidth * pixelWidth / windowWidth;
        drawableHeight = drawableHeight * pixelHeight / windowHeight;
    }
    layout.Set(width, height, static_cast<int32_t>(drawableWidth),
               static_cast<int32_t>(drawableHeight));
    UsePictureViewport();
}

void Renderer::LayOutFromWindow() {
    if (window == nullptr) {
        return;
    }
    int windowWidth = 0;
    int windowHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(window, &pixelWidth, &pixelHeight);
    layout.Set(windowWidth, windowHeight, pixelWidth, pixelHeight);
    UsePictureViewport();
}

void Renderer::UsePictureViewport() {
    if (context != nullptr) {
        glViewport(layout.picture[0], layout.picture[1], layout.picture[2], layout.picture[3]);
    }
}

namespace {

// Clears one rectangle of the colour buffer (drawable pixels) to black.
void ClearBlack(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    glScissor(x, y, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The bars on the two sides of the picture that it leaves free.
void ClearBars(const PictureLayout& l) {
    const int32_t* p = l.picture;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    ClearBlack(0, 0, p[0], l.drawableHeight);
    ClearBlack(p[0] + p[2], 0, l.drawableWidth - p[0] - p[2], l.drawableHeight);
    ClearBlack(p[0], 0, p[2], p[1]);
    ClearBlack(p[0], p[1] + p[3], p[2], l.drawableHeight - p[1] - p[3]);
    glScissor(p[0], p[1], p[2], p[3]);
}

}  // namespace

void Renderer::Clear() {
    const float* colour = video.clearColour;
    if (context != nullptr) {
        const bool bars = layout.HasBars();
        if (bars) {
            ClearBars(layout);  // leaves the scissor on the picture
        }
        glClearColor(colour[0], colour[1], colour[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (bars) {
            glDisable(GL_SCISSOR_TEST);
        }
    }
    ++frameCount;
    polygonCount = 0;
}

void Renderer::Present() {
    if (renderCallback == nullptr) {
        return;
    }
    renderCallback();
    if (window != nullptr) {
        screenshot.TakeIfRequested(layout.drawableWidth, layout.drawableHeight);
        SDL_GL_SwapWindow(window);
    }
}

void Renderer::SwapBuffers() {
    if (window != nullptr) {
        SDL_GL_SwapWindow(window);
    }
}

// ---- joystick ------------------------------------------------------------------------------

bool Renderer::ReadJoystick(JoystickReading* out) {
    return ReadPad(out);
}

// ---- the event handler ---------------------------------------------------------------------

namespace {

void OnWindowEvent(Renderer* r, const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // A window's size is the setting; a full-screen window keeps the asked size and
        // only lays its picture out again.
        if (r->fullScreenMade == FULLSCREEN_NONE) {
            r->Resize(event.data1, event.data2);
        } else {
            r->LayOutFromWindow();
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
        // Active: focused and shown normally (not minimised, not maximised).
        const Uint32 flags = r->window != nullptr ? SDL_GetWindowFlags(r->window) : 0;
        const bool focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
        const bool normal = (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) == 0;
        r->video.windowActive = (focused && normal) ? 1 : 0;
        if (event.event == SDL_WINDOWEVENT_MINIMIZED) {
            r->video.minimised = 1;
        } else if (event.event != SDL_WINDOWEVENT_FOCUS_LOST &&
                   event.event != SDL_WINDOWEVENT_FOCUS_GAINED) {
            r->video.minimised = 0;  // restored or maximised
        }
        break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
        r->Clear();
        r->Present();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // The window stays; the loop ends at the quit event.
        PushQuitEvent();
        break;
    default:
        break;
    }
}

void OnKey(const SDL_KeyboardEvent& event) {
    if (event.type == SDL_KEYDOWN) {
        // The key left of 1 opens the console whatever it types; any other press ends that.
        inputState.consoleKeyText = event.keysym.scancode == SDL_SCANCODE_GRAVE ? 1 : 0;
    }
    const uint8_t key = TranslateScancode(event.keysym.scancode, inputState.nonUkLayout);
    if (key == 0) {
        return;
    }
    if (event.type == SDL_KEYUP) {
        inputState.keys[key] = 0;
        return;
    }
    // A press with Alt held (and no Control) is a system key such as Alt+Enter or Alt+Tab and
    // sets no flag. The right Alt of a United Kingdom layout is AltGr, which types characters.
    const Uint16 mod = event.keysym.mod;
    const bool alt = (mod & KMOD_LALT) != 0 || (inputState.nonUkLayout && (mod & KMOD_RALT) != 0);
    if (alt && (mod & KMOD_CTRL) == 0 && key != kAltKey) {
        return;
    }
    inputState.keys[key] = 1;
    inputState.pressed[key] = 1;
}

}  // namespace

void WindowProc(const SDL_Event& event) {
    Renderer* r = activeRenderer;
    if (r == nullptr) {
        return;
    }
    switch (event.type) {
    case SDL_WINDOWEVENT:
        OnWindowEvent(r, event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        OnKey(event.key);
        break;
    case SDL_TEXTINPUT:
        AddTypedText(&inputState, event.text.text);
        break;
    case SDL_MOUSEMOTION:
        ApplyMouseMove(&inputState, r->layout, event.motion.x, event.motion.y, event.motion.state,
                       static_cast<uint16_t>(SDL_GetModState()));
        // The world point under it is the view's to find (render/View.h).
        inputState.pointerX = event.motion.x;
        inputState.pointerY = event.motion.y;
        inputState.pointerMoved = 1;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        ApplyMouseButton(&inputState, r->layout, event.button.button,
                         event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y);
        break;
    case SDL_MOUSEWHEEL: {
        int32_t forward = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            forward = -forward;
        }
        // One notch of the view's zoom per event, whatever its size (render/View.h).
        if (forward > 0) {
            ++inputState.wheelSteps;
        } else if (forward < 0) {
            --inputState.wheelSteps;
        }
        break;
    }
    default:
        break;
    }
}

// ---- PumpMessage ---------------------------------------------------------------------------

int PumpMessage() {
    SDL_Event quitEvent = {};
    quitEvent.type = SDL_QUIT;
    if (TakeQuitSignal() && SDL_PushEvent(&quitEvent) < 0) {
        // No event queue yet: the loop ends all the same.
        return PUMP_QUIT;
    }
    // Pump and take one event. SDL_PollEvent would end a batch of pumped events with an empty
    // answer even while later events wait; taking from the queue directly does not.
    SDL_Event event;
    SDL_PumpEvents();
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) {
        return 0;
    }
    if (event.type == SDL_QUIT) {
        return PUMP_QUIT;
    }
    if (HandlePadEvent(event)) {
        return PUMP_EVENT;
    }
    const Renderer* r = activeRenderer;
    const Uint32 id = EventWindowId(event);
    if (r != nullptr && r->window != nullptr && id != 0 && id == r->windowId) {
        WindowProc(event);
    }
    return 1;
}
