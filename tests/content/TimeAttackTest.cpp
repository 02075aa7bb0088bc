// SPDX-License-Identifier: GPL-3.0-or-later
// Time attack on the shipped levels, driven by their proofs' input as a player's keys: the run's
// time and splits match the replay tool's --time; the ghost's hero is where a headless replay
// of its demo has the player, tick by tick; the live game's hashes are the same with and
// without a ghost; a record is written only when faster and never for an assisted run; a
// record of a changed level is kept aside; a retry restores the start; a lost life ends the
// run; paused ticks do not count. Also the time texts.
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/RunTiming.h"
#include "game/StateHash.h"
#include "game/TimeAttack.h"
#include "resources/PackageSystem.h"
#include "tools/ToolRun.h"
#include "tests/content/ProofFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A records folder of the test's own, removed however the test ends.
struct ScratchFolder {
    fs::path path;
    explicit ScratchFolder(const std::string& name)
        : path(fs::current_path() / ("timeattack_" + name + "_" + std::to_string(getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchFolder() { fs::remove_all(path); }
    std::string Folder() const { return path.string() + "/"; }
};

// A "live" game of its own (a simulation) in time attack, fed a demo's input as the player's.
struct AttackRun {
    Simulation sim{DataFiles()};
    TimeAttack attack;

    AttackRun(const std::string& records, bool ghost) {
        attack.quiet = 1;
        attack.recordsFolder = records;
        attack.ghostShown = ghost ? 1 : 0;
    }

    GameState& g() { return sim.state; }

    bool Start(uint32_t level, const Demo* chosen = nullptr) {
        const bool started = StartTimeAttack(attack, sim.state, level, chosen, chosen != nullptr ? "chosen" : nullptr);
        sim.state.events.Clear();
        return started;
    }

    // One live tick with the keys given, as the screens run it.
    void Tick(const TickInput& keys) {
        TickInput input = keys;
        TimeAttackBeforeTick(attack, sim.state, &input);
        if (!TimeAttackHoldsTick(attack)) {
            PlayTick(sim.state, input);
        }
        TimeAttackAfterTick(attack, sim.state);
        sim.state.events.Clear();
    }

    // The demo's input tick by tick (the run's random generator set as the demo's at the first
    // tick) while the run races; onTick after each.
    template <typename F>
    void Play(const Demo& demo, F onTick) {
        sim.state.random = demo.random;
        for (uint32_t t = 1; t <= demo.end && attack.phase == ATTACK_RACING; ++t) {
            Tick(PlayedInput(demo.InputAt(t)));
            onTick(t);
        }
    }
    void Play(const Demo& demo) {
        Play(demo, [](uint32_t) {});
    }
};

// The replay tool's time and split lines for a demo file.
std::vector<std::string> ToolTiming(const std::string& path) {
    const ToolRun run = RunTool("tools/replay/replay --data data --quiet --time " + path);
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < run.output.size()) {
        const size_t end = run.output.find('\n', start);
        const std::string line = run.output.substr(start, end - start);
        if (line.rfind("replay: time", 0) == 0 || line.rfind("replay: split", 0) == 0) {
            lines.push_back(line);
        }
        start = end == std::string::npos ? run.output.size() : end + 1;
    }
    return lines;
}

std::vector<std::string> TimerLines(const RunTiming& t) {
    std::vector<std::string> lines;
    lines.push_back("replay: time " + FormatRunTime(t.finishTick) + " (" + std::to_string(t.finishTick) + " ticks)");
    for (size_t i = 0; i < t.splits.size(); ++i) {
        lines.push_back("replay: split " + RunSplitName(t.splits, i) + " " + FormatRunTime(t.splits[i].tick) + " (" +
                        std::to_string(t.splits[i].tick) + " ticks)");
    }
    return lines;
}

const char* const kProofs[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"};

}  // namespace

TEST(RunTimes, ReadAsMinutesSecondsAndHundredths) {
    const struct {
        uint32_t ticks;
        const char* text;
    } cases[] = {{0, "0:00.00"}, {1, "0:00.02"}, {50, "0:01.00"}, {2961, "0:59.22"},
                 {3000, "1:00.00"}, {30049, "10:00.98"}, {180000, "60:00.00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatRunTime(c.ticks), c.text) << c.ticks;
    }
    const struct {
        int64_t ticks;
        const char* text;
    } differences[] = {{-21, "-0.42"}, {55, "+1.10"}, {0, "0.00"}, {-3000, "-60.00"}, {1, "+0.02"}};
    for (const auto& d : differences) {
        EXPECT_EQ(FormatTimeDifference(d.ticks), d.text) << d.ticks;
    }
}

// The run the player makes with a proof's keys is timed as the replay tool times the proof.
TEST(TimeAttack, EveryProofsTimeAndSplitsMatchTheReplayTool) {
    for (const char* number : kProofs) {
        SCOPED_TRACE(number);
        const Demo proof = LoadProof(number);
        AttackRun run("", false);
        ASSERT_TRUE(run.Start(proof.level));
        run.Play(proof);
        ASSERT_EQ(run.attack.phase, ATTACK_FINISHED);
        EXPECT_EQ(TimerLines(run.attack.timer), ToolTiming(ProofPath(number)));
        EXPECT_GE(run.attack.timer.splits.size(), 2u);  // at least a key and the door
    }
}

// A ghost racing the proof of level 10: its hero stands where a headless replay of the proof
// has the player after every tick, up to the ghost's finish.
TEST(TimeAttack, TheGhostsHeroFollowsAHeadlessReplayTickByTick) {
    const Demo proof = LoadProof("10");
    std::vector<Vec3> replayed;
    {
        Simulation sim(DataFiles());
        DemoSession session;
        session.quiet = 1;
        ASSERT_TRUE(StartDemoPlayback(session, sim.state, proof, "10"));
        PlayDemoHeadless(
            session, sim.state,
            [](const DemoSession&, const GameState& g, void* context) {
                static_cast<std::vector<Vec3>*>(context)->push_back(g.Player() != nullptr ? g.Player()->position
                                                                                          : Vec3{});
                return true;
            },
            &replayed);
    }
    AttackRun run("", true);
    ASSERT_TRUE(run.Start(10, &proof));
    ASSERT_NE(GhostHero(run.attack), nullptr);
    // The player stands still: the ghost runs on its own.
    uint32_t ticks = 0;
    while (run.attack.ghost.running != 0 && ticks < proof.end) {
        run.Tick(TickInput{});
        ++ticks;
        ASSERT_NE(GhostHero(run.attack), nullptr) << ticks;
        const Vec3 at = GhostHero(run.attack)->position;
        ASSERT_LE(ticks, replayed.size());
        ASSERT_EQ(at.x, replayed[ticks - 1].x) << "tick " << ticks;
        ASSERT_EQ(at.y, replayed[ticks - 1].y) << "tick " << ticks;
        ASSERT_EQ(at.z, replayed[ticks - 1].z) << "tick " << ticks;
    }
    EXPECT_EQ(run.attack.ghost.timer.finishTick, run.attack.ghost.ticks);
    EXPECT_GT(ticks, 500u);
}

// The live game's hash after every tick of a whole proof is the same with a ghost racing
// beside it (the proof itself) as without one.
TEST(TimeAttack, AGhostChangesNothingOfTheLiveGame) {
    for (const char* number : {"03", "10"}) {
        SCOPED_TRACE(number);
        const Demo proof = LoadProof(number);
        std::vector<uint64_t> alone;
        std::vector<uint64_t> raced;
        AttackRun without("", false);
        ASSERT_TRUE(without.Start(proof.level));
        without.Play(proof, [&](uint32_t) { alone.push_back(GameStateHash(without.g())); });
        AttackRun with("", true);
        ASSERT_TRUE(with.Start(proof.level, &proof));
        ASSERT_EQ(with.attack.ghost.present, 1);
        with.Play(proof, [&](uint32_t) { raced.push_back(GameStateHash(with.g())); });
        EXPECT_EQ(with.attack.phase, ATTACK_FINISHED);
        EXPECT_EQ(alone, raced);
        // The ghost ran the same run: at the finish the difference is nothing.
        EXPECT_EQ(with.attack.finishCompared, 1);
        EXPECT_EQ(with.attack.finishDifference, 0);
    }
}

// Records: the first finish is one, saved as a demo that replays to "completed" with the same
// time; a slower run leaves it; a faster one replaces it; an assisted run never writes one.
TEST(TimeAttack, ARecordIsWrittenOnlyWhenFasterAndNeverWhenAssisted) {
    ScratchFolder scratch("records");
    const Demo proof = LoadProof("04");
    const std::string recordFile = scratch.Folder() + "04.hdm";
    // A slower run: the proof with 40 ticks of standing still first.
    Demo slower = proof;
    slower.runs.insert(slower.runs.begin(), DemoRun{40, DemoInput{}});
    slower.end += 40;

    {
        AttackRun assisted(scratch.Folder(), true);
        assisted.attack.assisted = 1;
        ASSERT_TRUE(assisted.Start(4));
        assisted.Play(proof);
        EXPECT_EQ(assisted.attack.phase, ATTACK_FINISHED);
        EXPECT_EQ(assisted.attack.newRecord, 0);
        EXPECT_FALSE(fs::exists(recordFile));
    }
    uint32_t slowTime = 0;
    static std::vector<std::pair<uint32_t, uint32_t>> told;
    told.clear();
    {
        AttackRun first(scratch.Folder(), true);
        first.attack.onNewRecord = [](uint32_t level, uint32_t ticks) { told.emplace_back(level, ticks); };
        ASSERT_TRUE(first.Start(4));
        EXPECT_EQ(first.attack.record.present, 0);
        first.Play(slower);
        EXPECT_EQ(first.attack.newRecord, 1);
        slowTime = first.attack.timer.finishTick;
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], std::make_pair(4u, slowTime));
        ASSERT_TRUE(fs::exists(recordFile));
        const ToolRun replay = RunTool("tools/replay/replay --data data --time " + recordFile);
        EXPECT_EQ(replay.status, 0) << replay.output;
        EXPECT_NE(replay.output.find("passed, completed"), std::string::npos) << replay.output;
        EXPECT_NE(replay.output.find("(" + std::to_string(slowTime) + " ticks)"), std::string::npos);
    }
    const auto written = fs::last_write_time(recordFile);
    {
        AttackRun same(scratch.Folder(), true);
        same.attack.onNewRecord = [](uint32_t level, uint32_t ticks) { told.emplace_back(level, ticks); };
        ASSERT_TRUE(same.Start(4));
        ASSERT_EQ(same.attack.record.present, 1);
        EXPECT_EQ(same.attack.record.ticks, slowTime);
        EXPECT_EQ(same.attack.ghost.present, 1);  // the record's ghost races
        same.Play(slower);
        EXPECT_EQ(same.attack.newRecord, 0);  // as fast is not faster
        EXPECT_EQ(same.attack.finishDifference, 0);
        EXPECT_EQ(fs::last_write_time(recordFile), written);
        EXPECT_EQ(told.size(), 1u);  // no new record to tell of
    }
    {
        AttackRun faster(scratch.Folder(), true);
        ASSERT_TRUE(faster.Start(4));
        faster.Play(proof);
        EXPECT_EQ(faster.attack.newRecord, 1);
        EXPECT_LT(faster.attack.finishDifference, 0);
        EXPECT_EQ(faster.attack.finishDifference, int64_t{faster.attack.timer.finishTick} - int64_t{slowTime});
        AttackRun next(scratch.Folder(), false);
        ASSERT_TRUE(next.Start(4));
        EXPECT_EQ(next.attack.record.ticks, faster.attack.timer.finishTick);
        EXPECT_EQ(next.attack.ghost.present, 0);  // the ghost setting off
    }
}

// A record made on another version of the level is renamed aside, and the level is raced
// with no record; a record that cannot be read is named and left alone.
TEST(TimeAttack, ARecordOfAChangedLevelIsKeptAside) {
    ScratchFolder scratch("old");
    Demo changed = LoadProof("05");
    changed.fileHash ^= 1;
    ASSERT_TRUE(SaveDemo((scratch.Folder() + "05.hdm").c_str(), changed));
    AttackRun run(scratch.Folder(), true);
    ASSERT_TRUE(run.Start(5));
    EXPECT_EQ(run.attack.record.present, 0);
    EXPECT_EQ(run.attack.record.oldLevel, 1);
    EXPECT_EQ(run.attack.ghost.present, 0);
    EXPECT_FALSE(fs::exists(scratch.path / "05.hdm"));
    ASSERT_TRUE(fs::exists(scratch.path / "05.old-level.hdm"));
    Demo kept;
    DemoError error;
    ASSERT_TRUE(LoadDemo((scratch.Folder() + "05.old-level.hdm").c_str(), &kept, &error));
    EXPECT_EQ(kept.fileHash, changed.fileHash);

    // A damaged record stays where it is; the level is raced without one.
    std::ofstream(scratch.path / "06.hdm") << "HALVEK2 DEMO 1\nnot a demo\n";
    AttackRun damaged(scratch.Folder(), true);
    ASSERT_TRUE(damaged.Start(6));
    EXPECT_EQ(damaged.attack.record.present, 0);
    EXPECT_TRUE(fs::exists(scratch.path / "06.hdm"));
}

// A retry puts the live game back at the level's start at once: the proof played after a
// false start and a retry finishes in the proof's time; pausing stops the clock.
TEST(TimeAttack, RetryRestoresTheStartAndPauseDoesNotCount) {
    const Demo proof = LoadProof("06");
    AttackRun run("", false);
    ASSERT_TRUE(run.Start(6));
    const uint64_t atStart = GameStateHash(run.g());
    const uint32_t startsBefore = run.g().levelStarts;
    for (int i = 0; i < 80; ++i) {
        run.Tick(PlayedInput(DemoInput{DEMO_KEY_LEFT | DEMO_KEY_UP, 0, 0, 0}));
    }
    RetryTimeAttack(run.attack, run.g());
    EXPECT_EQ(GameStateHash(run.g()), atStart);
    EXPECT_GT(run.g().levelStarts, startsBefore);
    EXPECT_EQ(run.attack.timer.ticks, 0u);
    EXPECT_EQ(run.attack.phase, ATTACK_RACING);
    run.Play(proof);
    ASSERT_EQ(run.attack.phase, ATTACK_FINISHED);
    const uint32_t time = run.attack.timer.finishTick;

    // The same with a pause of 60 ticks in the middle: P pressed, let go, and pressed again
    // with the keys of the tick the pause came before.
    Demo paused = proof;
    paused.runs.clear();
    paused.hashes.clear();  // they no longer fall on the same ticks
    paused.end = 0;
    for (uint32_t t = 1; t <= proof.end; ++t) {
        DemoInput input = proof.InputAt(t);
        if (t == 200) {
            paused.AppendTick(DemoInput{DEMO_KEY_PAUSE, 0, 0, 0});
            for (int i = 0; i < 60; ++i) {
                paused.AppendTick(DemoInput{});
            }
            input.keys |= DEMO_KEY_PAUSE;
        }
        paused.AppendTick(input);
    }
    RetryTimeAttack(run.attack, run.g());
    run.Play(paused);
    ASSERT_EQ(run.attack.phase, ATTACK_FINISHED);
    EXPECT_EQ(run.attack.timer.finishTick, time);
    EXPECT_GT(run.attack.run.end, time + 60);

    // The replay tool leaves the pause out too.
    ScratchFolder scratch("paused");
    const std::string file = scratch.Folder() + "paused.hdm";
    ASSERT_TRUE(SaveDemo(file.c_str(), paused));
    const std::vector<std::string> lines = ToolTiming(file);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "replay: time " + FormatRunTime(time) + " (" + std::to_string(time) + " ticks)");
}

