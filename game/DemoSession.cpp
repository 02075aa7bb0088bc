// SPDX-License-Identifier: GPL-3.0-or-later
// The demo session: starting a recording or a playback, the keys round each tick, the hash
// lines, and the end of a demo with its console lines.
//
// Sections: names and files - starting - the keys of a tick - ending - the tick hooks.
#include "game/DemoSession.h"

#include "base/Console.h"
#include "game/FlowLines.h"
#include "game/GameFlow.h"
#include "game/GameGlobals.h"
#include "game/LevelLoad.h"
#include "game/Random.h"
#include "game/StateHash.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "resources/PackageSystem.h"

#include <cstdio>
#include <cstring>

DemoSession demoSession;

namespace {

// The keys a demo holds, by their virtual-key codes.
struct DemoKeyCode {
    uint8_t bit;
    uint8_t key;
};
constexpr DemoKeyCode kDemoKeyCodes[] = {
    {DEMO_KEY_UP, 0x26},   {DEMO_KEY_DOWN, 0x28}, {DEMO_KEY_LEFT, 0x25},
    {DEMO_KEY_RIGHT, 0x27}, {DEMO_KEY_JUMP, 0x20}, {DEMO_KEY_PAUSE, 0x50},
};
constexpr int kDemoKeyCodeCount = sizeof(kDemoKeyCodes) / sizeof(kDemoKeyCodes[0]);
static_assert(kDemoKeyCodeCount <= sizeof(DemoSession::liveKeys));

// The debug keys of play (G, O, L), which no demo can hold.
constexpr uint8_t kDebugKeys[] = {0x47, 0x4F, 0x4C};

constexpr int32_t kRecordingLives = 3;

// A demo's expect is a flow outcome by number.
static_assert(int{DEMO_EXPECT_COMPLETED} == int{FLOW_OUTCOME_COMPLETED} &&
              int{DEMO_EXPECT_LIFE_LOST} == int{FLOW_OUTCOME_LIFE_LOST} &&
              int{DEMO_EXPECT_GAME_OVER} == int{FLOW_OUTCOME_GAME_OVER});

void CopyName(char* field, size_t bytes, const char* text) {
    std::snprintf(field, bytes, "%s", text);
}

// The level file's bytes as the game reads them, hashed; false when it is missing.
bool HashLevelFile(uint32_t level, char* file, size_t fileBytes, uint64_t* hash) {
    LevelPath(level, file, fileBytes);
    const uint8_t* bytes = packageSystem.ReadFile(file, kMaxLocationFileBytes);
    if (bytes == nullptr) {
        return false;
    }
    *hash = Fnv1a64(bytes, packageSystem.size);
    packageSystem.Release();
    return true;
}

}  // namespace

// ---- starting ----

bool StartDemoLevel(uint32_t level, int32_t startLives, uint32_t startScore) {
    gameState = GAME_TITLE;  // so StartLevel loads the file even when it is loaded already
    levelNumber = level;
    lives = startLives;
    score = startScore;
    orbitMode = 0;
    orbitClock = 0.0f;
    renderer.input.joystickSteering = 0;
    camera.rotation = Vec3{};
    StartLevel();
    return gameState == GAME_PLAY && loadedLevel == level;
}

