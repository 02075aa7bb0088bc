// SPDX-License-Identifier: GPL-3.0-or-later
// Time attack: the run's recording, its timer and splits, the ghost beside it, the finish and
// the record.
//
// Sections: helpers; the records; the ghost; the race; the ticks.
#include "game/TimeAttack.h"

#include "game/DemoSession.h"

#include "base/Console.h"
#include "game/GameFlow.h"
#include "game/GameSound.h"
#include "game/LevelLoad.h"
#include "game/StateHash.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// ---- helpers -------------------------------------------------------------------------------


// The live state put back at the level's start in place: what it plays in (its locations,
// files and hooks) stays, and its level start count moves on, so the HUD and the timer see a
// fresh start. The start's events (the level's music and line) come back with it.
void RestoreStart(GameState& g, const GameState& start) {
    Location* const keptLevel = g.level;
    Location* const keptEndScene = g.endScene;
    std::shared_ptr<Location> keptOwnLevel = g.ownLevel;
    std::shared_ptr<Location> keptOwnEndScene = g.ownEndScene;
    const uint8_t levelWasBorrowed = g.levelBorrowed.borrowed;
    const uint8_t endSceneWasBorrowed = g.endSceneBorrowed.borrowed;
    PackageSystem* const keptFiles = g.files;
    const GameHooks* const keptHooks = g.hooks;
    const uint32_t levelStarts = g.levelStarts + 1;
    g = start;
    g.level = keptLevel;
    g.endScene = keptEndScene;
    g.ownLevel = std::move(keptOwnLevel);
    g.ownEndScene = std::move(keptOwnEndScene);
    g.levelBorrowed.borrowed = levelWasBorrowed;
    g.endSceneBorrowed.borrowed = endSceneWasBorrowed;
    g.files = keptFiles;
    g.hooks = keptHooks;
    g.levelStarts = levelStarts;
}

// A state of its own beside the live one: a copy of the start that shares the start's level,
// with no hooks (nothing shown, no loading screen) and no events.
void QuietCopy(GameState* copy, const GameState& start) {
    *copy = start;
    copy->hooks = nullptr;
    copy->events.Clear();
}

bool LeftLevel(const GameState& g, uint32_t level) {
    return g.gameState != GAME_PLAY || g.levelNumber != level;
}

// One play tick of a demo in a quiet state, its events dropped.
void TickDemo(DemoSession& s, GameState& g) {
    TickInput input;
    DemoBeforeTick(s, g, &input);
    PlayTick(g, input);
    DemoAfterTick(s, g);
    g.events.Clear();
}

// Starts the demo in a copy of the level's start: its lives and score, its random generator
// at the first tick (the session sets it).
bool BeginDemoFrom(GameState* g, DemoSession* s, const GameState& start, const Demo& demo, const char* name) {
    QuietCopy(g, start);
    g->lives = demo.lives;
    g->score = demo.score;
    *s = DemoSession{};
    s->quiet = 1;
    return ContinueWithDemo(*s, *g, demo, name);
}

}  // namespace

// ---- how a run starts ----------------------------------------------------------------------

uint32_t TimeAttackSeed(uint32_t level) {
    // The level's number through FNV-1a, folded to 32 bits; never 0.
    const char tag[] = "halvek2 time attack";
    uint64_t hash = Fnv1a64(reinterpret_cast<const uint8_t*>(tag), sizeof tag - 1);
    hash = Fnv1a64Add(hash, &level, sizeof level);
    const uint32_t seed = static_cast<uint32_t>(hash ^ (hash >> 32));
    return seed != 0 ? seed : 1;
}

bool StartsAsTimeAttack(const Demo& demo, char* why, size_t bytes) {
    const uint32_t seed = TimeAttackSeed(demo.level);
    if (demo.lives != kTimeAttackLives || demo.score != 0 || demo.random != seed) {
        std::snprintf(why, bytes,
                      "the run does not start as time attack starts level %u (lives %d, score 0, random %u); "
                      "it starts with lives %d, score %u, random %u",
                      demo.level, static_cast<int>(kTimeAttackLives), seed, static_cast<int>(demo.lives), demo.score,
                      demo.random);
        return false;
    }
    return true;
}

