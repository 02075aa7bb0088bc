// SPDX-License-Identifier: GPL-3.0-or-later
// The game's state machine and the ticks of play and of the end sequence.
//
// Determinism: a tick reads nothing but the game's own state (the globals of
// game/GameGlobals.h, the actors, the collision set, the particles, the camera and the random
// generator), the loaded level and the input key flags. It never reads the wall clock, the
// frame rate or anything else outside the game, so the same level and the same key flags
// tick by tick always give the same game. (Loads drop the main loop's due ticks through a
// hook; that changes when ticks run, never what one does.)
//
// Sections: assets and start-up; score; level sequence and end sequence; the play tick and
// its steps; the end-sequence tick.
#include "game/GameFlow.h"

#include "audio/MusicStream.h"
#include "audio/SoundSystem.h"
#include "base/DebugSwitches.h"
#include "game/Actor.h"
#include "game/EntityKinds.h"
#include "game/FlowLines.h"
#include "game/GameGlobals.h"
#include "game/GameHooks.h"
#include "game/GameSound.h"
#include "game/LevelLoad.h"
#include "game/ParticleSystem.h"
#include "game/PlaySteps.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "resources/PackageSystem.h"
#include "world/CollisionSet.h"
#include "world/Location.h"

#include <cstdio>
#include <cstring>

namespace {

// Key codes the game acts on once per press (each clears its flag).
constexpr uint8_t kKeyDebugGameOver = 0x47;   // G
constexpr uint8_t kKeyDebugOpenExit = 0x4F;   // O
constexpr uint8_t kKeyDebugLightmaps = 0x4C;  // L
constexpr uint8_t kKeyPause = 0x50;           // P

constexpr float kTickSeconds = 0.02f;
constexpr float kAirPerTick = 0.0286f;      // a full tank lasts about 70 s
constexpr float kAirCountedPerTick = 0.8f;  // the count-down after the finish
constexpr uint32_t kPointsPerCount = 10;
constexpr uint32_t kBlipInterval = 3;       // ticks between blips: one every fourth tick
constexpr float kFadeStep = 0.1f;
constexpr float kOrbitClockStep = 0.05f;
constexpr float kEndLeaveAfter = 1.0f;      // seconds of the end sequence before a key acts

const char* const kGameOverScene = "levels\\end.hlc";
const char* const kAllDoneScene = "levels\\done.hlc";

// The samples in number order: sample i + 1 is kGameSampleFiles[i].
const char* const kGameSampleFiles[kGameSampleCount] = {
    "sound\\run01.wav", "sound\\run02.wav",     "sound\\run03.wav", "sound\\run04.wav",
    "sound\\jump01.wav", "sound\\die01.wav",    "sound\\collect01.wav", "sound\\foot.wav",
    "sound\\splat.wav", "sound\\blip.wav",
};

// The high score when the current game began: a game that ends above it says so.
uint32_t highScoreAtGameStart = 0;

bool IsTitleState() {
    return gameState != GAME_PLAY && gameState != GAME_END;
}

// Clears the key's flag and says whether it was set.
bool TakeKey(uint8_t key) {
    if (renderer.input.keys[key] == 0) {
        return false;
    }
    renderer.input.keys[key] = 0;
    return true;
}

void SetEndScene(const char* file) {
    std::memset(endSceneFile, 0, sizeof endSceneFile);
    std::snprintf(endSceneFile, sizeof endSceneFile, "%s", file);
}

void PrintNewHighScoreIfBeaten() {
    if (score > highScoreAtGameStart) {
        PrintNewHighScore(highScore);
    }
}

void LeaveEndSequence();

// A level that cannot be played ends the game: back to the title, and the score of a game cut
// short is no record (the high score goes back to what it was when the game began, so none is
// saved).
void AbandonGame() {
    DeleteAllActors();
    highScore = highScoreAtGameStart;
    ShowHighScoreLabel();
    LeaveEndSequence();
}

void FadeOut() {
    if (renderer.fadeAlpha > 0.0f) {
        renderer.fadeAlpha -= kFadeStep;
    }
}

}  // namespace

// ---- Assets and start-up -------------------------------------------------------------------

void LoadGameAssets() {
    for (int i = 0; i < kGameSampleCount; ++i) {
        soundSystem.LoadSample(&packageSystem, kGameSampleFiles[i], i + 1);
    }
    levelNamePanel.AddLabel("", 0, 0, 800, 25, 1, TEXT_ALIGN_CENTRE);
    scorePanel.AddLabel("", 190, 0, 800, 26, 1, TEXT_ALIGN_LEFT);
    scorePanel.AddLabel("", 550, 0, 800, 26, 1, TEXT_ALIGN_LEFT);
    completedPanel.AddLabel("Completed!", 0, 0, 800, 64, 1, TEXT_ALIGN_CENTRE);
    completedPanel.Build();
    // Through DeleteAllActors, so that `player` never outlives its actor (a level started
    // before this runs, from autoexec.hbt, would leave it dangling).
    DeleteAllActors();
}

