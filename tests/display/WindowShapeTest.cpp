// SPDX-License-Identifier: GPL-3.0-or-later
// Windows of today's shapes on a 1920 x 1080 desktop with a window manager: a 16:9 window
// shows the picture pillarboxed, full screen without a display mode of the asked size takes
// the desktop's mode, Alt+Enter goes there and back, maximising and resizing lay the picture
// out again at once, and the pointer lands on the 800 x 600 layer where it is on the screen.
// Pictures are read back by pixels; the window system is driven with xdotool and wmctrl.
#include "PrivateDisplay.h"

#include "base/Console.h"
#include "base/Timer.h"
#include "core/Commands.h"
#include "core/MainLoop.h"
#include "platform/Renderer.h"
#include "platform/ScreenCapture.h"
#include "platform/System.h"
#include "core/DebugMenu.h"
#include "render/Draw2D.h"
#include "render/View.h"
#include "tests/ViewHelpers.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

bool operator==(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The longest wait for the window manager, the X server or the loop to act. Generous: on a
// busy machine they take far longer than on a quiet one.
constexpr uint32_t kSettleMs = 30000;

const Rgb kBlack{0, 0, 0};
const Rgb kGrey{128, 128, 128};   // the picture's clear colour
const Rgb kGreen{0, 255, 0};      // the 3D view's quad
const Rgb kWhite{255, 255, 255};  // the 2D layer's top-left square
const Rgb kRed{255, 0, 0};        // the 2D layer's bottom-right square

// One pixel of the back buffer, GL's count (x from the left, y up from the bottom).
Rgb PixelAt(int x, int y) {
    uint8_t p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgb{p[0], p[1], p[2]};
}

bool ConsoleHas(const char* text) {
    for (const auto& line : console.log) {
        if (std::strstr(line, text) != nullptr) {
            return true;
        }
    }
    return false;
}

// A frame as the screens draw one: the 3D view (a green quad wider than the view, 100 units
// ahead), then the 2D layer with a white square at its top-left corner and a red one at its
// bottom-right corner.
void DrawTestFrame() {
    renderer.video.clearColour[0] = renderer.video.clearColour[1] = 0.5f;
    renderer.video.clearColour[2] = 0.5f;
    renderer.Clear();
    LookDownMinusZ();
    SetupView3D();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glColor3f(0.0f, 1.0f, 0.0f);
    QuadAtDepth(1000.0f, -100.0f);
    Begin2D();
    glColor3f(1.0f, 1.0f, 1.0f);
    Quad2D(0.0f, 0.0f, 20.0f, 20.0f);
    glColor3f(1.0f, 0.0f, 0.0f);
    Quad2D(780.0f, 580.0f, 800.0f, 600.0f);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glFinish();
}

// The frame of DrawTestFrame shows its picture at (left, bottom) with this size in a drawable
// of drawableWidth x drawableHeight, black around it.
void ExpectPictureAt(int left, int bottom, int width, int height, int drawableWidth,
                     int drawableHeight) {
    const int right = left + width - 1;
    const int top = bottom + height - 1;
    const int middleY = bottom + height / 2;
    const int middleX = left + width / 2;
    EXPECT_EQ(PixelAt(left + width / 4, middleY), kGreen) << "3D view inside the picture";
    EXPECT_EQ(PixelAt(left, middleY), kGreen) << "the picture's first column";
    EXPECT_EQ(PixelAt(right, middleY), kGreen) << "the picture's last column";
    EXPECT_EQ(PixelAt(middleX, bottom), kGreen) << "the picture's last row";
    EXPECT_EQ(PixelAt(middleX, top), kGreen) << "the picture's first row";
    EXPECT_EQ(PixelAt(left + 2, top - 2), kWhite) << "2D top-left corner";
    EXPECT_EQ(PixelAt(right - 2, bottom + 2), kRed) << "2D bottom-right corner";
    if (left > 0) {
        EXPECT_EQ(PixelAt(left - 1, middleY), kBlack) << "left bar, next to the picture";
        EXPECT_EQ(PixelAt(right + 1, middleY), kBlack) << "right bar, next to the picture";
        EXPECT_EQ(PixelAt(0, 0), kBlack) << "left bar, corner";
        EXPECT_EQ(PixelAt(drawableWidth - 1, drawableHeight - 1), kBlack) << "right bar, corner";
    }
    if (bottom > 0) {
        EXPECT_EQ(PixelAt(middleX, bottom - 1), kBlack) << "bottom bar, next to the picture";
        EXPECT_EQ(PixelAt(middleX, top + 1), kBlack) << "top bar, next to the picture";
    }
    const int32_t expected[4] = {left, bottom, width, height};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(viewState.savedViewport[i], expected[i]) << "3D viewport element " << i;
    }
}

