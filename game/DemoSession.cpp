// SPDX-License-Identifier: GPL-3.0-or-later
// The demo session: starting a recording or a playback, the keys round each tick, the hash
// lines, and the end of a demo with its console lines.
//
// Sections: names and files - starting - the keys of a tick - ending - the tick hooks.
#include "game/DemoSession.h"

#include "base/Console.h"
#include "base/WorkerCount.h"
#include "game/FlowLines.h"
#include "game/GameFlow.h"
#include "game/LevelLoad.h"
#include "game/StateHash.h"
#include "resources/PackageSystem.h"

#include <cstdarg>

#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

DemoSession demoSession;

namespace {

// A tick's keys are stored as the demo's keys, bit for bit.
static_assert(int{TICK_KEY_UP} == int{DEMO_KEY_UP} && int{TICK_KEY_DOWN} == int{DEMO_KEY_DOWN} &&
              int{TICK_KEY_LEFT} == int{DEMO_KEY_LEFT} && int{TICK_KEY_RIGHT} == int{DEMO_KEY_RIGHT} &&
              int{TICK_KEY_JUMP} == int{DEMO_KEY_JUMP} && int{TICK_KEY_PAUSE} == int{DEMO_KEY_PAUSE});

constexpr int32_t kRecordingLives = 3;

// A demo's expect is a flow outcome by number.
static_assert(int{DEMO_EXPECT_COMPLETED} == int{FLOW_OUTCOME_COMPLETED} &&
              int{DEMO_EXPECT_LIFE_LOST} == int{FLOW_OUTCOME_LIFE_LOST} &&
              int{DEMO_EXPECT_GAME_OVER} == int{FLOW_OUTCOME_GAME_OVER});

void CopyName(char* field, size_t bytes, const char* text) {
    std::snprintf(field, bytes, "%s", text);
}

// The level file's bytes as the game reads them, hashed; false when it is missing.
bool HashLevelFile(PackageSystem* files, uint32_t level, char* file, size_t fileBytes, uint64_t* hash) {
    LevelPath(level, file, fileBytes);
    const uint8_t* bytes = files->ReadFile(file, kMaxLocationFileBytes);
    if (bytes == nullptr) {
        return false;
    }
    *hash = Fnv1a64(bytes, files->size);
    files->Release();
    return true;
}


}  // namespace

// ---- starting ----

bool StartDemoLevel(GameState& g, uint32_t level, int32_t startLives, uint32_t startScore) {
    g.levelNumber = level;
    g.lives = startLives;
    g.score = startScore;
    g.orbitMode = 0;
    g.orbitClock = 0.0f;
    g.stickSteering = 0;
    g.camera.rotation = Vec3{};
    ++g.cameraMoves;
    // An outcome the game before left unread (a life lost in play) is not this start's.
    g.lastFlowOutcome = FLOW_OUTCOME_NONE;
    ReloadLevel(g);
    return g.gameState == GAME_PLAY && g.loadedLevel == level;
}

namespace {

void BeginSession(DemoSession& s, GameState& g, uint8_t mode, const char* name) {
    s.mode = mode;
    // A played demo's score is the demo's, never the player's record; a recording starts the
    // level afresh as the player's own game.
    g.demoInGame = mode == DEMO_PLAYING ? 1 : 0;
    if (mode == DEMO_RECORDING) {
        g.highScoreAtGameStart = g.highScore;
    }
    CopyName(s.name, sizeof s.name, name);
    s.level = g.levelNumber;
    s.tick = 0;
    s.nextHash = 0;
    s.run = 0;
    s.runUsed = 0;
    s.playTick = 0;
    s.result = DEMO_RESULT_NONE;
    s.differsAt = 0;
    s.outcome = DEMO_EXPECT_NONE;
    s.finishTick = 0;
    s.finishAir = 0.0f;
    s.collected.clear();
    g.lastFlowOutcome = FLOW_OUTCOME_NONE;
}

}  // namespace

// ---- the keys of a tick ----

TickInput PlayedInput(const DemoInput& d) {
    TickInput input;
    input.held = d.keys;
    input.hasStick = d.hasStick;
    if (d.hasStick != 0) {
        input.stickX = d.stickX;
        input.stickY = d.stickY;
    }
    return input;
}

