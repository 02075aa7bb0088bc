// SPDX-License-Identifier: GPL-3.0-or-later
// The title screen: its scene, tick and frame.
//
// The wind moves the named objects' vertices in place every tick: each vertex swings in
// proportion to its height above the object's pivot height, so plants and the tree bend from
// their bases. The swing accumulates while the title runs; each visit starts again from the
// scene as loaded, so many visits never leave the plants leaning.
#include "screens/TitleScreen.h"

#include "screens/Menus.h"

#include "audio/MusicStream.h"
#include "base/Console.h"
#include "base/TextPanel.h"
#include "game/Actor.h"
#include "game/GameFlow.h"
#include "screens/LiveGame.h"
#include "game/ParticleSystem.h"
#include "game/Random.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "render/Draw2D.h"
#include "render/Flares.h"
#include "resources/PackageSystem.h"
#include "render/TextureCache.h"
#include "screens/FrameParts.h"
#include "screens/Piano.h"
#include "world/FlareList.h"
#include "world/Location.h"
#include "world/Model.h"
#include "render/View.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <strings.h>

Model logoModel;
Actor titleActor;
TextPanel creditsPanel;
float creditsScroll = 800.0f;
uint32_t menuMusicStarted = 0;

namespace {

constexpr const char* kPianoRollFile = "piano.hpr";
constexpr float kTickSeconds = 0.02f;
constexpr float kCreditsSpeed = 5.0f;
constexpr float kCreditsStart = 800.0f;
constexpr float kCreditsEnd = -12000.0f;
constexpr float kStartKeyDelay = 1.0f;  // seconds before a key starts a game
constexpr float kFadeStep = 0.1f;
constexpr float kFieldOfView = 20.0f;
constexpr float kDanceStep = 0.45f;
constexpr float kDanceFrames = 9.0f;

const char* const kCredits =
    "HALVEK 2   ~   a 3D platform game   ~   engine, game, models, pictures, sounds, music "
    "and levels made by the Halvek2 team   ~   run with the arrows, jump with Space, pause with "
    "P   ~   take every key before the air runs out, then leave through the exit door   ~   "
    "thanks for playing!";

// Start keys: Enter, and every code from 30 up to 149 (Shift, Control, Alt, Pause, Caps Lock,
// the IME keys and Escape, 14 to 29, never start a game).
constexpr int kEnterKey = 13;
constexpr int kFirstStartKey = 30;
constexpr int kLastStartKey = 149;

enum WindKind : uint8_t {
    WIND_SCROLL,  // the texture scrolls sideways
    WIND_SWAY,    // x swings
    WIND_RIPPLE,  // x swings, in a phase that follows the height
    WIND_CIRCLE,  // x and z swing a quarter turn apart
};

struct Wind {
    const char* object;
    WindKind kind;
    float pivot;   // height that stays still
    float amount;  // swing per unit of height above the pivot
    float rate;    // radians per second
};
constexpr int kWinds = 10;
const Wind winds[kWinds] = {
    {"clouds", WIND_SCROLL, 0, 0.00025f, 0},     {"plant1", WIND_SWAY, 60, 0.002f, 6.1f},
    {"plant2", WIND_SWAY, 60, 0.003f, 3.9f},     {"plant3", WIND_SWAY, 60, 0.002f, 4.2f},
    {"plant4", WIND_SWAY, 60, 0.002f, 3.2f},     {"plant5", WIND_SWAY, 60, 0.002f, 4.2f},
    {"plant6", WIND_SWAY, 60, 0.002f, 4.2f},     {"bushes", WIND_RIPPLE, 60, 0.001f, 1.2f},
    {"tree_leaves", WIND_CIRCLE, 60, 0.001f, 1}, {"tree_trunk", WIND_CIRCLE, 45, 0.001f, 1},
};
constexpr int kLeafChance = 50;     // one leaf in 50 ticks
constexpr int kSparkleChance = 10;  // one sparkle in 10 ticks

const Wind* WindFor(const char* objectName) {
    for (const Wind& w : winds) {
        if (std::strcmp(w.object, objectName) == 0) {
            return &w;
        }
    }
    return nullptr;
}

float RandomFraction() {
    return static_cast<float>(NextRandom(&liveGame.random) % 100) / 100.0f;
}

float RandomRotation() {
    return static_cast<float>(NextRandom(&liveGame.random) % 360);
}

void LoadModel(Model* model, const char* file, const char* skin) {
    model->Load(&packageSystem, file);
    model->Interpolate(0, 0, 0.0f);
    textureCache.Bind(skin);
}

// The scene's textures are loaded now, behind the loading screen, rather than at the first
// frame.
void CacheSceneTextures() {
    glBindTexture(GL_TEXTURE_2D, 0);
    const int n = titleLocation.objectCount;
    for (int i = 0; i < n; ++i) {
        if (LoadingScreenDue()) {
            DrawLoadingScreen("gui_loading.tga", "LOADING", static_cast<float>(i) / n);
            renderer.SwapBuffers();
        }
        textureCache.Bind(titleLocation.TextureName(i));
    }
}

// The start key: the first key flag set among the start keys, or -1.
// A key counts when it is down or went down since the last tick (a tap between two ticks).
int PressedStartKey() {
    const auto flagged = [](int k) { return inputState.keys[k] != 0 || inputState.pressed[k] != 0; };
    if (flagged(kEnterKey)) {
        return kEnterKey;
    }
    for (int k = kFirstStartKey; k <= kLastStartKey; ++k) {
        if (flagged(k)) {
            return k;
        }
    }
    return -1;
}

// The swaying objects as they were loaded.
void CalmScene() {
    for (int i = 0; i < titleLocation.objectCount; ++i) {
        LocationObject* object = titleLocation.objects[i].get();
        if (object != nullptr && WindFor(object->name) != nullptr) {
            object->model.Interpolate(0, 0, 0.0f);
        }
    }
}

// The first tick of each visit: the menu music and the piano roll from its start.
void StartMenuMusic() {
    menuMusicStarted = 1;
    musicStream.PlayTrack("sound\\music_menu.ogg");
    const uint8_t* roll = packageSystem.ReadFile(kPianoRollFile, kMaxPianoRollFileBytes);
    if (roll != nullptr) {
        if (!ReadPianoRoll(roll, packageSystem.size)) {
            packageSystem.ReportUnusable(kPianoRollFile, "is not a piano roll the game can read");
        }
        packageSystem.Release();
    } else if (packageSystem.lastRead.status == FILE_READ_MISSING) {
        packageSystem.ReportUnusable(kPianoRollFile, "is missing");
    }
    pianoTick = kPianoRollStartTick;
    CalmScene();
}

void SpawnLeaf(const Model& leaves) {
    const Mesh* frame0 = leaves.Frame(0);
    if (frame0 == nullptr) {
        return;
    }
    ParticleSpawn p;
    p.texture = "particle_leaf.tga";
    p.position = frame0->centre;
    p.position.x += static_cast<float>(20 - NextRandom(&liveGame.random) % 40);
    p.position.y += static_cast<float>(15 - NextRandom(&liveGame.random) % 30);
    p.velocity = {0.005f, -0.32f, 0};
    p.acceleration = {0.005f, 0, 0};
    p.rotation = RandomRotation();
    for (int c = 0; c < 3; ++c) {
        p.startColour[c] = p.endColour[c] = 0.6f;
    }
    p.startWidth = p.startHeight = p.endWidth = p.endHeight = 4;
    p.frameCount = 1;
    p.endFrame = 1;
    p.ageRate = 0.0005f + 0.001f * RandomFraction();
    liveGame.particles.Spawn(p);
}

void SpawnSparkle() {
    ParticleSpawn p;
    p.texture = "particle_sparkle.tga";
    p.position = {static_cast<float>(-90 + NextRandom(&liveGame.random) % 20), 20, -208};
    p.rotation = RandomRotation();
    p.startWidth = p.startHeight = p.endWidth = p.endHeight = 32;
    p.frameCount = 16;
    p.endFrame = 15;
    p.frame = static_cast<float>(NextRandom(&liveGame.random) % 10);
    p.frameSpeed = 0.2f;
    p.ageRate = 0.05f;
    liveGame.particles.Spawn(p);
}

void SpawnFlame(const Vec3& at) {
    ParticleSpawn p;
    p.texture = "particle_fire.tga";
    p.position = at;
    p.velocity = {0, 0.32f, 0};
    p.acceleration = {0.005f, 0, 0};
    p.rotation = RandomRotation();
    p.startWidth = p.startHeight = 4;
    p.endWidth = p.endHeight = static_cast<float>(16 + NextRandom(&liveGame.random) % 10);
    p.frameCount = 16;
    p.firstFrame = 6;
    p.endFrame = 15;
    p.restartFrame = 14;
    p.frameSpeed = 2.2f;
    p.ageRate = 0.005f + 0.01f * RandomFraction();
    liveGame.particles.Spawn(p);
}

void Blow(const Wind& w, Model* model, float t) {
    const float swing = w.amount * std::sin(w.rate * t);
    const float across = w.amount * std::cos(w.rate * t);
    for (ModelVertex& v : model->vertices) {
        Vec3& p = v.position;
        switch (w.kind) {
        case WIND_SCROLL:
            v.u -= w.amount;
            break;
        case WIND_SWAY:
            p.x += (p.y - w.pivot) * swing;
            break;
        case WIND_RIPPLE:
            p.x += (p.y - w.pivot) * w.amount * std::sin(w.rate * t + p.y);
            break;
        case WIND_CIRCLE:
            p.x += (p.y - w.pivot) * swing;
            p.z += (p.y - w.pivot) * across;
            break;
        }
    }
}

void BlowWind() {
    for (int i = 0; i < titleLocation.objectCount; ++i) {
        LocationObject* object = titleLocation.objects[i].get();
        if (object == nullptr || object->model.vertices.empty()) {
            continue;
        }
        const Wind* w = WindFor(object->name);
        if (w == nullptr) {
            continue;
        }
        Blow(*w, &object->model, liveGame.sceneClock);
        if (std::strcmp(w->object, "tree_leaves") == 0 && NextRandom(&liveGame.random) % kLeafChance < 1) {
            SpawnLeaf(object->model);
        }
    }
}

void SpawnSceneParticles() {
    if (NextRandom(&liveGame.random) % kSparkleChance < 1) {
        SpawnSparkle();
    }
    for (int i = 0; i < titleLocation.entityCount; ++i) {
        const LocationEntity* e = titleLocation.entities[i].get();
        if (e != nullptr && strcasecmp(e->name, "smoke") == 0 && NextRandom(&liveGame.random) % 10 < 5) {
            SpawnFlame(e->position);
        }
    }
}

void AnimateTitleFigure() {
    Actor& a = titleActor;
    a.animTime += kDanceStep;
    if (a.animTime >= kDanceFrames) {
        a.animTime = 0.0f;
    }
    const int whole = static_cast<int>(a.animTime);
    if (whole != a.currentFrame) {
        a.previousFrame = a.currentFrame;
        a.currentFrame = whole;
    }
    if (a.model != nullptr) {
        a.model->Interpolate(static_cast<uint32_t>(a.previousFrame),
                             static_cast<uint32_t>(a.currentFrame),
                             a.animTime - static_cast<float>(a.currentFrame));
    }
}

void PlaceTitleCamera() {
    camera.position = {5.9f, 48.0f, 660.5f};
    camera.rotation = {4.6f, 180.0f, 0.0f};
    viewState.fieldOfView = kFieldOfView;
}

}  // namespace

