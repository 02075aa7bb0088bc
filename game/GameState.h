// SPDX-License-Identifier: GPL-3.0-or-later
// The simulation as a value: one record holds everything a game tick reads or writes (the
// flow, the level, lives, score and air, the actors and their collision bodies, the particle
// pool, the random generator, the camera the rules place), and one record holds what the
// player did in that tick. A tick is a function of the two and the level it plays in, so the
// same input gives the same game, and a copy of a state is an independent simulation: the
// locations and models it points to are shared and only read while it plays.
//
// What a tick wants heard or shown outside the rules (a sound, a music change, a flow line, a
// lightmap reload) leaves it as events in the state's event list. The live game's owner plays
// them after each tick; a second simulation (a ghost, a verifier) drops them, so it is silent.
//
// Sections: the tick input; the events; the state record.
#pragma once

#include "base/Camera.h"
#include "base/VectorMath.h"
#include "game/Actor.h"
#include "game/ParticleSystem.h"
#include "world/CollisionSet.h"

#include <cstdint>
#include <memory>

struct GameHooks;
struct Location;
struct PackageSystem;

// ---- the tick input ------------------------------------------------------------------------

// The game's keys as bits. The six of the demo format come first, in its order.
enum TickKey : uint8_t {
    TICK_KEY_UP = 0x01,
    TICK_KEY_DOWN = 0x02,
    TICK_KEY_LEFT = 0x04,
    TICK_KEY_RIGHT = 0x08,
    TICK_KEY_JUMP = 0x10,
    TICK_KEY_PAUSE = 0x20,
};

// The debug keys of play (G, O, L); the live game sets them only with the debug overlay on.
enum TickDebugKey : uint8_t {
    TICK_DEBUG_GAME_OVER = 0x01,
    TICK_DEBUG_OPEN_EXIT = 0x02,
    TICK_DEBUG_RELOAD_LIGHTMAPS = 0x04,
};

constexpr uint16_t kStickCentre = 32767;

// What the player does in one tick. `held` is the key's flag as the tick finds it: down, or
// gone down since the previous tick even when it was let go before this one (so a tap shorter
// than a tick is seen once). Keys that act once per press (jump, pause, the debug keys, the end
// sequence's leaving key) are reported back in GameState::taken, and their owner clears the
// flag until the key goes down again (or the keyboard repeats it).
struct TickInput {
    uint8_t held = 0;          // TickKey bits
    uint8_t pressed = 0;       // TickKey bits that went down since the previous tick
    uint8_t hasStick = 0;      // the stick was read: its axes below count
    uint16_t stickX = kStickCentre;  // 0..65535, centre 32767
    uint16_t stickY = kStickCentre;
    uint8_t debug = 0;         // TickDebugKey bits
    uint8_t leavingKey = 0;    // a key that leaves the end sequence is flagged
};

// ---- the events ----------------------------------------------------------------------------

enum GameEventKind : uint8_t {
    EVENT_SOUND_AT = 0,        // sample at a world position, heard from the state's camera
    EVENT_SOUND_PLAIN,         // sample on a source, unpositioned
    EVENT_MUSIC_PLAY,          // the track named in text, looping
    EVENT_MUSIC_STOP,
    EVENT_FLOW_LINE,           // one console line of the flow ("Level 1: ...")
    EVENT_RELOAD_LIGHTMAPS,    // the level's lightmap sheets uploaded again
    EVENT_LEFT_END_SEQUENCE,   // back to the title: its texture set and name are wanted
};

constexpr int kGameEventTextBytes = 96;
constexpr int kMaxGameEvents = 32;  // one tick asks for a handful; more are dropped

struct GameEvent {
    uint8_t kind = EVENT_SOUND_AT;
    int16_t sample = 0;        // sounds: the sample number
    int16_t source = 0;        // plain sounds: the source
    float pitch = 1.0f;        // positioned sounds
    Vec3 position;             // positioned sounds: where
    Vec3 listener;             // positioned sounds: the camera's position and angles then
    Vec3 listenerAngles;
    char text[kGameEventTextBytes] = {};  // music: the track; flow lines: the line
};

struct GameEvents {
    GameEvent list[kMaxGameEvents];
    int count = 0;
    int dropped = 0;           // asked for with the list full

    // A new event at the end, or null (counted as dropped) when the list is full.
    GameEvent* Add(uint8_t kind);
    void Clear();
};

// ---- the state record ----------------------------------------------------------------------

enum GameStateValue : uint8_t {
    GAME_TITLE = 0,   // any value other than 1 and 2 counts as the title
    GAME_PLAY = 1,
    GAME_END = 2,
};

// The last turn of the flow that ends an attempt at a level (a life lost, the level completed,
// the game over), for whoever follows a play (the demo player).
enum FlowOutcome : uint8_t {
    FLOW_OUTCOME_NONE = 0,
    FLOW_OUTCOME_COMPLETED = 1,
    FLOW_OUTCOME_LIFE_LOST = 2,
    FLOW_OUTCOME_GAME_OVER = 3,
};

