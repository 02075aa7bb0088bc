// SPDX-License-Identifier: GPL-3.0-or-later
// Forgiveness and the curve check (see Curve.h).
//
// The perturbed stretches are the runs of the same keys that turn no way (no Left or Right):
// a late or early press, a longer run, a shorter wait. A heading is corrected by eye as the
// player runs, so the turns keep their length. A stretch never falls below one tick, so a
// jump's press stays a press. After the input a perturbed play holds nothing for a while, so
// a finish touched a tick later still counts its air down.
#include "tools/prove/Curve.h"

#include "game/Actor.h"
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/GameState.h"
#include "resources/PackageSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The plays are simulated in a state and a demo session of their own.
GameState& Game() {
    static Simulation simulation(&packageSystem);
    return simulation.state;
}

DemoSession& Session() {
    static DemoSession session;
    return session;
}

constexpr uint32_t kTailTicks = 500;  // held nothing after the input: the count-down and more

// Goals of the level set.
constexpr float kMinAir = 15.0f;             // every level's proof keeps this much air
constexpr float kFirstAirLow = 60.0f;        // level 1 finishes with about 70
constexpr float kFirstAirHigh = 80.0f;
constexpr float kLastAirLow = 15.0f;         // the last two levels of world 4: air matters
constexpr float kLastAirHigh = 30.0f;
constexpr float kFirstWorldShare = 60.0f;    // world 1 forgives a tick's error this often
constexpr float kMinShare = 15.0f;           // and no level less than this
constexpr float kMinSeconds = 20.0f;
constexpr float kMaxSeconds = 60.0f;

// The same input runs merged into one stretch each.
std::vector<DemoRun> Stretches(const Demo& demo) {
    std::vector<DemoRun> stretches;
    for (const DemoRun& run : demo.runs) {
        if (!stretches.empty() && std::memcmp(&stretches.back().input, &run.input, sizeof run.input) == 0) {
            stretches.back().ticks += run.ticks;
        } else {
            stretches.push_back(run);
        }
    }
    return stretches;
}

bool Perturbed(const DemoRun& stretch) {
    return (stretch.input.keys & (DEMO_KEY_LEFT | DEMO_KEY_RIGHT)) == 0;
}

// Pattern p's sign for stretch i: a fixed mix of the two numbers (SplitMix64's finaliser).
int Sign(int pattern, size_t stretch) {
    uint64_t z = static_cast<uint64_t>(pattern) * 0x9e3779b97f4a7c15ull + stretch * 0xbf58476d1ce4e5b9ull + 1;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return (z & 1) != 0 ? 1 : -1;
}

// The proof with its stretches changed by `ticks` in the signs of the pattern, no hash lines,
// and the tail.
Demo PerturbedDemo(const Demo& proof, const std::vector<DemoRun>& stretches, int pattern, int ticks) {
    Demo demo = proof;
    demo.runs.clear();
    demo.hashes.clear();
    demo.expect = DEMO_EXPECT_NONE;
    demo.end = 0;
    for (size_t i = 0; i < stretches.size(); ++i) {
        DemoRun run = stretches[i];
        if (Perturbed(run)) {
            const int64_t changed = static_cast<int64_t>(run.ticks) + Sign(pattern, i) * ticks;
            run.ticks = static_cast<uint32_t>(std::max<int64_t>(1, changed));
        }
        demo.runs.push_back(run);
        demo.end += run.ticks;
    }
    demo.runs.push_back(DemoRun{kTailTicks, DemoInput{}});
    demo.end += kTailTicks;
    return demo;
}

// Plays a demo headless; true when it finished its level with no life lost.
bool Finishes(const Demo& demo, const char* name) {
    DemoSession& s = Session();
    s.quiet = 1;
    if (!StartDemoPlayback(s, Game(), demo, name)) {
        return false;
    }
    PlayDemoHeadless(s, Game());
    return s.outcome == DEMO_EXPECT_COMPLETED && Game().lives == demo.lives && s.finishTick != 0;
}

int KeysLeft() {
    int left = 0;
    for (const std::unique_ptr<Actor>& actor : Game().actors.slots) {
        left += actor && std::strcmp(actor->kind, "key") == 0 ? 1 : 0;
    }
    return left;
}

// How a failed play ended, for the level maker.
void TellFailure(int pattern, int ticks) {
    const DemoSession& s = Session();
    std::printf("  pattern %d by %d: %s after tick %u, lives %d", pattern, ticks,
                s.outcome == DEMO_EXPECT_LIFE_LOST ? "a life lost" : "not finished", s.tick, Game().lives);
    if (const Actor* player = Game().Player()) {
        std::printf(", at (%.1f, %.1f, %.1f)", static_cast<double>(player->position.x),
                    static_cast<double>(player->position.y), static_cast<double>(player->position.z));
    }
    std::printf(", %d keys left\n", KeysLeft());
}

int KeptPlays(const Demo& proof, int ticks, bool tell) {
    const std::vector<DemoRun> stretches = Stretches(proof);
    int kept = 0;
    for (int p = 0; p < kForgivenessPatterns; ++p) {
        const bool finished = Finishes(PerturbedDemo(proof, stretches, p, ticks), "forgiveness");
        kept += finished ? 1 : 0;
        if (!finished && tell) {
            TellFailure(p, ticks);
        }
    }
    return kept;
}

std::string Level2(uint32_t level) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u", level);
    return text;
}

std::string Line(const char* format, uint32_t level, double figure, double goal) {
    char text[200];
    std::snprintf(text, sizeof text, format, Level2(level).c_str(), figure, goal);
    return text;
}