bool PlayKeysAsTimeAttack(PackageSystem* files, const Demo& keys, Demo* run) {
    Simulation sim(files);
    TimeAttack attack;
    attack.quiet = 1;
    attack.ghostShown = 0;
    if (!StartTimeAttack(attack, sim.state, keys.level)) {
        return false;
    }
    sim.state.events.Clear();
    for (uint32_t t = 1; t <= keys.end && attack.phase == ATTACK_RACING; ++t) {
        TickInput input = PlayedInput(keys.InputAt(t));
        TimeAttackBeforeTick(attack, sim.state, &input);
        PlayTick(sim.state, input);
        TimeAttackAfterTick(attack, sim.state);
        sim.state.events.Clear();
    }
    if (attack.newRecord == 0) {
        return false;
    }
    *run = attack.record.demo;
    return true;
}

// ---- the records ---------------------------------------------------------------------------

bool RecordPath(const char* folder, uint32_t level, char* path, size_t bytes) {
    const int n = std::snprintf(path, bytes, "%s%02u.hdm", folder, level);
    return n > 0 && static_cast<size_t>(n) < bytes;
}

bool OldRecordPath(const char* folder, uint32_t level, char* path, size_t bytes) {
    const int n = std::snprintf(path, bytes, "%s%02u.old-level.hdm", folder, level);
    return n > 0 && static_cast<size_t>(n) < bytes;
}

bool TimeDemoFrom(const GameState& start, const Demo& demo, RunTiming* timer) {
    if (start.gameState != GAME_PLAY || start.levelNumber != demo.level) {
        return false;
    }
    GameState g;
    DemoSession s;
    if (!BeginDemoFrom(&g, &s, start, demo, "timed")) {
        return false;
    }
    RunTimingStart(timer, g);
    const uint32_t startsBefore = g.levelStarts;
    while (s.mode == DEMO_PLAYING && timer->finishTick == 0) {
        TickDemo(s, g);
        RunTimingAfterPlayTick(timer, g);
        if (g.levelStarts != startsBefore) {
            return false;  // a life lost on the way: no clean run
        }
    }
    return timer->finishTick != 0 && s.result != DEMO_RESULT_DIFFERS;
}