constexpr int kEndSceneFileBytes = 256;

// Set in every copy of a state: the location it points to is another state's, read while the
// copy plays in it, and the copy loads into a location of its own instead of writing it.
struct BorrowMark {
    uint8_t borrowed = 0;

    BorrowMark() = default;
    BorrowMark(const BorrowMark&) : borrowed(1) {}
    BorrowMark& operator=(const BorrowMark&) {
        borrowed = 1;
        return *this;
    }
};
constexpr int kGameSampleCount = 10;  // the game's samples are numbered 1 to 10

struct GameState {
    // Flow.
    uint8_t gameState = GAME_TITLE;  // GameStateValue
    uint32_t levelNumber = 0;    // level to play; a new game sets 1, a completed level adds 1
    uint32_t loadedLevel = 0;    // level whose location is in *level
    int32_t lives = 3;           // a new game sets 3
    uint32_t score = 0;
    uint32_t highScore = 0;      // raised with the score; the player's record keeps it
    uint32_t highScoreAtGameStart = 0;  // a game that ends above it says so
    // A demo has played in this game since it began: its score is no record of the player's
    // (the high score stays and no "New high score" is said). A new game clears it.
    uint8_t demoInGame = 0;
    float air = 100.0f;          // 100 at every level (re)start
    uint32_t levelComplete = 0;  // the finish was touched: the air count-down runs
    uint32_t blipCountdown = 0;  // ticks to the next count-down blip (3 down to 0)
    float sceneClock = 0.0f;     // seconds of scene time, +0.02 per tick
    uint8_t orbitMode = 0;       // paused, the camera orbits the player
    float orbitClock = 0.0f;     // +0.05 per orbit tick
    char endSceneFile[kEndSceneFileBytes] = "levels\\end.hlc";  // or "levels\\done.hlc", "levels\\world.hlc"
    uint32_t worldEnd = 0;       // the world whose "complete" scene shows (0: none); then its next level
    uint8_t lastFlowOutcome = FLOW_OUTCOME_NONE;  // FlowOutcome, until its reader takes it
    uint32_t levelStarts = 0;    // level (re)starts so far, for the view (never hashed)

    // The player: the actor in playerSlot when hasPlayer is set (slot and collision slot).
    uint8_t hasPlayer = 0;
    uint32_t playerSlot = 0;
    uint8_t onGround = 0;        // the player stood on something this tick
    uint8_t onConveyor = 0;      // ... on a conveyor
    Vec3 lastGround;             // position at the end of the last tick on the ground
    uint8_t stickSteering = 0;   // the stick held the run key last tick; released this one

    uint32_t random = 1;         // the one pseudo-random generator (game/Random.h)
    // The air drained a tick in percent of the rules' own (the air assist, 50 to 100). A rule:
    // demos record it and the hash holds it when it is not 100.
    uint8_t airDrain = 100;
    ActorTable actors;
    CollisionSet collision;
    ParticleSystem particles;

    // The camera the rules place (follow camera, orbit, end scene) and the view it asks for.
    // The stick steers relative to its yaw, so it is part of the simulation.
    Camera camera;
    float fieldOfView = 20.0f;
    uint32_t cameraMoves = 0;    // counts the rules' placements of the camera, for the view
    float fadeAlpha = 0.0f;      // the flash over the picture, fading by 0.1 per tick
    float fadeColour[3] = {1.0f, 1.0f, 1.0f};

    // Outputs of the last tick: what it asked for, and the once-per-press keys it took.
    GameEvents events;
    uint8_t taken = 0;           // TickKey bits
    uint8_t takenDebug = 0;      // TickDebugKey bits
    uint8_t takenLeavingKey = 0;
    uint8_t inputReset = 0;      // every key flag is to be cleared (back at the title)
    uint32_t sampleRequests[kGameSampleCount + 1] = {};  // per sample number (0 unused)

    // What the state plays in: the locations levels and end scenes load into (the live game's
    // are the program's own; a simulation's are held in ownLevel and ownEndScene), the files
    // they are read from and the hooks of the live game (null: none). A copy shares them until
    // it loads a level or an end scene of its own.
    Location* level = nullptr;
    Location* endScene = nullptr;
    std::shared_ptr<Location> ownLevel;
    std::shared_ptr<Location> ownEndScene;
    BorrowMark levelBorrowed;
    BorrowMark endSceneBorrowed;
    PackageSystem* files = nullptr;
    const GameHooks* hooks = nullptr;

    GameState();

    // The player's actor, or null.
    Actor* Player();
    const Actor* Player() const;
    // Everything back to a new game's values (nothing loaded, no actors, no events), in the
    // same locations, files and hooks: what the state plays in stays.
    void Reset();
    // The location a load may write: this state's own (made now for a copy that shares
    // another state's).
    Location* WritableLevel();
    Location* WritableEndScene();
};

// A simulation of its own: a state with its own level and end-scene locations, reading
// through the given package system and showing nothing.
struct Simulation {
    GameState state;

    explicit Simulation(PackageSystem* files);
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;
};
