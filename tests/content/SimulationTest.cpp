// SPDX-License-Identifier: GPL-3.0-or-later
// The simulation as a value, on the shipped levels and their proofs: two simulations of
// different proofs ticked in turn in one process each end as their proof does, with every hash
// line matching; a copy of a state taken mid-level plays on to the same end as the original,
// and ticking the copy leaves the original untouched; ticks leave their sounds and lines as
// events and play nothing themselves.
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/FlowLines.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/StateHash.h"
#include "resources/PackageSystem.h"
#include "tests/content/ProofFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One proof in a simulation of its own, with a quiet session of its own.
struct ProofRun {
    Simulation sim{DataFiles()};
    DemoSession session;
    Demo demo;
    std::vector<std::string> lines;  // its flow lines, in order

    explicit ProofRun(const std::string& number) : demo(LoadProof(number)) {
        session.quiet = 1;
        EXPECT_TRUE(StartDemoPlayback(session, sim.state, demo, number.c_str())) << number;
        TakeLines();
    }

    void TakeLines() {
        for (int i = 0; i < sim.state.events.count; ++i) {
            if (sim.state.events.list[i].kind == EVENT_FLOW_LINE) {
                lines.emplace_back(sim.state.events.list[i].text);
            }
        }
        sim.state.events.Clear();
    }

    bool Playing() const { return session.mode == DEMO_PLAYING; }

    void Tick() {
        TickInput input;
        DemoBeforeTick(session, sim.state, &input);
        PlayTick(sim.state, input);
        DemoAfterTick(session, sim.state);
        TakeLines();
    }
};

TEST(Simulations, TwoProofsTickedInTurnEachEndAsTheirOwn) {
    struct Case {
        const char* first;
        const char* second;
    } cases[] = {{"01", "10"}, {"03", "07"}};
    for (const Case& c : cases) {
        // Each alone first: its end and its lines.
        ProofRun aloneA(c.first);
        while (aloneA.Playing()) {
            aloneA.Tick();
        }
        ProofRun aloneB(c.second);
        while (aloneB.Playing()) {
            aloneB.Tick();
        }
        // Then both at once, a tick of each in turn.
        ProofRun a(c.first);
        ProofRun b(c.second);
        while (a.Playing() || b.Playing()) {
            if (a.Playing()) {
                a.Tick();
            }
            if (b.Playing()) {
                b.Tick();
            }
        }
        for (const ProofRun* run : {&a, &b}) {
            EXPECT_EQ(run->session.result, DEMO_RESULT_ENDED) << c.first << "+" << c.second;
            EXPECT_EQ(run->session.outcome, DEMO_EXPECT_COMPLETED) << c.first << "+" << c.second;
            EXPECT_EQ(run->session.nextHash, run->demo.hashes.size()) << "every hash line compared";
        }
        EXPECT_EQ(a.session.endHash, aloneA.session.endHash) << c.first;
        EXPECT_EQ(b.session.endHash, aloneB.session.endHash) << c.second;
        EXPECT_EQ(a.lines, aloneA.lines) << c.first;
        EXPECT_EQ(b.lines, aloneB.lines) << c.second;
        ASSERT_FALSE(a.lines.empty());
        EXPECT_EQ(a.lines.front().rfind("Level " + std::to_string(a.demo.level) + ":", 0), 0u) << a.lines.front();
    }
}

TEST(Simulations, ACopyPlaysOnAloneAndLeavesTheOriginalAsItWas) {
    ProofRun run("02");
    for (int i = 0; i < 300 && run.Playing(); ++i) {
        run.Tick();
    }
    ASSERT_TRUE(run.Playing());
    const uint64_t before = GameStateHash(run.sim.state);

    // The copy plays the rest of the proof's input with a session copied too.
    auto copy = std::make_unique<GameState>(run.sim.state);
    DemoSession copySession = run.session;
    while (copySession.mode == DEMO_PLAYING) {
        TickInput input;
        DemoBeforeTick(copySession, *copy, &input);
        PlayTick(*copy, input);
        DemoAfterTick(copySession, *copy);
        copy->events.Clear();
    }
    EXPECT_EQ(GameStateHash(run.sim.state), before) << "ticking the copy changed the original";
    EXPECT_NE(GameStateHash(*copy), before);

    // The original then plays to the same end on its own.
    while (run.Playing()) {
        run.Tick();
    }
    EXPECT_EQ(copySession.result, DEMO_RESULT_ENDED);
    EXPECT_EQ(copySession.outcome, DEMO_EXPECT_COMPLETED);
    EXPECT_EQ(copySession.endHash, run.session.endHash);
}

TEST(Simulations, TicksLeaveSoundsAndLinesAsEvents) {
    ProofRun run("01");
    uint32_t jumps = 0;
    int soundEvents = 0;
    while (run.Playing()) {
        TickInput input;
        DemoBeforeTick(run.session, run.sim.state, &input);
        PlayTick(run.sim.state, input);
        DemoAfterTick(run.session, run.sim.state);
        for (int i = 0; i < run.sim.state.events.count; ++i) {
            const GameEvent& e = run.sim.state.events.list[i];
            if (e.kind == EVENT_SOUND_AT) {
                ++soundEvents;
                if (e.sample == 5) {
                    ++jumps;
                }
            }
        }
        run.TakeLines();
    }
    EXPECT_GT(soundEvents, 0);
    EXPECT_EQ(jumps, run.sim.state.sampleRequests[5]) << "every jump sound asked for is an event";
    // The proof ends on the tick that counts the last air in: the level's completion, then the
    // next level's start.
    ASSERT_GE(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[run.lines.size() - 2], "Level 1 completed, score " + std::to_string(run.sim.state.score));
    EXPECT_EQ(run.lines.back().rfind("Level 2:", 0), 0u) << run.lines.back();
    EXPECT_EQ(run.sim.state.events.dropped, 0);
}

}  // namespace