// "Easier": more plays kept at 1 tick, or as many and more at 2 ticks.
bool Easier(const LevelFigures& a, const LevelFigures& b) {
    return a.kept1 > b.kept1 || (a.kept1 == b.kept1 && a.kept2 > b.kept2) ||
           (a.kept1 == a.patterns && a.kept2 == a.patterns);
}

}  // namespace

bool MeasureProof(const char* path, LevelFigures* figures, bool tell) {
    Demo proof;
    DemoError error;
    char why[160] = {};
    if (!LoadDemo(path, &proof, &error)) {
        std::fprintf(stderr, "prove: %s: line %d: %s\n", path, error.line, error.message);
        return false;
    }
    if (!CheckDemoLevel(&packageSystem, proof, why, sizeof why)) {
        std::fprintf(stderr, "prove: %s: %s\n", path, why);
        return false;
    }
    DemoSession& s = Session();
    s.quiet = 1;
    if (!StartDemoPlayback(s, Game(), proof, "proof")) {
        std::fprintf(stderr, "prove: %s does not start\n", path);
        return false;
    }
    PlayDemoHeadless(s, Game());
    if (s.result != DEMO_RESULT_ENDED || s.outcome != DEMO_EXPECT_COMPLETED) {
        std::fprintf(stderr, "prove: %s does not finish its level\n", path);
        return false;
    }
    figures->level = proof.level;
    figures->air = s.finishAir;
    figures->ticks = proof.end;
    figures->patterns = kForgivenessPatterns;
    figures->kept1 = KeptPlays(proof, 1, tell);
    figures->kept2 = KeptPlays(proof, 2, tell);
    return true;
}

std::string FormatFigures(const LevelFigures& f) {
    char text[160];
    std::snprintf(text, sizeof text, "level %u air %.1f ticks %u kept1 %d kept2 %d of %d\n", f.level,
                  static_cast<double>(f.air), f.ticks, f.kept1, f.kept2, f.patterns);
    return text;
}

bool ParseFigures(const std::string& line, LevelFigures* f) {
    char rest = 0;
    const int read = std::sscanf(line.c_str(), "level %u air %f ticks %u kept1 %d kept2 %d of %d %c", &f->level,
                                 &f->air, &f->ticks, &f->kept1, &f->kept2, &f->patterns, &rest);
    return read == 6 && f->level >= 1 && f->patterns > 0 && f->kept1 >= 0 && f->kept1 <= f->patterns &&
           f->kept2 >= 0 && f->kept2 <= f->patterns;
}

std::string CurveTable(const std::vector<LevelFigures>& levels) {
    std::string table = "| level | world | air left | forgiveness 1 tick | forgiveness 2 ticks | length |\n"
                        "|---|---|---|---|---|---|\n";
    for (const LevelFigures& f : levels) {
        char row[200];
        std::snprintf(row, sizeof row, "| %s | %u | %.1f | %d/%d (%.0f%%) | %d/%d (%.0f%%) | %.1f s |\n",
                      Level2(f.level).c_str(), LevelWorld(f.level), static_cast<double>(f.air),
                      f.kept1, f.patterns, static_cast<double>(f.Share1()), f.kept2, f.patterns,
                      static_cast<double>(f.Share2()), static_cast<double>(f.Seconds()));
        table += row;
    }
    return table;
}

std::vector<std::string> CurveMisses(const std::vector<LevelFigures>& levels) {
    std::vector<std::string> misses;
    const LevelFigures* before = nullptr;
    for (const LevelFigures& f : levels) {
        const uint32_t world = LevelWorld(f.level);
        const bool firstOfWorld = (f.level - 1) % kLevelsPerWorld == 0;
        const double air = f.air;
        if (f.air < kMinAir) {
            misses.push_back(Line("level %s: air %.1f at the finish, below %.0f", f.level, air, kMinAir));
        }
        if (f.level == 1 && (f.air < kFirstAirLow || f.air > kFirstAirHigh)) {
            misses.push_back(Line("level %s: air %.1f at the finish, not about 70 (%.0f to 80)", f.level, air,
                                  kFirstAirLow));
        }
        if (world == 4 && f.level > 4 * kLevelsPerWorld - 2 && (f.air < kLastAirLow || f.air > kLastAirHigh)) {
            misses.push_back(Line("level %s: air %.1f at the finish, not within %.0f to 30 as the last levels ask",
                                  f.level, air, kLastAirLow));
        }
        if (world == 1 && f.Share1() < kFirstWorldShare) {
            misses.push_back(Line("level %s: forgiveness %.0f%% at 1 tick, below world 1's %.0f%%", f.level,
                                  f.Share1(), kFirstWorldShare));
        }
        if (f.Share1() < kMinShare) {
            misses.push_back(Line("level %s: forgiveness %.0f%% at 1 tick, below %.0f%%", f.level, f.Share1(),
                                  kMinShare));
        }
        if (f.Seconds() < kMinSeconds || f.Seconds() > kMaxSeconds) {
            misses.push_back(Line("level %s: the proof is %.1f s long, outside %.0f to 60 s", f.level, f.Seconds(),
                                  kMinSeconds));
        }
        if (before != nullptr && before->level + 1 == f.level) {
            if (!firstOfWorld && f.ticks <= before->ticks) {
                misses.push_back(Line("level %s: the proof is %.1f s long, not longer than the level before's %.1f s",
                                      f.level, f.Seconds(), before->Seconds()));
            }
            if (firstOfWorld && !Easier(f, *before)) {
                misses.push_back(Line("level %s: forgiveness %.0f%% at 1 tick, not easier than the level before "
                                      "(%.0f%%), the last of the world before",
                                      f.level, f.Share1(), before->Share1()));
            }
        }
        before = &f;
    }
    return misses;
}