void GameInit() {
    SetEndScene(kGameOverScene);
}

void ReleaseActors() {
    DeleteAllActors();
}

// ---- Score ---------------------------------------------------------------------------------

void AwardScore(uint32_t points) {
    score += points;
    if (score > highScore) {
        highScore = score;
    }
    scorePanel.SetLabelf(0, "High-score:%05i", static_cast<int>(highScore));
    scorePanel.SetLabelf(1, "score:%05i", static_cast<int>(score));
    scorePanel.Build();
}

void ShowHighScoreLabel() {
    scorePanel.SetLabelf(0, "High-score:%05i", static_cast<int>(highScore));
    scorePanel.Build();
}

// ---- Level sequence and end sequence -------------------------------------------------------

void NewGame() {
    lives = 3;
    levelNumber = 1;
    score = 0;
    highScoreAtGameStart = highScore;
    if (gameHooks.showLoading != nullptr) {
        gameHooks.showLoading(0.0f);
    }
    StartLevel();
}

void StartLevel() {
    if (IsTitleState() || levelNumber != loadedLevel) {
        const LevelLoadResult loaded = LoadLevel();
        if (loaded == LEVEL_BROKEN) {
            AbandonGame();
            return;
        }
        if (loaded == LEVEL_MISSING) {
            SetEndScene(kAllDoneScene);
            PrintAllLevelsDone(score);
            PrintNewHighScoreIfBeaten();
            EnterEndSequence();
            return;
        }
    }
    if (lives <= 0) {
        SetEndScene(kGameOverScene);
        PrintGameOver(score);
        PrintNewHighScoreIfBeaten();
        EnterEndSequence();
        return;
    }
    BuildLevelActors();
    PrintLevelStarted(levelNumber, levelLocation.name);
}

namespace {

// The scene itself, once per entry: its location, lights, name, texture set; no music.
void LoadEndScene() {
    gameState = GAME_END;
    sceneClock = 0.0f;
    // A missing file is not an error: the scene is empty and a key press leaves it.
    endLocation.Load(&packageSystem, endSceneFile);
    endLocation.lightmaps.Build(endLocation, true);
    levelNamePanel.SetLabelf(0, "%s", endLocation.name);
    levelNamePanel.Build();
    scorePanel.Build();
    particleSystem.Clear();
    PreloadTextureSet(endLocation);
    DiscardDueTicks();
    musicStream.StopMusic();
}

// The end sequence's actors: the prop, the dancer (with the winning music) and the foot
// (with its sound). There is no controllable player.
void BuildEndActors() {
    for (int e = 0; e < endLocation.entityCount; ++e) {
        const LocationEntity* entity = endLocation.entities[e].get();
        if (entity == nullptr) {
            continue;
        }
        for (const EntityKind& row : kEntityKinds) {
            if ((row.scenes & SCENE_END) != 0 && EntityKindMatches(row, entity->name)) {
                CreateActor(*entity, row);
            }
        }
        if (std::strcmp(entity->name, "player_dance") == 0) {
            musicStream.PlayTrack("sound\\music_win.ogg");
        } else if (std::strcmp(entity->name, "foot") == 0) {
            PlaySamplePlain(SAMPLE_FOOT, 0);
        }
    }
    player = nullptr;
}

}  // namespace

void EnterEndSequence() {
    if (gameState != GAME_END) {
        LoadEndScene();
    }
    renderer.fadeAlpha = 1.0f;
    DeleteAllActors();
    BuildEndActors();
}

void LoseLife(LifeLostCause cause) {
    const Vec3 at = player != nullptr ? player->position : camera.position;
    PlaySampleAt(SAMPLE_DIE, at);
    lives -= 1;
    PrintLifeLost(cause, lives);
    StartLevel();
}

// ---- The play tick -------------------------------------------------------------------------

