// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shutdown, each in its fixed order. Every subsystem that joins the program adds
// its step at its place below: the steps are numbered so the order stays plain.
#include "core/MainLoop.h"

#include "audio/MusicStream.h"
#include "audio/SoundSystem.h"
#include "base/BoundedRead.h"
#include "core/Commands.h"
#include "editor/EditorScreen.h"
#include "editor/EditorSession.h"
#include "core/DebugMenu.h"
#include "core/ConfigWriter.h"
#include "screens/MenuHooks.h"
#include "core/CommandLine.h"
#include "core/UserFiles.h"
#include "screens/Progress.h"
#include "platform/Pads.h"
#include "base/Console.h"
#include "render/Panels.h"
#include "base/Timer.h"
#include "core/VideoRestart.h"
#include "core/PackCommands.h"
#include "core/TimeAttackCommands.h"
#include "screens/LiveGame.h"
#include "game/GameHooks.h"
#include "game/ParticleSystem.h"
#include "platform/Renderer.h"
#include "platform/ScreenCapture.h"
#include "platform/System.h"
#include "render/Draw2D.h"
#include "render/LightmapTextures.h"
#include "resources/PackageSystem.h"
#include "render/TextureCache.h"
#include "resources/Tga.h"
#include "screens/FrameParts.h"
#include "screens/LevelPictures.h"
#include "screens/GameScreens.h"
#include "screens/TitleScreen.h"
#include "world/Location.h"
#include "render/View.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cstdio>

namespace {

const char* const kSeparator =
    "===================================================================================";  // 83

const char* GlString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

void PrintGlBanner() {
    console.Print("Initialising OpenGL:");
    console.Printf("%s, %s, %s", GlString(GL_VERSION), GlString(GL_RENDERER), GlString(GL_VENDOR));
    if (inputState.joystickPresent) {
        console.Printf("Joysticks found.");
    }
    console.Print(kSeparator);
}

const char* AlString(ALenum name) {
    const ALchar* text = alGetString(name);
    return text != nullptr ? text : "";
}

void PrintSoundBanner() {
    if (soundSystem.Init()) {
        console.Printf("Initialising OpenAL:");
        console.Printf("Device found: %s",
                       soundSystem.deviceName != nullptr ? soundSystem.deviceName : "");
        console.Printf("%s, %s, %s", AlString(AL_VERSION), AlString(AL_RENDERER),
                       AlString(AL_VENDOR));
        console.Printf("Listing extensions: %s", AlString(AL_EXTENSIONS));
    } else {
        console.Printf("Could not initialise OpenAL");
    }
    console.Print(kSeparator);
}

void CheckMultitexture() {
    if (renderer.activeTexture == nullptr || renderer.multiTexCoord2f == nullptr) {
        renderer.activeTexture = nullptr;
        renderer.multiTexCoord2f = nullptr;
        console.Print(
            "Your current setup does not support multitexturing. Blending will be used instead");
    }
}

void SetViewDefaults() {
    renderer.lightScale = 1.0f;
    for (float& c : renderer.video.clearColour) {
        c = 0.0025f;
    }
    viewState.position[1] = 0.0f;
    viewState.position[2] = 0.0f;
    viewState.pitch = 0.0f;
    viewState.yaw = 180.0f;
    mainLoop.statsTickCount = 0;
}

// The window's icon: the hero's head, as on the desktop icons (data/gui/window_icon.tga,
// stored bottom row first). Without it the window shows the desktop's default icon.
void LoadWindowIcon() {
    const char* const name = "gui\\window_icon.tga";
    const uint8_t* bytes = packageSystem.ReadFile(name);
    TgaPixels picture;
    if (bytes == nullptr || !DecodeTga(bytes, packageSystem.size, &picture) ||
        picture.bitsPerPixel != 32 || picture.width != picture.height || picture.width <= 0) {
        packageSystem.Release();
        console.Printf("The window's icon %s is missing or not a square RGBA picture", name);
        return;
    }
    packageSystem.Release();
    const size_t row = static_cast<size_t>(picture.width) * 4;
    renderer.iconSide = picture.width;
    renderer.iconPixels.resize(row * static_cast<size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const size_t from = static_cast<size_t>(picture.height - 1 - y) * row;
        std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(from), row,
                    renderer.iconPixels.begin() + static_cast<std::ptrdiff_t>(y * row));
    }
}

// What the game asks of the window, the texture cache and the tick timer while it loads.
void ShowLoadingProgress(float progress) {
    if (LoadingScreenDue()) {
        DrawLoadingScreen("gui_loading.tga", "LOADING", progress);
        renderer.SwapBuffers();
    }
}

void CacheTexture(const char* name) {
    textureCache.Bind(name);
}

void PurgeTextures() {
    textureCache.Purge();
}

void DiscardDueTicks() {
    timer.TicksDue(kGameTickSlot);
}

void InstallGameHooks() {
    gameHooks.showLoading = ShowLoadingProgress;
    gameHooks.cacheTexture = CacheTexture;
    gameHooks.purgeTextures = PurgeTextures;
    gameHooks.discardDueTicks = DiscardDueTicks;
    overlayHooks.drawMenu = DrawDebugMenuOverlay;
}

