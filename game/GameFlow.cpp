// SPDX-License-Identifier: GPL-3.0-or-later
// The game's state machine and the ticks of play and of the end sequence.
//
// Determinism: a tick reads nothing but the game's state record (the flow values, the actors,
// the collision set, the particles, the camera the rules place and the random generator), the
// level it plays in and the tick's input. It never reads the wall clock, the frame rate or
// anything else outside the game, so the same level and the same input tick by tick always
// give the same game. (Loads drop the main loop's due ticks through a hook; that changes when
// ticks run, never what one does.)
//
// Sections: score; level sequence and end sequence; the play tick and its steps; the
// end-sequence tick.
#include "game/GameFlow.h"

#include "game/Actor.h"
#include "game/EntityKinds.h"
#include "game/FlowLines.h"
#include "game/GameHooks.h"
#include "game/GameSound.h"
#include "game/LevelLoad.h"
#include "game/ParticleSystem.h"
#include "game/PlaySteps.h"
#include "world/Location.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr float kTickSeconds = 0.02f;
constexpr float kAirPerTick = 0.0286f;      // a full tank lasts about 70 s
constexpr float kAirCountedPerTick = 0.8f;  // the count-down after the finish
constexpr uint32_t kPointsPerCount = 10;
constexpr uint32_t kBlipInterval = 3;       // ticks between blips: one every fourth tick
constexpr float kFadeStep = 0.1f;
constexpr float kOrbitClockStep = 0.05f;
constexpr float kEndLeaveAfter = 1.0f;      // seconds of the end sequence before a key acts
constexpr float kEndSceneFieldOfView = 20.0f;
constexpr Vec3 kEndSceneCamera{5.6f, 206.2f, 1080.9f};
constexpr Vec3 kEndSceneLookAt{0.0f, 120.0f, 0.0f};

const char* const kGameOverScene = "levels\\end.hlc";
const char* const kAllDoneScene = "levels\\done.hlc";
const char* const kWorldEndScene = "levels\\world.hlc";
constexpr float kWorldEndSeconds = 4.0f;    // the world's scene moves on by itself after this
constexpr uint32_t kWorldCount = 4;         // worlds of kLevelsPerWorld levels; the last ends the game

bool IsTitleState(const GameState& g) {
    return g.gameState != GAME_PLAY && g.gameState != GAME_END;
}

// A key that acts once per press: true when it is flagged, and it is reported as taken.
bool TakeKey(GameState& g, const TickInput& input, uint8_t key) {
    if ((input.held & key) == 0 || (g.taken & key) != 0) {
        return false;
    }
    g.taken |= key;
    return true;
}

bool TakeDebugKey(GameState& g, const TickInput& input, uint8_t key) {
    if ((input.debug & key) == 0 || (g.takenDebug & key) != 0) {
        return false;
    }
    g.takenDebug |= key;
    return true;
}

void SetEndScene(GameState& g, const char* file) {
    std::memset(g.endSceneFile, 0, sizeof g.endSceneFile);
    std::snprintf(g.endSceneFile, sizeof g.endSceneFile, "%s", file);
}

void PrintNewHighScoreIfBeaten(GameState& g) {
    if (g.demoInGame == 0 && g.score > g.highScoreAtGameStart) {
        PrintNewHighScore(g, g.highScore);
    }
}

void LeaveEndSequence(GameState& g);

// A level that cannot be played ends the game: back to the title, and the score of a game cut
// short is no record (the high score goes back to what it was when the game began, so none is
// saved).
void AbandonGame(GameState& g) {
    DeleteAllActors(g);
    g.highScore = g.highScoreAtGameStart;
    LeaveEndSequence(g);
}

void FadeOut(GameState& g) {
    if (g.fadeAlpha > 0.0f) {
        g.fadeAlpha -= kFadeStep;
    }
}

// The outputs of the tick before it: the keys it took and the input reset.
void BeginTick(GameState& g) {
    g.taken = 0;
    g.takenDebug = 0;
    g.takenLeavingKey = 0;
    g.inputReset = 0;
}

}  // namespace

// ---- Score ---------------------------------------------------------------------------------

void AwardScore(GameState& g, uint32_t points) {
    g.score += points;
    if (g.demoInGame == 0 && g.score > g.highScore) {
        g.highScore = g.score;
    }
}

// ---- Level sequence and end sequence -------------------------------------------------------

void NewGame(GameState& g) {
    g.lives = 3;
    g.levelNumber = 1;
    g.score = 0;
    g.highScoreAtGameStart = g.highScore;
    g.demoInGame = 0;
    if (g.hooks != nullptr && g.hooks->showLoading != nullptr) {
        g.hooks->showLoading(0.0f);
    }
    StartLevel(g);
}