int WindowWidth() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(renderer.window, &w, &h);
    return w;
}

int WindowHeight() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(renderer.window, &w, &h);
    return h;
}

// The layout agrees with what the window system reports for the window now.
bool Settled(int width, int height) {
    const PictureLayout& l = renderer.layout;
    return renderer.window != nullptr && WindowWidth() == width && WindowHeight() == height &&
           l.windowWidth == width && l.windowHeight == height && l.drawableWidth == width &&
           l.drawableHeight == height;
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PRIVATE_DISPLAY();
        messageBoxesShown = false;
        mainLoop = MainLoopState();
        console.Clear();
        timer.Init(TIMER_PERFORMANCE_COUNTER);
        timer.SetInterval(kGameTickSlot, kGameTickMs);
    }
    void TearDown() override {
        renderer.Destroy();
        renderer.video = VideoSettings();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // The window as the console makes it, and time for the window manager to place it.
    void Open(const char* size, int fullScreen, int settledWidth, int settledHeight) {
        RunCommand((std::string("VID_SIZE ") + size).c_str());
        RunCommand(("VID_FULL " + std::to_string(fullScreen)).c_str());
        RunCommand("VID_RESTART");
        ASSERT_NE(renderer.window, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return Settled(settledWidth, settledHeight); }, kSettleMs))
            << "window " << WindowWidth() << " x " << WindowHeight() << ", layout "
            << renderer.layout.drawableWidth << " x " << renderer.layout.drawableHeight;
    }

    // A frame shown after a resize: Mesa's software renderer gives the back buffer its new
    // size when a frame is swapped, so the frame after the resize event shows the new layout.
    void NextFrame() {
        renderer.Clear();
        renderer.SwapBuffers();
    }

    // Main-loop passes for a while (the keys' state is read once per pass).
    void RunPasses(uint32_t ms) {
        const uint32_t start = SDL_GetTicks();
        while (SDL_GetTicks() - start < ms) {
            RunPass();
            SDL_Delay(2);
        }
    }

    // Main-loop passes until the condition holds; false when the time is up first.
    template <typename Condition>
    bool RunPassesUntil(Condition done, uint32_t timeoutMs) {
        const uint32_t start = SDL_GetTicks();
        while (!done()) {
            if (SDL_GetTicks() - start > timeoutMs) {
                return false;
            }
            RunPass();
            SDL_Delay(2);
        }
        return true;
    }

    // Gives the window the keyboard focus through the window manager, as a player's click
    // would. The request is repeated until the focus arrives: one sent before the window
    // manager has taken the window on is dropped.
    void Activate() {
        const std::string command =
            "xdotool windowactivate " + std::to_string(XWindowOf(renderer.window));
        uint32_t asked = 0;
        const bool focused = PumpUntil(
            [&] {
                if ((SDL_GetWindowFlags(renderer.window) & SDL_WINDOW_INPUT_FOCUS) != 0) {
                    return true;
                }
                if (asked == 0 || SDL_GetTicks() - asked > 500) {
                    RunOnDisplay(command);
                    asked = SDL_GetTicks();
                }
                return false;
            },
            kSettleMs);
        ASSERT_TRUE(focused) << "the window never had the focus";
    }

    // Alt+Enter held as a player holds it, through the X server to the focused window, until
    // the loop has taken it: the keys are read once per pass, and on a busy machine one pass
    // can outlast a short press.
    void PressAltEnter() {
        Activate();
        RunPasses(100);
        const uint8_t before = renderer.video.fullScreen;
        ASSERT_TRUE(RunOnDisplay("xdotool keydown alt+Return"));
        const bool taken =
            RunPassesUntil([before] { return renderer.video.fullScreen != before; }, kSettleMs);
        ASSERT_TRUE(RunOnDisplay("xdotool keyup Return alt"));
        ASSERT_TRUE(taken) << "Alt+Enter was not taken";
        RunPasses(100);
    }
};