namespace {

// The level's record read and timed from the start; one that no longer reaches the finish on
// this level is renamed aside and marked.
void ReadRecord(TimeAttack& a) {
    a.record = TimeAttackRecord{};
    char path[kDemoPathBytes];
    if (a.recordsFolder.empty() || !RecordPath(a.recordsFolder.c_str(), a.level, path, sizeof path)) {
        return;
    }
    Demo demo;
    DemoError error;
    if (!LoadDemo(path, &demo, &error)) {
        if (error.line > 0) {
            console.PrintfUnless(a.quiet != 0, "Time attack: record %s: line %d: %s", path, error.line, error.message);
        } else if (std::strcmp(error.message, "is missing") != 0) {
            console.PrintfUnless(a.quiet != 0, "Time attack: record %s %s", path, error.message);
        }
        return;
    }
    char why[200];
    GhostTrack track;
    const bool sameLevel = demo.level == a.level && CheckDemoLevel(a.start.files, demo, why, sizeof why);
    if (!sameLevel || !BuildGhostTrack(a.start, demo, "record", &track) || track.clean == 0) {
        char aside[kDemoPathBytes];
        a.record.oldLevel = 1;
        if (OldRecordPath(a.recordsFolder.c_str(), a.level, aside, sizeof aside) && std::rename(path, aside) == 0) {
            console.PrintfUnless(a.quiet != 0, "Time attack: the record of level %u was made on an older level; kept as %s", a.level, aside);
        } else {
            console.PrintfUnless(a.quiet != 0, "Time attack: the record of level %u was made on an older level and cannot be moved aside: %s",
                a.level, std::strerror(errno));
        }
        return;
    }
    a.record.present = 1;
    a.record.ticks = track.finishTick;
    a.record.splits = track.splits;
    a.record.demo = demo;
    // The same play is the record's ghost.
    a.ghost.demo = demo;
    a.ghost.track = std::move(track);
    a.ghost.built = 1;
}

// ---- the ghost -----------------------------------------------------------------------------

// What is drawn of the state's hero, and the ghost's time.
GhostFrame FrameOf(const GameState& g, uint32_t ticks, uint8_t goesOn) {
    GhostFrame f;
    f.ticks = ticks;
    f.goesOn = goesOn;
    const Actor* hero = g.Player();
    if (hero != nullptr) {
        f.shown = 1;
        f.position = hero->position;
        f.rotation = hero->rotation;
        f.previousFrame = hero->previousFrame;
        f.currentFrame = hero->currentFrame;
        f.animTime = hero->animTime;
    }
    return f;
}

// The run raced: the chosen demo, or the record when the ghost setting is on. Its track is
// made when the raced demo is new (the race's start, a new record); a retry reuses it.
void SetUpGhost(TimeAttack& a) {
    GhostRace& ghost = a.ghost;
    ghost.present = 0;
    ghost.running = 0;
    const Demo* demo = nullptr;
    if (!a.chosenGhost.empty()) {
        demo = &a.chosenDemo;
        std::snprintf(ghost.name, sizeof ghost.name, "%s", a.chosenGhost.c_str());
    } else if (a.record.present != 0 && a.ghostShown != 0) {
        demo = &a.record.demo;
        std::snprintf(ghost.name, sizeof ghost.name, "record");
        ghost.splits = a.record.splits;
        ghost.ticks = a.record.ticks;
    }
    if (demo == nullptr) {
        return;
    }
    if (ghost.built == 0) {
        ghost.demo = *demo;
        ghost.built = BuildGhostTrack(a.start, ghost.demo, ghost.name, &ghost.track) ? 1 : 0;
        if (ghost.built == 0) {
            return;
        }
    }
    const Actor* startHero = a.start.Player();
    ghost.hero = startHero != nullptr ? *startHero : Actor{};
    ghost.at = 0;
    ghost.timer = RunTiming{};
    ghost.present = ghost.track.frames[0].shown;
    ghost.running = 1;
}

// The ghost's splits and time, once per race set-up: the record's are known; a chosen demo is
// timed now.
void TimeGhost(TimeAttack& a) {
    GhostRace& ghost = a.ghost;
    ghost.splits.clear();
    ghost.ticks = 0;
    if (!a.chosenGhost.empty()) {
        // One play of the chosen demo: its time and its track.
        ghost.demo = a.chosenDemo;
        ghost.built = BuildGhostTrack(a.start, ghost.demo, a.chosenGhost.c_str(), &ghost.track) ? 1 : 0;
        if (ghost.built != 0 && ghost.track.clean != 0) {
            ghost.splits = ghost.track.splits;
            ghost.ticks = ghost.track.finishTick;
        } else {
            console.PrintfUnless(a.quiet != 0, "Time attack: ghost %s does not reach the finish of level %u", a.chosenGhost.c_str(), a.level);
        }
    } else if (a.record.present != 0) {
        ghost.splits = a.record.splits;
        ghost.ticks = a.record.ticks;
    }
}

// One frame on along the track.
void TickGhost(GhostRace& ghost) {
    if (ghost.running == 0 || ghost.at + 1 >= ghost.track.frames.size()) {
        ghost.running = 0;
        return;
    }
    const GhostFrame& f = ghost.track.frames[++ghost.at];
    ghost.timer.ticks = f.ticks;
    ghost.hero.position = f.position;
    ghost.hero.rotation = f.rotation;
    ghost.hero.previousFrame = f.previousFrame;
    ghost.hero.currentFrame = f.currentFrame;
    ghost.hero.animTime = f.animTime;
    ghost.present = f.shown;
    if (f.goesOn == GHOST_VANISHES) {
        ghost.present = 0;
        ghost.running = 0;
    } else if (f.goesOn == GHOST_STOPS) {
        ghost.running = 0;
        if (ghost.at + 1 == ghost.track.frames.size() && ghost.track.finishTick != 0) {
            ghost.timer.finishTick = ghost.track.finishTick;
        }
    }
}

}  // namespace