namespace {

void RemoveKeys() {
    for (int slot = 0; slot < kMaxActors; ++slot) {
        const Actor* actor = actorTable.slots[slot].get();
        if (actor != nullptr && std::strcmp(actor->kind, "key") == 0) {
            actorTable.Remove(slot);
            collisionSet.RemoveBody(slot);
        }
    }
}

bool AnyKeyLeft() {
    for (const std::unique_ptr<Actor>& actor : actorTable.slots) {
        if (actor && std::strcmp(actor->kind, "key") == 0) {
            return true;
        }
    }
    return false;
}

// Step 1: G ends the game (and the tick), O takes every key away, L uploads the lightmaps
// again. Only with the debug overlay on.
bool RunDebugKeys() {
    if (debugSwitches.overlay == 0) {
        return false;
    }
    if (TakeKey(kKeyDebugGameOver)) {
        lives = 0;
        StartLevel();
        return true;
    }
    if (TakeKey(kKeyDebugOpenExit)) {
        RemoveKeys();
        if (!AnyKeyLeft()) {
            StartExitOpening();
        }
    }
    if (TakeKey(kKeyDebugLightmaps)) {
        levelLocation.lightmaps.Upload();
    }
    return false;
}

// Step 4 while paused: the camera circles the player 150 units away, bobbing up and down.
void OrbitCamera() {
    camera.position = player->position;
    camera.rotation.y = orbitClock * 20.0f;
    camera.rotation.x = Sin(orbitClock * 0.5f) * 25.0f;
    camera.MoveDown(-5.0f);
    camera.MoveForward(-150.0f);
    orbitClock += kOrbitClockStep;
}

// Step 6: the air runs down, or after the finish is counted into the score with a blip every
// fourth tick. True when the tank is empty: the next level or a lost life ends the tick.
bool RunAir() {
    if (levelComplete == 0) {
        air -= kAirPerTick;
    } else {
        air -= kAirCountedPerTick;
        AwardScore(kPointsPerCount);
        if (blipCountdown == 0) {
            blipCountdown = kBlipInterval;
            PlaySampleAt(SAMPLE_BLIP, camera.position, air * 0.02f + 0.2f);
        } else {
            --blipCountdown;
        }
    }
    if (air > 0.0f) {
        return false;
    }
    if (levelComplete != 0) {
        PrintLevelCompleted(levelNumber, score);
        ++levelNumber;
        StartLevel();
    } else {
        LoseLife(LIFE_LOST_AIR);
    }
    return true;
}

}  // namespace

void PlayTick() {
    if (RunDebugKeys()) {
        return;
    }
    if (TakeKey(kKeyPause)) {
        orbitMode = orbitMode != 0 ? 0 : 1;
        orbitClock = 0.0f;
    }
    FadeOut();
    if (orbitMode != 0) {
        if (player != nullptr) {
            OrbitCamera();
        }
        return;
    }
    sceneClock += kTickSeconds;
    if (player != nullptr && RunAir()) {
        return;
    }
    particleSystem.Update();
    PlayerInputAndMotion();
    if (PlayerSolidCollisions() || ActorContacts()) {
        return;
    }
    PlaceFollowCamera();
    if (onGround != 0 && player != nullptr) {
        lastGround = player->position;
    }
    RunAmbientEmitters();
    UpdateActors();
    soundSystem.SetListener(&camera.position, &camera.rotation);
}

// ---- The end-sequence tick -----------------------------------------------------------------

namespace {

// The first key flag set among 13 and 30 to 149 (Shift, Control, Alt, Pause, Caps Lock and
// the IME keys do not count); -1 when none is.
int FirstLeavingKey() {
    for (int key = 13; key <= 149; ++key) {
        if (key >= 14 && key <= 29) {
            continue;
        }
        if (renderer.input.keys[key] != 0) {
            return key;
        }
    }
    return -1;
}

// Back to the title: the end scene emptied, the title's texture set loaded again.
void LeaveEndSequence() {
    gameState = GAME_TITLE;
    endLocation.Clear();
    if (gameHooks.purgeTextures != nullptr) {
        gameHooks.purgeTextures();
    }
    PreloadTextureSet(titleLocation);
    std::memset(renderer.input.keys, 0, sizeof renderer.input.keys);
    DiscardDueTicks();
    levelNamePanel.SetLabelf(0, "%s", titleLocation.name);
    levelNamePanel.Build();
    sceneClock = 0.0f;
}

}  // namespace

void EndSequenceTick() {
    sceneClock += kTickSeconds;
    camera.position = {5.6f, 206.2f, 1080.9f};
    camera.LookAt(0.0f, 120.0f, 0.0f);
    renderer.view.fieldOfView = 20.0f;
    FadeOut();
    if (sceneClock > kEndLeaveAfter) {
        const int key = FirstLeavingKey();
        if (key >= 0) {
            renderer.input.keys[key] = 0;
            LeaveEndSequence();
            return;
        }
    }
    particleSystem.Update();
    UpdateEndSequenceActors();
}