// The first life lost ends the run: the game holds still until a retry.
TEST(TimeAttack, ALostLifeEndsTheRun) {
    AttackRun run("", false);
    ASSERT_TRUE(run.Start(1));
    // The air runs out standing still.
    for (int i = 0; i < 5000 && run.attack.phase == ATTACK_RACING; ++i) {
        run.Tick(TickInput{});
    }
    ASSERT_EQ(run.attack.phase, ATTACK_OVER);
    const uint64_t held = GameStateHash(run.g());
    run.Tick(PlayedInput(DemoInput{DEMO_KEY_UP, 0, 0, 0}));
    EXPECT_EQ(GameStateHash(run.g()), held);
    EXPECT_EQ(run.attack.timer.finishTick, 0u);
    RetryTimeAttack(run.attack, run.g());
    EXPECT_EQ(run.attack.phase, ATTACK_RACING);
    EXPECT_EQ(run.g().lives, kTimeAttackLives);
    StopTimeAttack(run.attack, run.g(), true);
    EXPECT_EQ(run.g().gameState, GAME_TITLE);
}

// A life lost in a game played before (an outcome nobody read) does not end the run it leads to.
TEST(TimeAttack, ALifeLostInAGameBeforeDoesNotEndTheRun) {
    AttackRun run("", false);
    GameState& g = run.g();
    g.lives = 3;
    g.score = 0;
    g.levelNumber = 1;
    StartLevel(g);
    ASSERT_EQ(g.gameState, GAME_PLAY);
    for (int i = 0; i < 5000 && g.lives == 3; ++i) {
        PlayTick(g, TickInput{});  // the air runs out standing still
        g.events.Clear();
    }
    ASSERT_EQ(g.lives, 2);
    ReturnToTitle(g);
    ASSERT_TRUE(run.Start(1));
    for (int i = 0; i < 10; ++i) {
        run.Tick(TickInput{});
    }
    EXPECT_EQ(run.attack.phase, ATTACK_RACING);
    EXPECT_GT(run.attack.timer.ticks, 0u);
    RetryTimeAttack(run.attack, g);
    run.Tick(TickInput{});
    EXPECT_EQ(run.attack.phase, ATTACK_RACING);
}