bool BuildGhostTrack(const GameState& start, const Demo& demo, const char* name, GhostTrack* track) {
    track->frames.clear();
    track->finishTick = 0;
    GameState g;
    DemoSession s;
    if (!BeginDemoFrom(&g, &s, start, demo, name)) {
        return false;
    }
    RunTiming timer;
    RunTimingStart(&timer, g);
    const uint32_t startsBefore = g.levelStarts;
    bool lifeLost = false;
    track->splits.clear();
    track->clean = 0;
    track->frames.reserve(static_cast<size_t>(demo.end) + 1);
    track->frames.push_back(FrameOf(g, 0, GHOST_GOES_ON));
    // A demo's session ends at its last tick, so the loop ends; the bound is a second guard.
    for (uint32_t i = 0; i <= demo.end; ++i) {
        TickDemo(s, g);
        RunTimingAfterPlayTick(&timer, g);
        lifeLost = lifeLost || g.levelStarts != startsBefore;
        uint8_t goesOn = GHOST_GOES_ON;
        if (s.result == DEMO_RESULT_DIFFERS || LeftLevel(g, timer.level)) {
            goesOn = GHOST_VANISHES;
        } else if (timer.finishTick != 0 || s.mode != DEMO_PLAYING) {
            goesOn = GHOST_STOPS;
        }
        track->frames.push_back(FrameOf(g, timer.ticks, goesOn));
        if (goesOn != GHOST_GOES_ON) {
            break;
        }
    }
    track->frames.back().goesOn = track->frames.back().goesOn == GHOST_VANISHES ? GHOST_VANISHES : GHOST_STOPS;
    track->finishTick = timer.finishTick;
    track->splits = timer.splits;
    track->clean = timer.finishTick != 0 && !lifeLost && s.result != DEMO_RESULT_DIFFERS &&
                   track->frames.back().goesOn != GHOST_VANISHES ? 1 : 0;
    return true;
}