void StartLevel(GameState& g) {
    if (IsTitleState(g) || g.levelNumber != g.loadedLevel) {
        const LevelLoadResult loaded = LoadLevel(g);
        if (loaded == LEVEL_BROKEN) {
            AbandonGame(g);
            return;
        }
        if (loaded == LEVEL_MISSING) {
            SetEndScene(g, kAllDoneScene);
            PrintAllLevelsDone(g, g.score);
            PrintNewHighScoreIfBeaten(g);
            EnterEndSequence(g);
            return;
        }
    }
    if (g.lives <= 0) {
        SetEndScene(g, kGameOverScene);
        PrintGameOver(g, g.score);
        PrintNewHighScoreIfBeaten(g);
        EnterEndSequence(g);
        return;
    }
    BuildLevelActors(g);
    PrintLevelStarted(g, g.levelNumber, g.level->name);
}

void ReturnToTitle(GameState& g) {
    AbandonGame(g);
}

void ReloadLevel(GameState& g) {
    g.gameState = GAME_TITLE;  // StartLevel then loads the file even when it is loaded already
    StartLevel(g);
}

namespace {

// The scene itself, once per entry: its location, lights, name, texture set; no music.
void LoadEndScene(GameState& g) {
    g.gameState = GAME_END;
    g.sceneClock = 0.0f;
    // A missing file is not an error: the scene is empty and a key press leaves it.
    Location* scene = g.WritableEndScene();
    scene->Load(g.files, g.endSceneFile);
    scene->lightmaps.Build(*scene, true);
    g.particles.Clear();
    PreloadTextureSet(g, *g.endScene);
    DiscardDueTicks(g);
    StopMusic(g);
}

// The end sequence's actors: the prop, the dancer (with the winning music) and the foot
// (with its sound). There is no controllable player.
void BuildEndActors(GameState& g) {
    const Location& scene = *g.endScene;
    for (int e = 0; e < scene.entityCount; ++e) {
        const LocationEntity* entity = scene.entities[e].get();
        if (entity == nullptr) {
            continue;
        }
        for (const EntityKind& row : kEntityKinds) {
            if ((row.scenes & SCENE_END) != 0 && EntityKindMatches(row, entity->name)) {
                CreateActor(g, scene, *entity, row);
            }
        }
        if (std::strcmp(entity->name, "player_dance") == 0) {
            PlayMusic(g, "sound\\music_win.ogg");
        } else if (std::strcmp(entity->name, "foot") == 0) {
            PlaySamplePlain(g, SAMPLE_FOOT, 0);
        }
    }
    g.hasPlayer = 0;
}

}  // namespace

namespace {

// After the last level of a world that is not the last: its "complete" scene with the score.
void EnterWorldEnd(GameState& g, uint32_t world) {
    SetEndScene(g, kWorldEndScene);
    g.worldEnd = world;
    PrintWorldComplete(g, world, g.score);
    EnterEndSequence(g);
}

}  // namespace

void EnterEndSequence(GameState& g) {
    if (g.gameState != GAME_END) {
        LoadEndScene(g);
    }
    g.fadeAlpha = 1.0f;
    DeleteAllActors(g);
    BuildEndActors(g);
}

void LoseLife(GameState& g, LifeLostCause cause) {
    const Actor* player = g.Player();
    const Vec3 at = player != nullptr ? player->position : g.camera.position;
    PlaySampleAt(g, SAMPLE_DIE, at);
    g.lives -= 1;
    PrintLifeLost(g, cause, g.lives);
    StartLevel(g);
}

// ---- The play tick -------------------------------------------------------------------------