void LoadTitleScene() {
    if (!titleLocation.Load(&packageSystem, "logo\\logo.hlc")) {
        console.Printf("Error loading logo file!");
    }
    titleLocation.lightmaps.Build(titleLocation, true);
    ShowLocationName(titleLocation.name);
    CacheSceneTextures();
    liveGame.fadeAlpha = 1.0f;

    LoadModel(&keyboardModel, "logo\\keyboard.hmd", "logo\\keyboard.tga");
    LoadModel(&logoModel, "logo\\3d.hmd", "logo\\logotext_3d.tga");
    titleActor.model = std::make_shared<Model>();
    LoadModel(titleActor.model.get(), "logo\\tunnik.hmd", "tunnik.tga");
    titleActor.animTime = 3.0f;

    pianoEventCount = 0;
    ClearPianoKeys();
    creditsPanel.Clear();
    creditsPanel.AddLabel(kCredits, 0, 0, 10000, 23, 1, TEXT_ALIGN_LEFT);
    creditsPanel.Build();
    flareList.Load(&packageSystem, "test.hfl");
}

void LeaveTitle() {
    menuMusicStarted = 0;
    ClearPianoKeys();
}

void TitleTick(const TickInput&) {
    liveGame.sceneClock += kTickSeconds;
    creditsScroll -= kCreditsSpeed;
    if (creditsScroll < kCreditsEnd) {
        creditsScroll = kCreditsStart;
    }
    PlaceTitleCamera();
    if (liveGame.fadeAlpha > 0.0f) {
        liveGame.fadeAlpha -= kFadeStep;
    }
    // The start key opens the main menu; a game starts from there (screens/Menus.h).
    if (liveGame.sceneClock > kStartKeyDelay && !MenuOpen()) {
        const int key = PressedStartKey();
        if (key >= 0) {
            inputState.keys[key] = 0;
            inputState.pressed[key] = 0;
            OpenMenu(MENU_MAIN);
        }
    }
    if (menuMusicStarted == 0) {
        StartMenuMusic();
    }
    ApplyPianoRoll();
    MovePianoKeys();
    liveGame.particles.Update(&liveGame.random);
    BlowWind();
    SpawnSceneParticles();
    AnimateTitleFigure();
}