namespace {

// ---- the race ------------------------------------------------------------------------------

// The run from the level's start as the live state is now.
void BeginRun(TimeAttack& a, GameState& g) {
    a.phase = ATTACK_RACING;
    RunTimingStart(&a.timer, g);
    a.run.Clear();
    a.run.level = a.level;
    LevelPath(a.level, a.run.file, sizeof a.run.file);
    a.run.fileHash = a.levelFileHash;
    a.run.lives = g.lives;
    a.run.score = g.score;
    a.clock = 0;
    a.splitShown = 0;
    a.finishCompared = 0;
    a.newRecord = 0;
    SetUpGhost(a);
}

// The finished run's demo completed: the count-down played on in a copy with no keys until the
// level is left. The outcome it ends with.
uint8_t CompleteRunDemo(TimeAttack& a, const GameState& g) {
    GameState tail;
    QuietCopy(&tail, g);
    const TickInput none;
    for (uint32_t i = 0; i < kCountDownTickLimit && !LeftLevel(tail, a.level); ++i) {
        tail.lastFlowOutcome = FLOW_OUTCOME_NONE;
        a.run.AppendTick(StoredDemoInput(none));
        PlayTick(tail, none);
        tail.events.Clear();
        if (a.run.end % kDemoHashInterval == 0) {
            a.run.hashes.push_back(DemoHash{a.run.end, GameStateHash(tail)});
        }
    }
    return LeftLevel(tail, a.level) ? tail.lastFlowOutcome : uint8_t{FLOW_OUTCOME_NONE};
}

void SaveRecord(TimeAttack& a) {
    char path[kDemoPathBytes];
    if (a.recordsFolder.empty() || !RecordPath(a.recordsFolder.c_str(), a.level, path, sizeof path)) {
        console.PrintfUnless(a.quiet != 0, "Time attack: no folder to keep records in: the record is not saved");
        return;
    }
    int error = 0;
    if (!SaveDemo(path, a.run, &error)) {
        console.PrintfUnless(a.quiet != 0, "Time attack: cannot write the record %s: %s", path, std::strerror(error));
        return;
    }
    console.PrintfUnless(a.quiet != 0, "Time attack: record saved as %s", path);
}

void Finish(TimeAttack& a, const GameState& g) {
    a.phase = ATTACK_FINISHED;
    const uint32_t time = a.timer.finishTick;
    if (a.ghost.ticks != 0) {
        a.finishCompared = 1;
        a.finishDifference = int64_t{time} - int64_t{a.ghost.ticks};
    }
    const bool faster = a.record.present == 0 || time < a.record.ticks;
    std::string line = "Time attack: level " + std::to_string(a.level) + " in " + FormatRunTime(time);
    if (a.finishCompared != 0) {
        line += " (" + FormatTimeDifference(a.finishDifference) + ")";
    }
    if (a.assisted != 0) {
        console.PrintfUnless(a.quiet != 0, "%s; assisted, so no record", line.c_str());
        return;
    }
    if (!faster) {
        console.PrintfUnless(a.quiet != 0, "%s", line.c_str());
        return;
    }
    const uint8_t outcome = CompleteRunDemo(a, g);
    if (outcome != FLOW_OUTCOME_COMPLETED) {
        console.PrintfUnless(a.quiet != 0, "%s; the count-down did not complete the level, so no record", line.c_str());
        return;
    }
    a.run.expect = DEMO_EXPECT_COMPLETED;
    a.newRecord = 1;
    console.PrintfUnless(a.quiet != 0, "%s: New record", line.c_str());
    SaveRecord(a);
    a.record.present = 1;
    a.record.oldLevel = 0;
    a.record.ticks = time;
    a.record.splits = a.timer.splits;
    a.record.demo = a.run;
    if (a.chosenGhost.empty()) {
        a.ghost.built = 0;  // the next race is against this run
    }
    if (a.onNewRecord != nullptr) {
        a.onNewRecord(a.level, time);
    }
}

}  // namespace

bool StartTimeAttack(TimeAttack& a, GameState& g, uint32_t level, const Demo* chosen, const char* chosenName) {
    a.phase = ATTACK_OFF;
    a.level = level;
    a.chosenGhost.clear();
    if (chosen != nullptr) {
        a.chosenDemo = *chosen;
        a.chosenGhost = chosenName != nullptr ? chosenName : "ghost";
    }
    g.highScoreAtGameStart = g.highScore;
    if (!StartDemoLevel(g, level, kTimeAttackLives, 0)) {
        console.PrintfUnless(a.quiet != 0, "Time attack: level %u cannot be loaded", level);
        return false;
    }
    g.random = TimeAttackSeed(level);  // every run of the level starts from the same state
    a.start = g;
    a.start.events.Clear();  // the start's events are the live game's to play, once
    a.ghost.built = 0;       // the raced run is played again from this start
    a.levelFileHash = 0;
    if (g.files != nullptr) {
        LevelFileHash(g.files, level, &a.levelFileHash);
    }
    ReadRecord(a);
    TimeGhost(a);
    BeginRun(a, g);
    if (a.record.present != 0) {
        console.PrintfUnless(a.quiet != 0, "Time attack: level %u, record %s", level, FormatRunTime(a.record.ticks).c_str());
    } else {
        console.PrintfUnless(a.quiet != 0, "Time attack: level %u, no record yet%s", level, a.record.oldLevel != 0 ? " (old level)" : "");
    }
    if (!a.chosenGhost.empty() && a.ghost.present != 0) {
        console.PrintfUnless(a.quiet != 0, "Time attack: racing %s", a.chosenGhost.c_str());
    }
    return true;
}