DemoInput StoredDemoInput(const TickInput& in) {
    DemoInput input;
    input.keys = in.held & (DEMO_KEY_UP | DEMO_KEY_DOWN | DEMO_KEY_LEFT | DEMO_KEY_RIGHT | DEMO_KEY_JUMP |
                            DEMO_KEY_PAUSE);
    if (in.hasStick != 0 && (in.stickX != kStickCentre || in.stickY != kStickCentre)) {
        input.hasStick = 1;
        input.stickX = in.stickX;
        input.stickY = in.stickY;
    }
    return input;
}

namespace {


// The input of the next tick, walking the runs once.
DemoInput NextInput(DemoSession& s) {
    while (s.run < s.demo.runs.size() && s.runUsed >= s.demo.runs[s.run].ticks) {
        ++s.run;
        s.runUsed = 0;
    }
    if (s.run >= s.demo.runs.size()) {
        return DemoInput{};
    }
    ++s.runUsed;
    return s.demo.runs[s.run].input;
}

// ---- ending ----

bool LeftTheLevel(const DemoSession& s, const GameState& g) {
    return g.gameState != GAME_PLAY || g.levelNumber != s.level;
}

void FinishRecording(DemoSession& s) {
    s.demo.expect = s.outcome;
    s.mode = DEMO_IDLE;
    int error = 0;
    if (!SaveDemo(s.path, s.demo, &error)) {
        console.PrintfUnless(s.quiet != 0, "Demo %s: cannot write %s: %s", s.name, s.path, std::strerror(error));
        return;
    }
    console.PrintfUnless(s.quiet != 0, "Demo %s: recorded %s, %u ticks", s.name, s.path, s.demo.end);
}

void PrintEnd(const DemoSession& s, const GameState& g) {
    console.PrintfUnless(s.quiet != 0, "Demo %s: end at tick %u, level %u, lives %d, score %u", s.name, s.tick, g.levelNumber, g.lives, g.score);
    if (s.demo.expect != DEMO_EXPECT_NONE && s.outcome != s.demo.expect) {
        console.PrintfUnless(s.quiet != 0, "Demo %s: expected %s, but it ended with %s", s.name, DemoExpectName(s.demo.expect),
            s.outcome != DEMO_EXPECT_NONE ? DemoExpectName(s.outcome) : "nothing");
    }
}

void FinishPlayback(DemoSession& s, const GameState& g, uint8_t result) {
    s.result = result;
    s.endHash = GameStateHash(g);
    s.mode = DEMO_IDLE;
    PrintEnd(s, g);
}

// After a tick of playback: the hash line of this tick, then the end.
void CheckPlaybackTick(DemoSession& s, const GameState& g) {
    const Demo& d = s.demo;
    if (s.freshHashes != 0) {
        if (s.tick % kDemoHashInterval == 0) {
            s.collected.push_back(DemoHash{s.tick, GameStateHash(g)});
        }
    } else if (s.nextHash < d.hashes.size() && d.hashes[s.nextHash].tick == s.tick) {
        const bool same = d.hashes[s.nextHash].hash == GameStateHash(g);
        ++s.nextHash;
        if (!same) {
            s.result = DEMO_RESULT_DIFFERS;
            s.differsAt = s.tick;
            s.mode = DEMO_IDLE;
            console.PrintfUnless(s.quiet != 0, "Demo %s: differs from the game at tick %u", s.name, s.tick);
            return;
        }
    }
    // A demo ends at its end tick or when the game leaves its level, whichever comes first:
    // input after the game has left (a hand-written demo idling past the finish) is not
    // played, and the expect line is checked at that end.
    if (LeftTheLevel(s, g) || s.tick >= d.end) {
        FinishPlayback(s, g, DEMO_RESULT_ENDED);
    }
}

void CheckRecordingTick(DemoSession& s, const GameState& g) {
    if (s.tick % kDemoHashInterval == 0) {
        s.demo.hashes.push_back(DemoHash{s.tick, GameStateHash(g)});
    }
    if (LeftTheLevel(s, g)) {
        FinishRecording(s);
    }
}

// What the tick just did to the flow and the finish.
void NoteOutcome(DemoSession& s, GameState& g) {
    if (g.lastFlowOutcome != FLOW_OUTCOME_NONE) {
        s.outcome = g.lastFlowOutcome;
        g.lastFlowOutcome = FLOW_OUTCOME_NONE;
    }
    if (s.finishTick == 0 && g.levelComplete != 0 && !LeftTheLevel(s, g)) {
        s.finishTick = s.tick;
        s.finishAir = g.air;
    }
}

}  // namespace