// Every run of a level starts from the same state: its lives, score 0 and the level's own seed
// of the random generator, on a retry as at the start. The record made from it starts so; a
// demo of the whole game (a proof, from the state the level before left) does not.
TEST(TimeAttack, ARunStartsFromItsLevelsSeed) {
    EXPECT_NE(TimeAttackSeed(1), TimeAttackSeed(2));
    EXPECT_EQ(TimeAttackSeed(7), TimeAttackSeed(7));
    ScratchFolder scratch("seed");
    const Demo proof = LoadProof("04");
    AttackRun run(scratch.Folder(), false);
    ASSERT_TRUE(run.Start(4));
    EXPECT_EQ(run.g().random, TimeAttackSeed(4));
    for (int i = 0; i < 40; ++i) {
        run.Tick(PlayedInput(proof.InputAt(static_cast<uint32_t>(i + 1))));
    }
    EXPECT_NE(run.g().random, TimeAttackSeed(4));
    RetryTimeAttack(run.attack, run.g());
    EXPECT_EQ(run.g().random, TimeAttackSeed(4));
    // The proof's keys from the level's seed: a record that starts as time attack starts.
    for (uint32_t t = 1; t <= proof.end && run.attack.phase == ATTACK_RACING; ++t) {
        run.Tick(PlayedInput(proof.InputAt(t)));
    }
    ASSERT_EQ(run.attack.newRecord, 1);
    char why[320] = "";
    EXPECT_TRUE(StartsAsTimeAttack(run.attack.record.demo, why, sizeof why)) << why;
    EXPECT_EQ(run.attack.record.demo.random, TimeAttackSeed(4));
    EXPECT_EQ(run.attack.record.demo.lives, kTimeAttackLives);
    EXPECT_EQ(run.attack.record.demo.score, 0u);

    // The same keys through PlayKeysAsTimeAttack: the same run.
    Demo played;
    ASSERT_TRUE(PlayKeysAsTimeAttack(DataFiles(), proof, &played));
    EXPECT_EQ(FormatDemo(played), FormatDemo(run.attack.record.demo));

    EXPECT_FALSE(StartsAsTimeAttack(proof, why, sizeof why));
    EXPECT_NE(std::string(why).find("does not start as time attack starts level 4"), std::string::npos) << why;
    Demo moreLives = played;
    moreLives.lives = kTimeAttackLives + 1;
    EXPECT_FALSE(StartsAsTimeAttack(moreLives, why, sizeof why));
}