void StartTimer() {
    timer.Init(TIMER_PERFORMANCE_COUNTER);
    timer.SetInterval(kGameTickSlot, kGameTickMs);
    timer.SetInterval(kStatsSlot, kStatsMs);
}

// What the shutdown ends, in order: the music's voices and the sound system, the GL objects
// of the subsystems, then the window, its context and SDL. The global objects' destructors at
// exit only free memory, so nothing talks to a device or the display after this.
void ReleaseDevices() {
    musicStream.Release();
    soundSystem.Shutdown();
    for (Location* location : {&levelLocation, &endLocation, &titleLocation}) {
        location->lightmaps.ReleaseTextures();
    }
    textureCache.Purge();
    ForgetLevelPictures();
    screenCapture.Destroy();
    renderer.Shutdown();
}

}  // namespace

int StartUp() {
    // Quit signals: Ctrl+C, SIGTERM and a closed terminal end the program through the quit event, so
    // the exit is the normal one and the configuration is written. A display lost before
    // the window exists ends the program without writing it.
    InstallQuitSignals();
    InstallDisplayLossHandler(nullptr);
    // Every subsystem's commands, before the first script runs.
    RegisterCommands();
    // The game cannot run without its data: say so rather than open an empty window.
    if (!packageSystem.FolderExists()) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "The data folder \"%s\" was not found. Start the game from the "
                      "folder it was installed in (its start script does so).",
                      packageSystem.folder);
        ShowMessageBox(text, "Halvek2", MB_KIND_ERROR);
        return 0;
    }
    // The player's files: the working folder, or the user's folders for an installed copy;
    // the first console lines name them.
    SetUpUserFiles();
    if (!userFiles.inWorkingFolder) {
        std::snprintf(padMappingFolder, sizeof padMappingFolder, "%s", userFiles.configFolder);
    }
    SetUpTimeAttackFolder();
    SetUpLevelPictureFolder(userFiles.inWorkingFolder != 0);
    SetUpPackPlaces();
    // The first window's size and view angle.
    renderer.video.width = kStartWidth;
    renderer.video.height = kStartHeight;
    viewState.fieldOfView = kStartFieldOfView;
    // The saved settings: full screen, vsync, size, quality, camera, debug switches and
    // the high score, before the window exists. The game wrote it, so a link at its name is
    // refused rather than followed.
    RunScript(userFiles.configToRun, 0, FILE_NO_LINKS);
    // The saved progress, with the high score an older config.hbt may have held.
    OpenLiveProgress(userFiles.progressFile);
    // The window, with its icon, and its GL context. The message box comes after SDL has let
    // the display go.
    LoadWindowIcon();
    if (!renderer.Create("Halvek2", renderer.video.width, renderer.video.height,
                         renderer.video.fullScreen)) {
        char text[sizeof(renderer.failure) + 64];
        std::snprintf(text, sizeof text, "The game cannot start. %s", renderer.failure);
        renderer.Shutdown();
        ShowMessageBox(text, "Halvek2", MB_KIND_ERROR);
        return 0;
    }
    // From here a lost display still saves the settings before the program ends.
    InstallDisplayLossHandler([] { SaveConfiguration(); });
    menuSettingsLeft = [] { SaveSettingsNow(); };
    RememberVideoMode();
    SetFramePace();
    InstallSheetTextureUpload();
    // The OpenGL banner: version, renderer and vendor of the context made.
    PrintGlBanner();
    // The sound system and its OpenAL banner; without a device the game runs silently.
    PrintSoundBanner();
    // Multitexturing, or the blending fallback.
    CheckMultitexture();
    // Light scale, clear colour, view and the statistics tick count.
    SetViewDefaults();
    // The loading caption, statistics and header text panels.
    BuildStartUpPanels();
    // The texture cache gets the package system; the loading screen is drawn and shown.
    // The game loads through the same screen and cache.
    textureCache.packages = &packageSystem;
    InstallGameHooks();
    LoadingScreenDue();
    DrawLoadingScreen("gui_loading.tga", "LOADING", 0.0f);
    renderer.SwapBuffers();
    // Every frame draws the screen of the current game state (the title first), or the editor.
    renderer.renderCallback = RenderScreenOrEditor;
    // The timer: slot 1 the game tick, slot 2 the statistics refresh.
    StartTimer();
    // The particle pool is cleared; the music stream gets the package system.
    liveGame.particles.Clear();
    musicStream.transitionMode = 0;
    musicStream.packageSystem = &packageSystem;
    // The player's own commands.
    RunScript(userFiles.autoexecToRun, 0);
    // The screen-capture texture, the game's samples and panels and the title scene.
    screenCapture.Create();
    LoadLiveGameAssets();
    LoadTitleScene();
    // Last, with the game up, the commands given on the command line, in their order.
    RunCommandLine();
    // The time spent loading does not turn into a burst of ticks.
    timer.TicksDue(kGameTickSlot);
    // The loop clears quitRequested as it starts.
    return 1;
}

void ShutDown() {
    // An edited level's unsaved changes kept as its autosave (offered at the next open), and the
    // editor's location released while the window is still there.
    EditAutosave();
    ReleaseEditorScreen();
    // The game's actors.
    ReleaseLiveGame();
    // The configuration script.
    SaveConfiguration();
    // The sound device and the display, while both are still there.
    ReleaseDevices();
}