bool ValidDemoName(const char* name) {
    if (name == nullptr || name[0] == '\0' || name[0] == '.') {
        return false;
    }
    const size_t length = strnlen(name, kDemoNameBytes);
    if (length >= static_cast<size_t>(kDemoNameBytes)) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        const char c = name[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.';
        if (!plain) {
            return false;
        }
    }
    return true;
}

bool LevelFileHash(PackageSystem* files, uint32_t level, uint64_t* hash) {
    char file[kLevelPathBytes];
    return HashLevelFile(files, level, file, sizeof file, hash);
}

bool CheckDemoLevel(PackageSystem* files, const Demo& demo, char* why, size_t bytes) {
    char file[kLevelPathBytes];
    uint64_t hash = 0;
    if (!HashLevelFile(files, demo.level, file, sizeof file, &hash)) {
        // Missing, or there but not a file that can be read (too large, not a regular file).
        char reason[128];
        std::snprintf(why, bytes, "%s %s", file, files->lastRead.Text(reason, sizeof reason));
        return false;
    }
    if (hash != demo.fileHash) {
        std::snprintf(why, bytes, "%s differs from the file it was made on", file);
        return false;
    }
    return true;
}

bool StartDemoRecording(DemoSession& s, GameState& g, const char* name, const char* path) {
    StopDemo(s, g);
    if (strnlen(path, kDemoPathBytes) >= static_cast<size_t>(kDemoPathBytes)) {
        console.PrintfUnless(s.quiet != 0, "Demo %s: the path of its file is too long", name);
        return false;
    }
    const uint32_t level = g.gameState == GAME_PLAY || g.gameState == GAME_END ? g.levelNumber : 1;
    Demo& d = s.demo;
    d.Clear();
    if (!HashLevelFile(g.files, level, d.file, sizeof d.file, &d.fileHash) ||
        !StartDemoLevel(g, level, kRecordingLives, 0)) {
        console.PrintfUnless(s.quiet != 0, "Demo %s: level %u cannot be loaded", name, level);
        return false;
    }
    d.level = level;
    d.lives = kRecordingLives;
    d.score = 0;
    BeginSession(s, g, DEMO_RECORDING, name);
    CopyName(s.path, sizeof s.path, path);
    return true;
}

bool StartDemoPlayback(DemoSession& s, GameState& g, const Demo& demo, const char* name) {
    StopDemo(s, g);
    s.demo = demo;
    if (!StartDemoLevel(g, demo.level, demo.lives, demo.score)) {
        console.PrintfUnless(s.quiet != 0, "Demo %s: level %u cannot be loaded", name, demo.level);
        return false;
    }
    BeginSession(s, g, DEMO_PLAYING, name);
    if (demo.end == 0) {
        FinishPlayback(s, g, DEMO_RESULT_ENDED);
    }
    return true;
}

DemoStart StartCheckedDemoPlayback(DemoSession& s, GameState& g, const Demo& demo, const char* name, char* why,
                                   size_t bytes) {
    char file[kLevelPathBytes];
    LevelPath(demo.level, file, sizeof file);
    if (g.files->ReadFile(file, kMaxLocationFileBytes) == nullptr) {
        char reason[128];
        std::snprintf(why, bytes, "%s %s", file, g.files->lastRead.Text(reason, sizeof reason));
        return DEMO_START_REFUSED;
    }
    // The bytes are the hashing thread's own: the load reads the file into the package
    // system's buffer again.
    const std::vector<uint8_t> level = g.files->TakeBytes();
    uint64_t hash = 0;
    std::thread hashing;
    if (WorkerCount() > 1) {
        try {
            hashing = std::thread([&level, &hash]() { hash = Fnv1a64(level.data(), level.size()); });
        } catch (const std::system_error&) {
            // No second thread to be had: the hash is taken here after the load.
        }
    }
    console.HoldEcho();
    const bool started = StartDemoPlayback(s, g, demo, name);
    if (hashing.joinable()) {
        hashing.join();
    } else {
        hash = Fnv1a64(level.data(), level.size());
    }
    const bool same = hash == demo.fileHash;
    if (!same) {
        StopDemo(s, g);
    }
    console.ReleaseEcho(same);
    if (!same) {
        std::snprintf(why, bytes, "%s differs from the file it was made on", file);
        return DEMO_START_REFUSED;
    }
    return started ? DEMO_START_PLAYING : DEMO_START_NOT_LOADED;
}