namespace {

void RemoveKeys(GameState& g) {
    for (int slot = 0; slot < kMaxActors; ++slot) {
        const Actor* actor = g.actors.slots[slot].get();
        if (actor != nullptr && std::strcmp(actor->kind, "key") == 0) {
            g.actors.Remove(slot);
            g.collision.RemoveBody(slot);
        }
    }
}

bool AnyKeyLeft(const GameState& g) {
    for (const std::unique_ptr<Actor>& actor : g.actors.slots) {
        if (actor && std::strcmp(actor->kind, "key") == 0) {
            return true;
        }
    }
    return false;
}

// G ends the game (and the tick), O takes every key away, L asks for the lightmaps to be
// uploaded again. The live game hands these keys in only with the debug overlay on.
bool RunDebugKeys(GameState& g, const TickInput& input) {
    if (input.debug == 0) {
        return false;
    }
    if (TakeDebugKey(g, input, TICK_DEBUG_GAME_OVER)) {
        g.lives = 0;
        StartLevel(g);
        return true;
    }
    if (TakeDebugKey(g, input, TICK_DEBUG_OPEN_EXIT)) {
        RemoveKeys(g);
        if (!AnyKeyLeft(g)) {
            StartExitOpening(g);
        }
    }
    if (TakeDebugKey(g, input, TICK_DEBUG_RELOAD_LIGHTMAPS)) {
        g.events.Add(EVENT_RELOAD_LIGHTMAPS);
    }
    return false;
}

// While paused the camera circles the player 150 units away, bobbing up and down.
void OrbitCamera(GameState& g, const Actor& player) {
    Camera& camera = g.camera;
    camera.position = player.position;
    camera.rotation.y = g.orbitClock * 20.0f;
    camera.rotation.x = Sin(g.orbitClock * 0.5f) * 25.0f;
    camera.MoveDown(-5.0f);
    camera.MoveForward(-150.0f);
    ++g.cameraMoves;
    g.orbitClock += kOrbitClockStep;
}

// The air runs down, or after the finish is counted into the score with a blip every fourth
// tick. True when the tank is empty: the next level or a lost life ends the tick.
bool RunAir(GameState& g) {
    if (g.levelComplete == 0) {
        // The rules' own drain unscaled, so every game without the assist is as it was.
        g.air -= g.airDrain >= 100 ? kAirPerTick : kAirPerTick * static_cast<float>(g.airDrain) / 100.0f;
    } else {
        g.air -= kAirCountedPerTick;
        AwardScore(g, kPointsPerCount);
        if (g.blipCountdown == 0) {
            g.blipCountdown = kBlipInterval;
            PlaySampleAt(g, SAMPLE_BLIP, g.camera.position, g.air * 0.02f + 0.2f);
        } else {
            --g.blipCountdown;
        }
    }
    if (g.air > 0.0f) {
        return false;
    }
    if (g.levelComplete != 0) {
        PrintLevelCompleted(g, g.levelNumber, g.score);
        const uint32_t world = LevelWorld(g.levelNumber);
        const bool lastOfWorld = g.levelNumber % kLevelsPerWorld == 0 && world < kWorldCount;
        ++g.levelNumber;
        if (lastOfWorld) {
            EnterWorldEnd(g, world);
        } else {
            StartLevel(g);
        }
    } else {
        LoseLife(g, LIFE_LOST_AIR);
    }
    return true;
}

}  // namespace

void PlayTick(GameState& g, const TickInput& input) {
    BeginTick(g);
    if (RunDebugKeys(g, input)) {
        return;
    }
    if (TakeKey(g, input, TICK_KEY_PAUSE)) {
        g.orbitMode = g.orbitMode != 0 ? 0 : 1;
        g.orbitClock = 0.0f;
    }
    FadeOut(g);
    if (g.orbitMode != 0) {
        if (const Actor* player = g.Player()) {
            OrbitCamera(g, *player);
        }
        return;
    }
    g.sceneClock += kTickSeconds;
    if (g.Player() != nullptr && RunAir(g)) {
        return;
    }
    g.particles.Update(&g.random);
    PlayerInputAndMotion(g, input);
    if (PlayerSolidCollisions(g) || ActorContacts(g)) {
        return;
    }
    PlaceFollowCamera(g);
    if (g.onGround != 0 && g.Player() != nullptr) {
        g.lastGround = g.Player()->position;
    }
    RunAmbientEmitters(g);
    UpdateActors(g);
}

// ---- The end-sequence tick -----------------------------------------------------------------

namespace {

// Back to the title: the end scene emptied, every key flag cleared, and the title's texture
// set and name asked for.
void LeaveEndSequence(GameState& g) {
    g.gameState = GAME_TITLE;
    g.worldEnd = 0;
    g.WritableEndScene()->Clear();
    if (g.hooks != nullptr && g.hooks->purgeTextures != nullptr) {
        g.hooks->purgeTextures();
    }
    g.events.Add(EVENT_LEFT_END_SEQUENCE);
    g.inputReset = 1;
    DiscardDueTicks(g);
    g.sceneClock = 0.0f;
}

// From a world's scene on to the next world's first level (g.levelNumber already names it):
// the scene emptied, then the level started as after any completed level. With no such level
// the set is done and the all-done scene follows.
void LeaveWorldEnd(GameState& g) {
    g.worldEnd = 0;
    g.WritableEndScene()->Clear();
    g.sceneClock = 0.0f;
    StartLevel(g);
}

}  // namespace

void EndSequenceTick(GameState& g, const TickInput& input) {
    BeginTick(g);
    g.sceneClock += kTickSeconds;
    g.camera.position = kEndSceneCamera;
    g.camera.LookAt(kEndSceneLookAt.x, kEndSceneLookAt.y, kEndSceneLookAt.z);
    g.fieldOfView = kEndSceneFieldOfView;
    ++g.cameraMoves;
    FadeOut(g);
    const bool leaving = g.sceneClock > kEndLeaveAfter && input.leavingKey != 0;
    if (leaving) {
        g.takenLeavingKey = 1;
    }
    if (g.worldEnd != 0 && (leaving || g.sceneClock > kWorldEndSeconds)) {
        LeaveWorldEnd(g);
        return;
    }
    if (leaving) {
        LeaveEndSequence(g);
        return;
    }
    g.particles.Update(&g.random);
    UpdateEndSequenceActors(g);
}