void RetryTimeAttack(TimeAttack& a, GameState& g) {
    if (a.phase == ATTACK_OFF) {
        return;
    }
    RestoreStart(g, a.start);
    PlayMusic(g, LevelMusic(g.levelNumber));  // the world's track, as the level's start plays it
    BeginRun(a, g);
}

void StopTimeAttack(TimeAttack& a, GameState& g, bool toTitle) {
    if (a.phase == ATTACK_OFF) {
        return;
    }
    a.phase = ATTACK_OFF;
    a.ghost.present = 0;
    a.ghost.running = 0;
    a.ghost.built = 0;
    if (toTitle && g.gameState == GAME_PLAY) {
        ReturnToTitle(g);
    }
}

// ---- the ticks -----------------------------------------------------------------------------

void TimeAttackBeforeTick(TimeAttack& a, GameState& g, TickInput* input) {
    if (a.phase != ATTACK_RACING) {
        return;
    }
    if (LeftLevel(g, a.level)) {
        a.phase = ATTACK_OFF;
        a.ghost.present = 0;
        return;
    }
    input->debug = 0;  // a run is the player's own: no debug keys
    if (a.run.end == 0) {
        a.run.random = g.random;
        a.run.airDrain = g.airDrain;
    }
    a.run.AppendTick(StoredDemoInput(*input));
}

bool TimeAttackHoldsTick(const TimeAttack& a) {
    return a.phase == ATTACK_OVER || a.phase == ATTACK_FINISHED;
}

void TimeAttackAfterTick(TimeAttack& a, GameState& g) {
    if (a.phase != ATTACK_RACING) {
        return;
    }
    ++a.clock;
    if (a.run.end % kDemoHashInterval == 0) {
        a.run.hashes.push_back(DemoHash{a.run.end, GameStateHash(g)});
    }
    const uint8_t outcome = g.lastFlowOutcome;
    g.lastFlowOutcome = FLOW_OUTCOME_NONE;
    if (outcome == FLOW_OUTCOME_LIFE_LOST || outcome == FLOW_OUTCOME_GAME_OVER) {
        a.phase = ATTACK_OVER;
        a.splitShown = 0;
        console.PrintfUnless(a.quiet != 0, "Time attack: run over, a life lost at %s. R retries, Escape goes back",
            FormatRunTime(a.timer.ticks).c_str());
        return;
    }
    const uint32_t before = a.timer.ticks;
    const int added = RunTimingAfterPlayTick(&a.timer, g);
    if (a.timer.ticks != before) {
        TickGhost(a.ghost);  // the ghost moves when the run's time does
    }
    if (added > 0) {
        const size_t i = a.timer.splits.size() - 1;
        a.splitName = RunSplitName(a.timer.splits, i);
        a.splitShown = 0;
        if (i < a.ghost.splits.size() && a.ghost.splits[i].kind == a.timer.splits[i].kind) {
            a.splitShown = 1;
            a.splitUntil = a.clock + kSplitShownTicks;
            a.splitDifference = int64_t{a.timer.splits[i].tick} - int64_t{a.ghost.splits[i].tick};
        }
    } else if (a.splitShown != 0 && a.clock >= a.splitUntil) {
        a.splitShown = 0;
    }
    if (a.timer.finishTick != 0) {
        Finish(a, g);
    }
}

const Actor* GhostHero(const TimeAttack& a) {
    if (a.phase == ATTACK_OFF || a.ghost.present == 0) {
        return nullptr;
    }
    return &a.ghost.hero;
}