// A new record is the next race's ghost: a retry after it races the new run, with its time.
TEST(TimeAttack, ARetryAfterANewRecordRacesIt) {
    ScratchFolder scratch("next");
    const Demo proof = LoadProof("04");
    Demo slower = proof;
    slower.runs.insert(slower.runs.begin(), DemoRun{40, DemoInput{}});
    slower.end += 40;
    AttackRun run(scratch.Folder(), true);
    ASSERT_TRUE(run.Start(4));
    run.Play(slower);
    ASSERT_EQ(run.attack.newRecord, 1);
    const uint32_t slowTime = run.attack.timer.finishTick;
    RetryTimeAttack(run.attack, run.g());
    ASSERT_EQ(run.attack.ghost.present, 1);
    EXPECT_EQ(run.attack.ghost.ticks, slowTime);
    run.Play(proof);
    ASSERT_EQ(run.attack.newRecord, 1);
    EXPECT_EQ(run.attack.finishDifference, int64_t{run.attack.timer.finishTick} - int64_t{slowTime});
    // The ghost stood at its finish when the faster run got there first.
    EXPECT_EQ(run.attack.ghost.running, 1);
    RetryTimeAttack(run.attack, run.g());
    EXPECT_LT(run.attack.record.ticks, slowTime);
    EXPECT_EQ(run.attack.ghost.ticks, run.attack.record.ticks);
}