bool ContinueWithDemo(DemoSession& s, GameState& g, const Demo& demo, const char* name) {
    StopDemo(s, g);
    if (g.gameState != GAME_PLAY || g.levelNumber != demo.level) {
        console.PrintfUnless(s.quiet != 0, "Demo %s: the game is not at the start of level %u", name, demo.level);
        return false;
    }
    s.demo = demo;
    BeginSession(s, g, DEMO_PLAYING, name);
    if (demo.end == 0) {
        FinishPlayback(s, g, DEMO_RESULT_ENDED);
    }
    return true;
}

bool QueueDemoRecording(DemoSession& s, const char* name, const char* path) {
    if (strnlen(path, kDemoPathBytes) >= static_cast<size_t>(kDemoPathBytes)) {
        console.PrintfUnless(s.quiet != 0, "Demo %s: the path of its file is too long", name);
        return false;
    }
    s.pending = DEMO_RECORDING;
    CopyName(s.pendingName, sizeof s.pendingName, name);
    CopyName(s.pendingPath, sizeof s.pendingPath, path);
    return true;
}

void QueueDemoPlayback(DemoSession& s, const Demo& demo, const char* name) {
    s.pending = DEMO_PLAYING;
    s.pendingDemo = demo;
    CopyName(s.pendingName, sizeof s.pendingName, name);
}

void StopDemo(DemoSession& s, GameState& g) {
    s.pending = DEMO_IDLE;
    if (s.mode == DEMO_RECORDING) {
        FinishRecording(s);
    } else if (s.mode == DEMO_PLAYING) {
        FinishPlayback(s, g, DEMO_RESULT_STOPPED);
    }
}

void FinishRecordingOnExit(DemoSession& s) {
    if (s.mode == DEMO_RECORDING) {
        FinishRecording(s);
    }
}

void DemoBeforeTick(DemoSession& s, GameState& g, TickInput* input) {
    if (s.pending == DEMO_RECORDING) {
        s.pending = DEMO_IDLE;
        StartDemoRecording(s, g, s.pendingName, s.pendingPath);
    } else if (s.pending == DEMO_PLAYING) {
        s.pending = DEMO_IDLE;
        StartDemoPlayback(s, g, s.pendingDemo, s.pendingName);
    }
    s.playTick = s.mode != DEMO_IDLE && g.gameState == GAME_PLAY ? 1 : 0;
    if (s.playTick == 0) {
        return;
    }
    input->debug = 0;
    if (s.tick == 0) {
        // The state at the first tick: the generator as the demo holds it, or as the
        // recording finds it.
        if (s.mode == DEMO_PLAYING) {
            g.random = s.demo.random;
            g.airDrain = s.demo.airDrain;
        } else {
            s.demo.random = g.random;
            s.demo.airDrain = g.airDrain;
        }
    }
    if (s.mode == DEMO_RECORDING) {
        s.demo.AppendTick(StoredDemoInput(*input));
    } else {
        *input = PlayedInput(NextInput(s));
    }
}

void DemoAfterTick(DemoSession& s, GameState& g) {
    if (s.playTick == 0) {
        return;
    }
    s.playTick = 0;
    ++s.tick;
    NoteOutcome(s, g);
    if (s.mode == DEMO_PLAYING) {
        CheckPlaybackTick(s, g);
    } else if (s.mode == DEMO_RECORDING) {
        CheckRecordingTick(s, g);
    }
}

void PlayDemoHeadless(DemoSession& s, GameState& g, DemoTickWatch onTick, void* context) {
    while (s.mode == DEMO_PLAYING) {
        if (g.gameState != GAME_PLAY) {
            StopDemo(s, g);
            break;
        }
        TickInput input;
        DemoBeforeTick(s, g, &input);
        PlayTick(g, input);
        DemoAfterTick(s, g);
        const bool stop = onTick != nullptr && !onTick(s, g, context) && s.mode == DEMO_PLAYING;
        g.events.Clear();
        if (stop) {
            StopDemo(s, g);
            break;
        }
    }
}