// ---- windows and full screen ----------------------------------------------------------------

TEST_F(Desktop, WideWindowShowsThePicturePillarboxed) {
    Open("1280,720", 0, 1280, 720);
    EXPECT_EQ(renderer.fullScreenMade, FULLSCREEN_NONE);
    EXPECT_EQ(SDL_GetWindowFlags(renderer.window) & SDL_WINDOW_FULLSCREEN, 0u);
    DrawTestFrame();
    // The centre 960 x 720, black columns of 160 on either side.
    ExpectPictureAt(160, 0, 960, 720, 1280, 720);
}

struct FullScreenCase {
    const char* label;
    const char* size;
    int vidFull;
    uint8_t kind;
    const char* consoleLine;
};

void PrintTo(const FullScreenCase& c, std::ostream* os) {
    *os << c.label;
}

class FullScreen : public Desktop, public ::testing::WithParamInterface<FullScreenCase> {};

TEST_P(FullScreen, FillsTheDesktopWithAFourByThreePicture) {
    const FullScreenCase& c = GetParam();
    Open(c.size, c.vidFull, kDesktopWidth, kDesktopHeight);
    EXPECT_EQ(renderer.fullScreenMade, c.kind);
    EXPECT_NE(SDL_GetWindowFlags(renderer.window) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_TRUE(ConsoleHas(c.consoleLine)) << c.consoleLine;
    // The player's choice and size stay the settings, whatever full screen was made.
    EXPECT_EQ(renderer.video.fullScreen, c.vidFull);
    EXPECT_EQ(renderer.video.width, std::stoi(c.size));
    DrawTestFrame();
    ExpectPictureAt(240, 0, 1440, 1080, kDesktopWidth, kDesktopHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FullScreen,
    ::testing::Values(
        FullScreenCase{"no_mode_of_the_size", "1280,720", 1, FULLSCREEN_DESKTOP,
                       "Full screen on the desktop (1920 x 1080): the display has no 1280 x 720 "
                       "mode"},
        FullScreenCase{"the_display_mode", "1920,1080", 1, FULLSCREEN_MODE,
                       "Full screen in the display mode 1920 x 1080"},
        FullScreenCase{"desktop_asked", "1024,768", 2, FULLSCREEN_DESKTOP,
                       "Full screen on the desktop (1920 x 1080)"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Desktop, AltEnterTwiceComesBackToTheWindow) {
    Open("1280,720", 0, 1280, 720);
    PressAltEnter();
    // 1280 wide snaps to 1280 x 960; the display has no such mode: the desktop's.
    ASSERT_TRUE(PumpUntil([] { return Settled(kDesktopWidth, kDesktopHeight); }, kSettleMs));
    EXPECT_EQ(renderer.fullScreenMade, FULLSCREEN_DESKTOP);
    EXPECT_EQ(renderer.video.fullScreen, 1);
    DrawTestFrame();
    ExpectPictureAt(240, 0, 1440, 1080, kDesktopWidth, kDesktopHeight);

    // Back in a window: the size the player had, not the full screen's.
    PressAltEnter();
    ASSERT_TRUE(PumpUntil([] { return Settled(1280, 720); }, kSettleMs));
    EXPECT_EQ(renderer.fullScreenMade, FULLSCREEN_NONE);
    EXPECT_EQ(renderer.video.fullScreen, 0);
    EXPECT_EQ(renderer.video.width, 1280);
    EXPECT_EQ(renderer.video.height, 720);
    EXPECT_EQ(SDL_GetWindowFlags(renderer.window) & SDL_WINDOW_FULLSCREEN, 0u);
    DrawTestFrame();
    ExpectPictureAt(160, 0, 960, 720, 1280, 720);
}

// The whole start-up with the player's saved full screen, and the configuration written at
// exit: the choice and the asked size come back as they were, in the nine lines.
struct SavedCase {
    const char* label;
    const char* config;
    uint8_t kind;
    const char* fullLine;
    const char* sizeLine;
};

void PrintTo(const SavedCase& c, std::ostream* os) {
    *os << c.label;
}

class SavedFullScreen : public Desktop, public ::testing::WithParamInterface<SavedCase> {};

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_P(SavedFullScreen, StartsThatWayAndIsSavedAsChosen) {
    const SavedCase& c = GetParam();
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    char folder[] = "/tmp/halvek2_fullscreen_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    ASSERT_EQ(symlink((std::string(previous) + "/data").c_str(), (dir + "/data").c_str()), 0);
    std::ofstream(dir + "/config.hbt", std::ios::binary) << c.config;
    std::ofstream(dir + "/autoexec.hbt", std::ios::binary) << "QUIT\n";
    ASSERT_EQ(chdir(folder), 0);

    const int started = StartUp();
    std::string config;
    if (started) {
        EXPECT_EQ(renderer.fullScreenMade, c.kind);
        EXPECT_TRUE(PumpUntil([] { return Settled(kDesktopWidth, kDesktopHeight); }, kSettleMs));
        RunLoop();
        ShutDown();
        config = ReadWhole("config.hbt");
    }
    renderer.Destroy();
    ASSERT_EQ(chdir(previous), 0);
    for (const char* name : {"/config.hbt", "/autoexec.hbt", "/data"}) {
        std::remove((dir + name).c_str());
    }
    rmdir(folder);
    ASSERT_EQ(started, 1);

    EXPECT_NE(config.find(c.fullLine), std::string::npos) << config;
    EXPECT_NE(config.find(c.sizeLine), std::string::npos) << config;
    int lines = 0;
    for (size_t at = config.find("\r\n"); at != std::string::npos; at = config.find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 9) << config;
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SavedFullScreen,
    ::testing::Values(SavedCase{"full_screen_without_the_mode",
                                "VID_FULL 1\r\nVID_SIZE 1280,720\r\n", FULLSCREEN_DESKTOP,
                                "\nVID_FULL 1\r\n", "\nVID_SIZE 1280,720\r\n"},
                      SavedCase{"desktop_full_screen", "VID_FULL 2\r\nVID_SIZE 1024,768\r\n",
                                FULLSCREEN_DESKTOP, "\nVID_FULL 2\r\n",
                                "\nVID_SIZE 1024,768\r\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- maximising and resizing ----------------------------------------------------------------

TEST_F(Desktop, MaximisingAndResizingLayThePictureOutAtOnce) {
    Open("1280,720", 0, 1280, 720);
    const uint32_t id = renderer.windowId;
    const std::string window = std::to_string(XWindowOf(renderer.window));
    ASSERT_TRUE(RunOnDisplay("wmctrl -i -r " + window + " -b add,maximized_vert,maximized_horz"));
    ASSERT_TRUE(PumpUntil([] { return renderer.layout.windowWidth == kDesktopWidth; }, kSettleMs));
    // The window keeps the desktop's width; its height is what the title bar leaves.
    const int height = WindowHeight();
    EXPECT_GT(height, 900);
    EXPECT_LT(height, kDesktopHeight);
    EXPECT_EQ(renderer.windowId, id) << "no restart";
    EXPECT_EQ(renderer.video.width, kDesktopWidth);
    EXPECT_EQ(renderer.video.height, height);
    const int width = height * 4 / 3;
    NextFrame();
    DrawTestFrame();
    ExpectPictureAt((kDesktopWidth - width) / 2, 0, width, height, kDesktopWidth, height);

    ASSERT_TRUE(RunOnDisplay("wmctrl -i -r " + window + " -b remove,maximized_vert,maximized_horz"));
    ASSERT_TRUE(PumpUntil([] { return Settled(1280, 720); }, kSettleMs));
    ASSERT_TRUE(RunOnDisplay("xdotool windowsize --sync " + window + " 1000 900"));
    ASSERT_TRUE(PumpUntil([] { return Settled(1000, 900); }, kSettleMs));
    EXPECT_EQ(renderer.windowId, id) << "no restart";
    // A tall window: bars above and below the 1000 x 750 picture.
    NextFrame();
    DrawTestFrame();
    ExpectPictureAt(0, 75, 1000, 750, 1000, 900);
}

// ---- what follows the picture ---------------------------------------------------------------

TEST_F(Desktop, LoadingScreenSitsInThePicturesCorner) {
    Open("1280,720", 2, kDesktopWidth, kDesktopHeight);
    renderer.video.clearColour[0] = renderer.video.clearColour[1] = 0.5f;
    renderer.video.clearColour[2] = 0.5f;
    renderer.Clear();
    DrawLoadingScreen("gui_loading.tga", "LOADING", 1.0f);
    glFinish();
    // A point of the 800 x 600 layer in the 1440 x 1080 picture at column 240 (scale 1.8).
    auto at = [](float x, float y) {
        return PixelAt(240 + static_cast<int>(x * 1.8f), kDesktopHeight - 1 -
                                                              static_cast<int>(y * 1.8f));
    };
    EXPECT_EQ(at(715.0f, 43.0f), kBlack) << "the box, below the bar";
    EXPECT_EQ(at(795.0f, 30.0f), kGrey) << "right of the box, still in the picture";
    const Rgb bar = at(750.0f, 35.0f);
    EXPECT_GT(bar.r, 100) << bar;
    EXPECT_LT(bar.g, 20) << bar;
    EXPECT_EQ(PixelAt(240 + 1440 + 10, kDesktopHeight - 60), kBlack) << "the bar beside it";
}

TEST_F(Desktop, CaptureTextureTakesThePictureNotTheBar) {
    Open("1280,720", 2, kDesktopWidth, kDesktopHeight);
    screenCapture.Destroy();
    screenCapture.Create();
    // The largest powers of two inside the 1440 x 1080 picture.
    EXPECT_EQ(screenCapture.width, 1024u);
    EXPECT_EQ(screenCapture.height, 1024u);
    renderer.Clear();
    screenCapture.BeginPass();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 240);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 1024);
    Begin2D();
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.0f, 1.0f, 0.0f);
    Quad2D(0.0f, 0.0f, 800.0f, 600.0f);
    glEnable(GL_TEXTURE_2D);
    screenCapture.CopyFramebuffer();
    screenCapture.EndPass();
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1440);

    std::vector<uint8_t> texels(1024 * 1024 * 3, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, screenCapture.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    const size_t corners[] = {0, 1023, 1023 * 1024, 1024 * 1024 - 1};
    for (size_t texel : corners) {
        EXPECT_EQ((Rgb{texels[texel * 3], texels[texel * 3 + 1], texels[texel * 3 + 2]}), kGreen)
            << "texel " << texel;
    }
    screenCapture.Destroy();
}

// ---- the pointer ---------------------------------------------------------------------------

// The world point under the pointer on the desktop's full screen: the picture's centre looks
// straight ahead, its left edge along the view's left side, and a pointer over the left bar
// takes the picture's edge.
TEST_F(Desktop, DepthUnderThePointerIsReadInThePicture) {
    Open("1280,720", 2, kDesktopWidth, kDesktopHeight);
    DrawTestFrame();  // a quad 100 ahead, field of view 60 degrees
    const float halfWidth = 100.0f * std::tan(30.0f * 3.14159265f / 180.0f) * 4.0f / 3.0f;
    const struct {
        int x, y;
        float worldX;
    } points[] = {{960, 540, 0.0f}, {240, 540, -halfWidth}, {100, 540, -halfWidth},
                  {1500, 540, (1500.0f - 960.0f) / 720.0f * halfWidth}};
    for (const auto& p : points) {
        // What the mouse handler does with a motion event's position.
        Vec3 world{0.0f, 0.0f, 0.0f};
        UnprojectScreenPoint(p.x, p.y, &world);
        EXPECT_NEAR(world.x, p.worldX, 0.5f) << "pointer at " << p.x;
        EXPECT_NEAR(world.y, 0.0f, 0.5f) << "pointer at " << p.x;
        EXPECT_NEAR(world.z, -100.0f, 0.5f) << "pointer at " << p.x;
    }
}

struct PointerCase {
    const char* label;
    const char* size;
    int vidFull;
    int windowWidth, windowHeight;
    struct Point {
        int x, y;       // in the window
        float vx, vy;   // on the 800 x 600 layer
    } points[4];
};

void PrintTo(const PointerCase& c, std::ostream* os) {
    *os << c.label;
}

class Pointer : public Desktop, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(Pointer, LandsOnTheLayerWhereItIs) {
    const PointerCase& c = GetParam();
    Open(c.size, c.vidFull, c.windowWidth, c.windowHeight);
    const std::string window = std::to_string(XWindowOf(renderer.window));
    for (const auto& p : c.points) {
        // No --sync: it waits for a motion that a pointer already there never makes; the
        // arrival is awaited below.
        ASSERT_TRUE(RunOnDisplay("xdotool mousemove --window " + window + " " +
                                 std::to_string(p.x) + " " + std::to_string(p.y)));
        const bool arrived = PumpUntil(
            [&] {
                return std::fabs(inputState.mouse2D[0] - p.vx) < 0.01f &&
                       std::fabs(inputState.mouse2D[1] - p.vy) < 0.01f;
            },
            kSettleMs);
        EXPECT_TRUE(arrived) << "pointer at " << p.x << ", " << p.y << " gave "
                             << inputState.mouse2D[0] << ", " << inputState.mouse2D[1];
    }
    // A right click there opens the debug menu under the pointer: its box starts 10 below it.
    const auto& last = c.points[3];
    debugMenu.Reset();
    RunPasses(100);  // the game runs on while the pointer rests
    ASSERT_TRUE(RunOnDisplay("xdotool mousedown 3"));
    // Held until a tick has seen the button down, then released.
    EXPECT_TRUE(RunPassesUntil([] { return mainLoop.dragMode == 2; }, kSettleMs));
    EXPECT_NEAR(inputState.mouse2D[0], last.vx, 0.01f);
    EXPECT_NEAR(inputState.mouse2D[1], last.vy, 0.01f);
    ASSERT_TRUE(RunOnDisplay("xdotool mouseup 3"));
    RunPassesUntil([] { return debugMenu.visible != 0; }, kSettleMs);
    EXPECT_EQ(debugMenu.visible, 1);
    EXPECT_EQ(debugMenu.kind, MENU_MAIN);
    EXPECT_NEAR(debugMenu.position[0], last.vx, 0.01f);
    EXPECT_NEAR(debugMenu.position[1], last.vy + 10.0f, 0.01f);
    debugMenu.Reset();
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Pointer,
    ::testing::Values(
        PointerCase{"pillarboxed_window", "1280,720", 0, 1280, 720,
                    {{160, 0, 0, 0}, {640, 360, 400, 300}, {1119, 719, 799.1667f, 599.1667f},
                     {400, 180, 200, 150}}},
        PointerCase{"letterboxed_window", "800,1000", 0, 800, 1000,
                    {{0, 200, 0, 0}, {400, 500, 400, 300}, {799, 799, 799, 599}, {100, 350, 100, 150}}},
        PointerCase{"four_by_three_window", "1024,768", 0, 1024, 768,
                    {{0, 0, 0, 0}, {512, 384, 400, 300}, {1023, 767, 799.21875f, 599.21875f},
                     {256, 192, 200, 150}}},
        PointerCase{"desktop_full_screen", "1280,720", 1, kDesktopWidth, kDesktopHeight,
                    {{240, 0, 0, 0}, {960, 540, 400, 300}, {1679, 1079, 799.4444f, 599.4444f},
                     {600, 270, 200, 150}}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
