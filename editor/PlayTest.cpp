// SPDX-License-Identifier: GPL-3.0-or-later
// The play-test's state, its recording and its headless check.
#include "editor/PlayTest.h"

#include "game/CustomLevels.h"
#include "game/DemoSession.h"
#include "game/GameFlow.h"
#include "game/StateHash.h"

#include <cstdio>

// Runs a level in a GameState of its own and records the play as a demo. StartPlayTest builds the
// state and notes the starting values, PlayTestTick records one input and then steps the game with
// it, and FinishedPlayDemo returns a copy of the recording marked with the outcome. The end field
// gates the ticks: once it leaves PLAYTEST_RUNNING, further ticks do nothing until a new start.
bool StartPlayTest(PlayTest& t, const std::vector<uint8_t>& levelBytes, PackageSystem* files,
                   const GameHooks* hooks, const Vec3* from, std::string* error) {
    t.state = std::make_unique<GameState>();
    GameState& g = *t.state;
    g.files = files;
    g.hooks = hooks;
    t.levelBytes = levelBytes;
    t.fromStart = from == nullptr ? 1 : 0;
    t.end = PLAYTEST_RUNNING;
    if (!StartCustomLevel(g, levelBytes, from, error)) {
        // Without a state PlayTestTick returns at once, although end already says running.
        t.state.reset();
        return false;
    }
    t.demo.Clear();
    t.demo.level = kCustomLevelNumber;
    std::snprintf(t.demo.file, sizeof t.demo.file, "%s", kCustomLevelDemoFile);
    t.demo.fileHash = Fnv1a64(levelBytes.data(), levelBytes.size());
    // Lives, score and random are read after the level has started and before any tick, so they
    // are the values the first recorded input meets.
    t.demo.lives = g.lives;
    t.demo.score = g.score;
    t.demo.random = g.random;
    return true;
}

void PlayTestTick(PlayTest& t, const TickInput& input) {
    if (t.state == nullptr || t.end != PLAYTEST_RUNNING) {
        return;
    }
    GameState& g = *t.state;
    TickInput played = input;
    played.debug = 0;  // a demo cannot hold the debug keys
    t.demo.AppendTick(StoredDemoInput(played));
    PlayTick(g, played);
    uint32_t ticks = 0;
    // The total is summed over the runs, since one run can stand for several ticks; it includes
    // the tick just played.
    for (const DemoRun& run : t.demo.runs) {
        ticks += run.ticks;
    }
    t.demo.end = ticks;
    if (ticks % kDemoHashInterval == 0) {
        t.demo.hashes.push_back(DemoHash{ticks, GameStateHash(g)});
    }
    // The play is over once the game leaves the level: finished (the next level starts) or
    // out of lives (the end sequence).
    const uint8_t outcome = g.lastFlowOutcome;
    // Cleared after reading, so an outcome counts for one tick only.
    g.lastFlowOutcome = FLOW_OUTCOME_NONE;
    const bool left = g.gameState != GAME_PLAY || g.levelNumber != kCustomLevelNumber;
    if (outcome == FLOW_OUTCOME_COMPLETED || (left && g.levelComplete != 0)) {
        t.end = PLAYTEST_COMPLETED;
    } else if (outcome == FLOW_OUTCOME_GAME_OVER || left) {
        t.end = PLAYTEST_GAME_OVER;
    } else if (ticks >= kMaxDemoTicks) {
        t.end = PLAYTEST_STOPPED;
    }
    g.events.Clear();
}

Demo FinishedPlayDemo(const PlayTest& t) {
    Demo demo = t.demo;
    demo.expect = t.end == PLAYTEST_COMPLETED   ? DEMO_EXPECT_COMPLETED
                  : t.end == PLAYTEST_GAME_OVER ? DEMO_EXPECT_GAME_OVER
                                                : DEMO_EXPECT_NONE;
    // A stopped play gets a hash at its last tick unless the interval already put one there.
    if (t.state != nullptr && (demo.hashes.empty() || demo.hashes.back().tick != demo.end) && demo.end > 0 &&
        t.end == PLAYTEST_STOPPED) {
        demo.hashes.push_back(DemoHash{demo.end, GameStateHash(*t.state)});
    }
    return demo;
}