namespace {

void BeginSession(uint8_t mode, const char* name) {
    demoSession.mode = mode;
    CopyName(demoSession.name, sizeof demoSession.name, name);
    demoSession.level = levelNumber;
    demoSession.tick = 0;
    demoSession.nextHash = 0;
    demoSession.run = 0;
    demoSession.runUsed = 0;
    demoSession.playTick = 0;
    demoSession.result = DEMO_RESULT_NONE;
    demoSession.differsAt = 0;
    demoSession.outcome = DEMO_EXPECT_NONE;
    demoSession.finishTick = 0;
    demoSession.finishAir = 0.0f;
    demoSession.collected.clear();
    lastFlowOutcome = FLOW_OUTCOME_NONE;
}

// ---- the keys of a tick ----

uint8_t* Keys() {
    return renderer.input.keys;
}

void ClearDebugKeys() {
    for (uint8_t key : kDebugKeys) {
        Keys()[key] = 0;
    }
}

DemoInput ReadLiveInput() {
    DemoInput input;
    for (const DemoKeyCode& k : kDemoKeyCodes) {
        if (Keys()[k.key] != 0) {
            input.keys |= k.bit;
        }
    }
    // The stick only counts when it was read and pushed out of its dead zone; otherwise the
    // tick does with it what it does without a pad.
    const InputState& in = renderer.input;
    if (in.stickRead != 0 && (in.stickX != 32767 || in.stickY != 32767)) {
        input.hasStick = 1;
        input.stickX = static_cast<uint16_t>(in.stickX > 65535 ? 65535 : in.stickX);
        input.stickY = static_cast<uint16_t>(in.stickY > 65535 ? 65535 : in.stickY);
    }
    return input;
}

// The input of the next tick, walking the runs once.
DemoInput NextInput() {
    DemoSession& s = demoSession;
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

void PutDemoInput(const DemoInput& input) {
    DemoSession& s = demoSession;
    InputState& in = renderer.input;
    for (int i = 0; i < kDemoKeyCodeCount; ++i) {
        s.liveKeys[i] = Keys()[kDemoKeyCodes[i].key];
        Keys()[kDemoKeyCodes[i].key] = (input.keys & kDemoKeyCodes[i].bit) != 0 ? 1 : 0;
    }
    s.liveStickRead = in.stickRead;
    s.liveStickX = in.stickX;
    s.liveStickY = in.stickY;
    in.stickRead = input.hasStick;
    if (input.hasStick != 0) {
        in.stickX = input.stickX;
        in.stickY = input.stickY;
    }
}

void GiveLiveInputBack() {
    DemoSession& s = demoSession;
    for (int i = 0; i < kDemoKeyCodeCount; ++i) {
        Keys()[kDemoKeyCodes[i].key] = s.liveKeys[i];
    }
    renderer.input.stickRead = s.liveStickRead;
    renderer.input.stickX = s.liveStickX;
    renderer.input.stickY = s.liveStickY;
}

// ---- ending ----

bool LeftTheLevel() {
    return gameState != GAME_PLAY || levelNumber != demoSession.level;
}

void FinishRecording() {
    DemoSession& s = demoSession;
    s.demo.expect = s.outcome;
    s.mode = DEMO_IDLE;
    int error = 0;
    if (!SaveDemo(s.path, s.demo, &error)) {
        console.Printf("Demo %s: cannot write %s: %s", s.name, s.path, std::strerror(error));
        return;
    }
    console.Printf("Demo %s: recorded %s, %u ticks", s.name, s.path, s.demo.end);
}

void PrintEnd() {
    const DemoSession& s = demoSession;
    console.Printf("Demo %s: end at tick %u, level %u, lives %d, score %u", s.name, s.tick, levelNumber, lives,
                   score);
    if (s.result == DEMO_RESULT_LEFT_EARLY) {
        console.Printf("Demo %s: the game left the level at tick %u, before the demo's end at %u", s.name, s.tick,
                       s.demo.end);
    }
    if (s.demo.expect != DEMO_EXPECT_NONE && s.outcome != s.demo.expect) {
        console.Printf("Demo %s: expected %s, but it ended with %s", s.name, DemoExpectName(s.demo.expect),
                       s.outcome != DEMO_EXPECT_NONE ? DemoExpectName(s.outcome) : "nothing");
    }
}

void FinishPlayback(uint8_t result) {
    demoSession.result = result;
    demoSession.endHash = GameStateHash();
    demoSession.mode = DEMO_IDLE;
    PrintEnd();
}

// After a tick of playback: the hash line of this tick, then the end.
void CheckPlaybackTick() {
    DemoSession& s = demoSession;
    const Demo& d = s.demo;
    if (s.freshHashes != 0) {
        if (s.tick % kDemoHashInterval == 0) {
            s.collected.push_back(DemoHash{s.tick, GameStateHash()});
        }
    } else if (s.nextHash < d.hashes.size() && d.hashes[s.nextHash].tick == s.tick) {
        const bool same = d.hashes[s.nextHash].hash == GameStateHash();
        ++s.nextHash;
        if (!same) {
            s.result = DEMO_RESULT_DIFFERS;
            s.differsAt = s.tick;
            s.mode = DEMO_IDLE;
            console.Printf("Demo %s: differs from the game at tick %u", s.name, s.tick);
            return;
        }
    }
    if (LeftTheLevel()) {
        FinishPlayback(s.tick == d.end ? DEMO_RESULT_ENDED : DEMO_RESULT_LEFT_EARLY);
    } else if (s.tick >= d.end) {
        FinishPlayback(DEMO_RESULT_ENDED);
    }
}

void CheckRecordingTick() {
    DemoSession& s = demoSession;
    if (s.tick % kDemoHashInterval == 0) {
        s.demo.hashes.push_back(DemoHash{s.tick, GameStateHash()});
    }
    if (LeftTheLevel()) {
        FinishRecording();
    }
}

// What the tick just did to the flow and the finish.
void NoteOutcome() {
    DemoSession& s = demoSession;
    if (lastFlowOutcome != FLOW_OUTCOME_NONE) {
        s.outcome = lastFlowOutcome;
        lastFlowOutcome = FLOW_OUTCOME_NONE;
    }
    if (s.finishTick == 0 && levelComplete != 0 && !LeftTheLevel()) {
        s.finishTick = s.tick;
        s.finishAir = air;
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

bool LevelFileHash(uint32_t level, uint64_t* hash) {
    char file[kLevelPathBytes];
    return HashLevelFile(level, file, sizeof file, hash);
}

bool CheckDemoLevel(const Demo& demo, char* why, size_t bytes) {
    char file[kLevelPathBytes];
    uint64_t hash = 0;
    if (!HashLevelFile(demo.level, file, sizeof file, &hash)) {
        // Missing, or there but not a file that can be read (too large, not a regular file).
        char reason[128];
        std::snprintf(why, bytes, "%s %s", file, packageSystem.lastRead.Text(reason, sizeof reason));
        return false;
    }
    if (hash != demo.fileHash) {
        std::snprintf(why, bytes, "%s differs from the file it was made on", file);
        return false;
    }
    return true;
}

bool StartDemoRecording(const char* name, const char* path) {
    StopDemo();
    if (strnlen(path, kDemoPathBytes) >= static_cast<size_t>(kDemoPathBytes)) {
        console.Printf("Demo %s: the path of its file is too long", name);
        return false;
    }
    const uint32_t level = gameState == GAME_PLAY || gameState == GAME_END ? levelNumber : 1;
    Demo& d = demoSession.demo;
    d.Clear();
    if (!HashLevelFile(level, d.file, sizeof d.file, &d.fileHash) ||
        !StartDemoLevel(level, kRecordingLives, 0)) {
        console.Printf("Demo %s: level %u cannot be loaded", name, level);
        return false;
    }
    d.level = level;
    d.lives = kRecordingLives;
    d.score = 0;
    BeginSession(DEMO_RECORDING, name);
    CopyName(demoSession.path, sizeof demoSession.path, path);
    return true;
}

bool StartDemoPlayback(const Demo& demo, const char* name) {
    StopDemo();
    demoSession.demo = demo;
    if (!StartDemoLevel(demo.level, demo.lives, demo.score)) {
        console.Printf("Demo %s: level %u cannot be loaded", name, demo.level);
        return false;
    }
    BeginSession(DEMO_PLAYING, name);
    if (demo.end == 0) {
        FinishPlayback(DEMO_RESULT_ENDED);
    }
    return true;
}

bool ContinueWithDemo(const Demo& demo, const char* name) {
    StopDemo();
    if (gameState != GAME_PLAY || levelNumber != demo.level) {
        console.Printf("Demo %s: the game is not at the start of level %u", name, demo.level);
        return false;
    }
    demoSession.demo = demo;
    BeginSession(DEMO_PLAYING, name);
    if (demo.end == 0) {
        FinishPlayback(DEMO_RESULT_ENDED);
    }
    return true;
}

bool QueueDemoRecording(const char* name, const char* path) {
    if (strnlen(path, kDemoPathBytes) >= static_cast<size_t>(kDemoPathBytes)) {
        console.Printf("Demo %s: the path of its file is too long", name);
        return false;
    }
    demoSession.pending = DEMO_RECORDING;
    CopyName(demoSession.pendingName, sizeof demoSession.pendingName, name);
    CopyName(demoSession.pendingPath, sizeof demoSession.pendingPath, path);
    return true;
}

void QueueDemoPlayback(const Demo& demo, const char* name) {
    demoSession.pending = DEMO_PLAYING;
    demoSession.pendingDemo = demo;
    CopyName(demoSession.pendingName, sizeof demoSession.pendingName, name);
}

void StopDemo() {
    demoSession.pending = DEMO_IDLE;
    if (demoSession.mode == DEMO_RECORDING) {
        FinishRecording();
    } else if (demoSession.mode == DEMO_PLAYING) {
        FinishPlayback(DEMO_RESULT_STOPPED);
    }
}

void FinishRecordingOnExit() {
    if (demoSession.mode == DEMO_RECORDING) {
        FinishRecording();
    }
}

void DemoBeforeTick() {
    DemoSession& s = demoSession;
    if (s.pending == DEMO_RECORDING) {
        s.pending = DEMO_IDLE;
        StartDemoRecording(s.pendingName, s.pendingPath);
    } else if (s.pending == DEMO_PLAYING) {
        s.pending = DEMO_IDLE;
        StartDemoPlayback(s.pendingDemo, s.pendingName);
    }
    s.playTick = s.mode != DEMO_IDLE && gameState == GAME_PLAY ? 1 : 0;
    if (s.playTick == 0) {
        return;
    }
    ClearDebugKeys();
    if (s.tick == 0) {
        // The state at the first tick: the generator as the demo holds it, or as the
        // recording finds it.
        if (s.mode == DEMO_PLAYING) {
            randomState = s.demo.random;
        } else {
            s.demo.random = randomState;
        }
    }
    if (s.mode == DEMO_RECORDING) {
        s.demo.AppendTick(ReadLiveInput());
    } else {
        PutDemoInput(NextInput());
    }
}

void DemoAfterTick() {
    DemoSession& s = demoSession;
    if (s.playTick == 0) {
        return;
    }
    s.playTick = 0;
    if (s.mode == DEMO_PLAYING) {
        GiveLiveInputBack();
    }
    ++s.tick;
    NoteOutcome();
    if (s.mode == DEMO_PLAYING) {
        CheckPlaybackTick();
    } else if (s.mode == DEMO_RECORDING) {
        CheckRecordingTick();
    }
}

void PlayDemoHeadless() {
    while (demoSession.mode == DEMO_PLAYING) {
        if (gameState != GAME_PLAY) {
            StopDemo();
            break;
        }
        DemoBeforeTick();
        PlayTick();
        DemoAfterTick();
    }
}
