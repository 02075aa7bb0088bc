// SPDX-License-Identifier: GPL-3.0-or-later
// prove: finds a demo that finishes a level, by following a route script through the game's
// own ticks and searching the take-off point of every jump. The level maker writes the route
// (content/levels/NN.route) as the level is meant to be played; prove turns it into keys,
// tick by tick, and writes the proof (content/levels/NN.hdm) that the data build replays.
//
//   prove [--data DIR] [--from PREVIOUS.hdm] ROUTE OUT.hdm
//   prove [--data DIR] --forgiveness PROOF.hdm [--figures FILE]
//   prove --curve [--no-goals] FIGURES...
//
// --from plays the proof of the level before first and starts where it ended (its game.score and
// random state), so the proofs played one after the other are one whole game.
//
// --forgiveness plays a proof and then plays it again with every held stretch of keys that
// turns no way made one tick longer or shorter (40 fixed sign patterns), then two ticks, and
// prints the air left at the finish, the share of those plays that still finish the level
// with no life lost, and the proof's length; --figures also writes them to FILE as one line.
// --curve reads such lines of every level, prints the table and checks the level set's goals
// (Curve.cpp): one line per goal missed, naming the level and the figure, and exit status 1;
// with --no-goals the misses are printed and the status is 0. --verbose tells how each play
// that fails ends (for the level maker).
//
// Route lines (# starts a comment):
//   level N                      the level (first line)
//   face YAW                     turn on the spot to the yaw (0 faces +z, 90 +x)
//   run AXIS < V | > V           run (Up) until the coordinate passes V
//   back AXIS < V | > V          step back (Down) until ...
//   ride AXIS < V | > V          hold nothing until ... (carried by a conveyor)
//   push N                       hold Up for N ticks (running against a wall stops the player
//                                where the wall is, however long the run before it lasted)
//   idle N                       hold nothing for N ticks
//   idle A..B [jumps K]          the same, the number of ticks searched: the shortest wait that
//                                leaves each of the next K jumps room enough
//   until ACTOR AXIS < V | > V   hold nothing until the actor's coordinate passes V
//   jump AXIS A..B land Y [keys K]  run and jump where the coordinate passes a point between A
//                                and B, chosen in the middle of the widest stretch where the
//                                player lands at height Y (within 5 below, 1 above) without
//                                losing a life, with at most K keys left afterwards
//                                (and with "x A..B" or "z A..B" landing within that range)
//   standjump land Y [keys K]    a jump on the spot (no arrow)
//   finish                       run until the level is completed, and on (the keys do
//                                nothing then) until the next level starts
// Exit status: 0 when the proof was written, 1 when the route fails (the line is printed),
// 2 for bad arguments or files.
#include "base/Console.h"
#include "game/Actor.h"
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/FlowLines.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/LevelLoad.h"
#include "game/ParticleSystem.h"
#include "game/Random.h"
#include "resources/PackageSystem.h"
#include "tools/prove/Curve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- the route ----

enum Op { OP_FACE, OP_RUN, OP_BACK, OP_RIDE, OP_IDLE, OP_PUSH, OP_UNTIL, OP_JUMP, OP_STANDJUMP, OP_FINISH };

struct RouteStep {
    int line = 0;
    Op op = OP_IDLE;
    char axis = 'z';
    char compare = '<';
    float value = 0.0f;     // face yaw, run/back/ride/until limit
    float from = 0.0f;      // jump range, idle range
    float to = 0.0f;
    bool searched = false;  // idle A..B
    int jumps = 1;          // idle A..B: how many jumps after it the wait is judged by
    float land = 0.0f;
    int keysLeft = -1;      // -1: any
    char within = 0;        // the landing's coordinate on this axis must lie in [low, high]
    float low = 0.0f;
    float high = 0.0f;
    std::string actor;
};

struct Route {
    uint32_t level = 0;
    std::vector<RouteStep> steps;
};

bool ParseRange(const std::string& text, float* a, float* b) {
    const size_t dots = text.find("..");
    if (dots == std::string::npos) {
        return false;
    }
    try {
        *a = std::stof(text.substr(0, dots));
        *b = std::stof(text.substr(dots + 2));
    } catch (...) {
        return false;
    }
    return true;
}

bool ParseCondition(std::istringstream& in, RouteStep* s) {
    std::string axis, compare;
    in >> axis >> compare >> s->value;
    s->axis = axis.empty() ? '?' : axis[0];
    s->compare = compare.empty() ? '?' : compare[0];
    return !in.fail() && (s->axis == 'x' || s->axis == 'y' || s->axis == 'z') &&
           (s->compare == '<' || s->compare == '>');
}

// "land Y", then optionally "keys K" and "x A..B" or "z A..B".
bool ParseLanding(std::istringstream& in, RouteStep* s) {
    std::string word;
    in >> word >> s->land;
    if (in.fail() || word != "land") {
        return false;
    }
    while (in >> word) {
        if (word == "keys") {
            in >> s->keysLeft;
            if (in.fail()) {
                return false;
            }
        } else if (word == "x" || word == "z") {
            std::string range;
            in >> range;
            s->within = word[0];
            if (!ParseRange(range, &s->low, &s->high)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool ParseStep(const std::string& op, std::istringstream& in, RouteStep* s, Route* route) {
    std::string range;
    if (op == "level") {
        in >> route->level;
        return !in.fail();
    }
    if (op == "face") {
        s->op = OP_FACE;
        in >> s->value;
        return !in.fail();
    }
    if (op == "run" || op == "back" || op == "ride") {
        s->op = op == "run" ? OP_RUN : op == "back" ? OP_BACK : OP_RIDE;
        return ParseCondition(in, s);
    }
    if (op == "idle") {
        s->op = OP_IDLE;
        in >> range;
        if (ParseRange(range, &s->from, &s->to)) {
            s->searched = true;
            std::string word;
            if (in >> word) {
                in >> s->jumps;
                return word == "jumps" && !in.fail() && s->jumps >= 1;
            }
            return true;
        }
        try {
            s->value = std::stof(range);
        } catch (...) {
            return false;
        }
        return true;
    }
    if (op == "push") {
        s->op = OP_PUSH;
        in >> s->value;
        return !in.fail() && s->value >= 1;
    }
    if (op == "until") {
        s->op = OP_UNTIL;
        in >> s->actor;
        return ParseCondition(in, s);
    }
    if (op == "jump") {
        s->op = OP_JUMP;
        std::string axis;
        in >> axis >> range;
        s->axis = axis.empty() ? '?' : axis[0];
        return ParseRange(range, &s->from, &s->to) && ParseLanding(in, s);
    }
    if (op == "standjump") {
        s->op = OP_STANDJUMP;
        return ParseLanding(in, s);
    }
    if (op == "finish") {
        s->op = OP_FINISH;
        return true;
    }
    return false;
}

bool ReadRoute(const char* path, Route* route) {
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "prove: cannot read %s\n", path);
        return false;
    }
    std::string text;
    int number = 0;
    while (std::getline(file, text)) {
        ++number;
        std::istringstream in(text);
        std::string op;
        if (!(in >> op) || op[0] == '#') {
            continue;
        }
        RouteStep step;
        step.line = number;
        if (!ParseStep(op, in, &step, route)) {
            std::fprintf(stderr, "prove: %s: line %d: cannot read \"%s\"\n", path, number, text.c_str());
            return false;
        }
        if (op != "level") {
            route->steps.push_back(step);
        }
    }
    if (route->level == 0) {
        std::fprintf(stderr, "prove: %s: no level line\n", path);
        return false;
    }
    return true;
}

// ---- the simulation ----

constexpr uint8_t kUp = DEMO_KEY_UP;
constexpr uint8_t kDown = DEMO_KEY_DOWN;
constexpr uint8_t kLeft = DEMO_KEY_LEFT;
constexpr uint8_t kRight = DEMO_KEY_RIGHT;
constexpr uint8_t kJump = DEMO_KEY_JUMP;

constexpr int kMaxStepTicks = 1500;
constexpr int kMaxAirTicks = 400;
// A searched wait ends at the first that leaves the jump after it this many good take-off
// points.
constexpr int kEnoughStretch = 12;

// The level played from its start with the committed keys, then with trial keys.
// The simulation the proof is searched in.
Simulation simulation(&packageSystem);
GameState& game = simulation.state;
DemoSession session;

struct Sim {
    uint32_t level = 0;
    uint32_t startScore = 0;
    uint32_t startRandom = 1;
    std::vector<uint8_t> committed;
    std::vector<uint8_t> trial;  // keys since the last restart
    int32_t livesAtStart = 3;

    // The level from its start. Loading it again each time is slow, so while it is loaded
    // the actors are built afresh instead, as a lost life does; the particles are cleared too
    // (they draw on the random generator, which no rule of the player's moves reads).
    bool Restart() {
        trial.clear();
        game.lastFlowOutcome = FLOW_OUTCOME_NONE;
        if (game.gameState == GAME_PLAY && game.loadedLevel == level) {
            game.levelNumber = level;
            game.lives = 3;
            game.score = startScore;
            game.orbitMode = 0;
            game.orbitClock = 0.0f;
            game.stickSteering = 0;
            game.camera.rotation = Vec3{};
            game.particles.Clear();
            StartLevel(game);
        } else if (!StartDemoLevel(game, level, 3, startScore)) {
            return false;
        }
        livesAtStart = game.lives;
        for (uint8_t keys : committed) {
            Tick(keys);
        }
        return true;
    }

    void Tick(uint8_t keys) {
        if (trial.empty()) {
            game.random = startRandom;
        }
        TickInput input;
        input.held = keys;
        trial.push_back(keys);
        PlayTick(game, input);
        game.events.Clear();
    }

    bool LeftLevel() const { return game.gameState != GAME_PLAY || game.levelNumber != level; }
    bool LifeLost() const { return LeftLevel() || game.lives < livesAtStart; }
};

Sim sim;
bool verbose = false;

float Coordinate(const Vec3& p, char axis) {
    return axis == 'x' ? p.x : axis == 'y' ? p.y : p.z;
}

bool Passed(float v, char compare, float limit) {
    return compare == '<' ? v < limit : v > limit;
}

// The direction of the running along the axis: +1, -1, or 0 when the yaw runs across it.
int RunDirection(char axis) {
    const float yaw = game.Player()->rotation.y * 3.14159265f / 180.0f;
    const float d = axis == 'x' ? std::sin(yaw) : std::cos(yaw);
    return d > 0.5f ? 1 : d < -0.5f ? -1 : 0;
}

int KeysLeft() {
    int n = 0;
    for (const std::unique_ptr<Actor>& a : game.actors.slots) {
        if (a && std::strcmp(a->kind, "key") == 0) {
            ++n;
        }
    }
    return n;
}

// Holds the keys until the condition holds; false on a lost life or after too long.
template <typename Done>
bool HoldUntil(uint8_t keys, Done done) {
    for (int i = 0; i < kMaxStepTicks; ++i) {
        if (sim.LifeLost()) {
            return false;
        }
        if (done()) {
            return true;
        }
        sim.Tick(keys);
    }
    return false;
}

// Turns on the spot, the shorter way, until the yaw is within half a turning step.
bool Face(float target) {
    for (int i = 0; i < kMaxStepTicks; ++i) {
        if (sim.LifeLost() || game.Player() == nullptr) {
            return false;
        }
        float diff = std::fmod(target - game.Player()->rotation.y, 360.0f);
        if (diff > 180.0f) {
            diff -= 360.0f;
        }
        if (diff <= -180.0f) {
            diff += 360.0f;
        }
        if (std::fabs(diff) < 2.3f) {
            return true;
        }
        sim.Tick(diff > 0 ? kLeft : kRight);
    }
    return false;
}

// A jump taken with the keys given on its first tick, then Up held until the landing.
bool JumpAndLand(uint8_t takeOff, const RouteStep& s) {
    sim.Tick(takeOff);
    for (int i = 0; i < kMaxAirTicks; ++i) {
        if (sim.LifeLost()) {
            if (verbose) {
                std::printf("  life lost in the air\n");
            }
            return false;
        }
        if (i >= 2 && game.onGround != 0 && game.Player()->velocity.y >= 0.0f) {
            const float y = game.Player()->position.y;
            if (verbose) {
                std::printf("  landed at (%.1f, %.1f, %.1f) yaw %.1f, %d keys left\n", game.Player()->position.x, y,
                            game.Player()->position.z, game.Player()->rotation.y, KeysLeft());
            }
            const bool height = y >= s.land - 5.0f && y <= s.land + 1.0f;
            const float c = Coordinate(game.Player()->position, s.within);
            const bool placed = s.within == 0 || (c >= s.low && c <= s.high);
            return height && placed && (s.keysLeft < 0 || KeysLeft() <= s.keysLeft);
        }
        sim.Tick(kUp);
    }
    return false;
}

// A running jump where the axis passes v.
bool JumpAt(const RouteStep& s, float v) {
    if (game.Player() == nullptr) {
        return false;
    }
    const int dir = RunDirection(s.axis);
    if (dir == 0) {
        return false;
    }
    const bool reached = HoldUntil(kUp, [&] {
        const float c = Coordinate(game.Player()->position, s.axis);
        return dir > 0 ? c >= v : c <= v;
    });
    return reached && JumpAndLand(kUp | kJump, s);
}

bool RunStep(const RouteStep& s, float param);

// Tries the step from the committed keys with the parameter; keeps nothing.
bool Try(const RouteStep& s, float param) {
    return sim.Restart() && RunStep(s, param);
}

// The widest stretch of successes over the candidates: its middle, or false for none.
struct Stretch {
    float best = 0.0f;
    float first = 0.0f;
    float last = 0.0f;
    int width = 0;
};

Stretch SearchJump(const RouteStep& s) {
    const float lo = std::fmin(s.from, s.to);
    const float hi = std::fmax(s.from, s.to);
    Stretch widest;
    int run = 0;
    float runStart = 0.0f;
    for (float v = lo; v <= hi + 0.001f; v += 1.0f) {
        if (verbose) {
            std::printf(" line %d at %g:\n", s.line, v);
        }
        if (Try(s, v)) {
            if (run == 0) {
                runStart = v;
            }
            ++run;
            if (run > widest.width) {
                widest = {runStart + (v - runStart) / 2.0f, runStart, v, run};
            }
        } else {
            run = 0;
        }
    }
    widest.best = std::round(widest.best);
    return widest;
}

bool RunStep(const RouteStep& s, float param) {
    switch (s.op) {
    case OP_FACE:
        return Face(s.value);
    case OP_RUN:
    case OP_BACK:
    case OP_RIDE: {
        const uint8_t keys = s.op == OP_RUN ? kUp : s.op == OP_BACK ? kDown : 0;
        return HoldUntil(keys, [&] { return Passed(Coordinate(game.Player()->position, s.axis), s.compare, s.value); });
    }
    case OP_IDLE:
    case OP_PUSH:
        for (int i = 0; i < static_cast<int>(param); ++i) {
            sim.Tick(s.op == OP_PUSH ? kUp : 0);
        }
        return !sim.LifeLost();
    case OP_UNTIL:
        return HoldUntil(0, [&] {
            for (const std::unique_ptr<Actor>& a : game.actors.slots) {
                if (a && s.actor == a->name) {
                    return Passed(Coordinate(a->position, s.axis), s.compare, s.value);
                }
            }
            return false;
        });
    case OP_JUMP:
        return JumpAt(s, param);
    case OP_STANDJUMP:
        // A jump on the tick of a landing keeps the landing's speed: first stand still.
        return HoldUntil(0, [] { return game.Player()->velocity.x == 0.0f && game.Player()->velocity.z == 0.0f; }) &&
               JumpAndLand(kJump, s);
    case OP_FINISH:
        // Up stays held through the count-down, so a play that reaches the finish a tick or two
        // later (the forgiveness plays) still touches it.
        if (!HoldUntil(kUp, [] { return game.levelComplete != 0; })) {
            return false;
        }
        for (int i = 0; i < kMaxStepTicks && !sim.LeftLevel(); ++i) {
            sim.Tick(kUp);
        }
        return sim.LeftLevel() && game.levelNumber == sim.level + 1;
    }
    return false;
}

// Runs the step with its parameter and keeps its keys.
bool Commit(const RouteStep& s, float param) {
    if (!Try(s, param)) {
        return false;
    }
    sim.committed.insert(sim.committed.end(), sim.trial.begin() + static_cast<long>(sim.committed.size()),
                         sim.trial.end());
    return true;
}


// Commits the widest jump of the step; the width of its stretch, 0 when none lands.
int CommitBestJump(const RouteStep& s, bool report) {
    const Stretch found = SearchJump(s);
    if (found.width == 0 || !Commit(s, found.best)) {
        return 0;
    }
    if (report) {
        std::printf("prove: line %d: jump at %c %g (lands from %g to %g)\n", s.line, s.axis, found.best, found.first,
                    found.last);
    }
    return found.width;
}

bool CommitJump(const RouteStep& s) {
    if (CommitBestJump(s, true) == 0) {
        std::printf("prove: line %d: no jump from %g..%g lands at %g\n", s.line, s.from, s.to, s.land);
        return false;
    }
    return true;
}

// idle A..B before jumps: the shortest wait after which each of the jumps has room enough, or
// else the wait whose narrowest jump is widest.
bool CommitSearchedIdle(const Route& route, size_t at) {
    const RouteStep& idle = route.steps[at];
    const std::vector<uint8_t> before = sim.committed;
    int bestWait = -1;
    int bestWidth = 0;
    for (float w = idle.from; w <= idle.to; w += 2.0f) {
        sim.committed = before;
        if (!Commit(idle, w)) {
            continue;
        }
        int narrowest = 1 << 30;
        for (int k = 1; k <= idle.jumps && narrowest > 0; ++k) {
            narrowest = std::min(narrowest, CommitBestJump(route.steps[at + static_cast<size_t>(k)], false));
        }
        if (narrowest > bestWidth) {
            bestWidth = narrowest;
            bestWait = static_cast<int>(w);
        }
        if (bestWidth >= kEnoughStretch) {
            break;  // the shortest wait that leaves the jumps room enough
        }
    }
    sim.committed = before;
    if (bestWait < 0) {
        std::printf("prove: line %d: no wait from %g to %g lets the %d jump(s) after it land\n", idle.line, idle.from,
                    idle.to, idle.jumps);
        return false;
    }
    std::printf("prove: line %d: wait %d ticks\n", idle.line, bestWait);
    if (!Commit(idle, static_cast<float>(bestWait))) {
        return false;
    }
    for (int k = 1; k <= idle.jumps; ++k) {
        if (CommitBestJump(route.steps[at + static_cast<size_t>(k)], true) == 0) {
            return false;
        }
    }
    return true;
}

bool FollowRoute(const Route& route) {
    for (size_t i = 0; i < route.steps.size(); ++i) {
        const RouteStep& s = route.steps[i];
        bool ok = false;
        if (s.op == OP_IDLE && s.searched) {
            for (int k = 1; k <= s.jumps; ++k) {
                if (i + static_cast<size_t>(k) >= route.steps.size() ||
                    route.steps[i + static_cast<size_t>(k)].op != OP_JUMP) {
                    std::printf("prove: line %d: a searched wait must come before its jumps\n", s.line);
                    return false;
                }
            }
            ok = CommitSearchedIdle(route, i);
            i += static_cast<size_t>(s.jumps);
        } else if (s.op == OP_JUMP) {
            ok = CommitJump(s);
        } else {
            ok = Commit(s, s.value);
            if (!ok) {
                std::printf("prove: line %d fails", s.line);
                if (const Actor* player = game.Player()) {
                    std::printf(" at (%.1f, %.1f, %.1f) yaw %.1f, %d keys left", player->position.x,
                                player->position.y, player->position.z, player->rotation.y, KeysLeft());
                    for (const std::unique_ptr<Actor>& a : game.actors.slots) {
                        if (a && std::strcmp(a->kind, "key") == 0) {
                            std::printf(" %s", a->name);
                        }
                    }
                }
                std::printf("\n");
            }
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

// ---- the proof ----

bool StartAfter(const char* previous) {
    Demo demo;
    DemoError error;
    char why[160];
    if (!LoadDemo(previous, &demo, &error, 0) || !CheckDemoLevel(&packageSystem, demo, why, sizeof why) ||
        !StartDemoPlayback(session, game, demo, "previous")) {
        std::fprintf(stderr, "prove: %s does not play\n", previous);
        return false;
    }
    PlayDemoHeadless(session, game);
    if (session.result != DEMO_RESULT_ENDED || session.outcome != DEMO_EXPECT_COMPLETED) {
        std::fprintf(stderr, "prove: %s does not finish its level\n", previous);
        return false;
    }
    sim.startScore = game.score;
    sim.startRandom = game.random;
    return true;
}

// The committed keys as a demo from the level's start (its header as the proof's).
Demo CommittedDemo() {
    Demo demo;
    demo.level = sim.level;
    LevelPath(sim.level, demo.file, sizeof demo.file);
    LevelFileHash(&packageSystem, sim.level, &demo.fileHash);
    demo.lives = 3;
    demo.score = sim.startScore;
    demo.random = sim.startRandom;
    for (uint8_t keys : sim.committed) {
        demo.AppendTick(DemoInput{keys, 0, 0, 0});
    }
    return demo;
}

// A route that fails leaves the keys it found so far in OUT.hdm.part, for the level maker to
// play and look at.
void WritePartial(const char* path) {
    const std::string partial = std::string(path) + ".part";
    if (!sim.committed.empty() && SaveDemo(partial.c_str(), CommittedDemo())) {
        std::printf("prove: the route so far is in %s\n", partial.c_str());
    }
}

bool WriteProof(const char* path) {
    Demo demo = CommittedDemo();
    demo.expect = DEMO_EXPECT_COMPLETED;
    // Played once more as the game will play it, collecting its hash lines.
    session.freshHashes = 1;
    if (!StartDemoPlayback(session, game, demo, "proof")) {
        return false;
    }
    PlayDemoHeadless(session, game);
    session.freshHashes = 0;
    if (session.result != DEMO_RESULT_ENDED || session.outcome != DEMO_EXPECT_COMPLETED) {
        std::printf("prove: the proof does not play back as found\n");
        return false;
    }
    demo.hashes = session.collected;
    std::printf("prove: %s: %u ticks, finish at tick %u with air %.1f, score %u\n", path, demo.end,
                session.finishTick, static_cast<double>(session.finishAir), game.score);
    return SaveDemo(path, demo);
}

// --curve: the figures of every level from their files, the table, the goals.
int RunCurve(const std::vector<const char*>& files, bool goals) {
    std::vector<LevelFigures> levels;
    for (const char* file : files) {
        std::ifstream in(file);
        std::string line;
        LevelFigures figures;
        if (!in || !std::getline(in, line) || !ParseFigures(line, &figures)) {
            std::fprintf(stderr, "prove: %s holds no level's figures\n", file);
            return 2;
        }
        levels.push_back(figures);
    }
    std::sort(levels.begin(), levels.end(),
              [](const LevelFigures& a, const LevelFigures& b) { return a.level < b.level; });
    std::printf("%s", CurveTable(levels).c_str());
    const std::vector<std::string> misses = CurveMisses(levels);
    for (const std::string& miss : misses) {
        std::printf("curve: %s\n", miss.c_str());
    }
    return misses.empty() || !goals ? 0 : 1;
}

int RunForgiveness(const char* proof, const char* figuresFile) {
    LevelFigures figures;
    if (!MeasureProof(proof, &figures, verbose)) {
        return 1;
    }
    std::printf("prove: %s: level %02u, air %.1f at the finish, forgiveness %d/%d (%.0f%%) at 1 tick, "
                "%d/%d (%.0f%%) at 2 ticks, %.1f s\n",
                proof, figures.level, static_cast<double>(figures.air), figures.kept1, figures.patterns,
                static_cast<double>(figures.Share1()), figures.kept2, figures.patterns,
                static_cast<double>(figures.Share2()), static_cast<double>(figures.Seconds()));
    if (figuresFile != nullptr) {
        const std::string line = FormatFigures(figures);
        std::ofstream out(figuresFile, std::ios::binary | std::ios::trunc);
        if (!(out << line) || !out.flush()) {
            std::fprintf(stderr, "prove: cannot write %s\n", figuresFile);
            return 2;
        }
    }
    return 0;
}

void PrintUsage() {
    std::fprintf(stderr,
                 "usage: prove [--data DIR] [--from PREVIOUS.hdm] ROUTE OUT.hdm\n"
                 "       prove [--data DIR] --forgiveness PROOF.hdm [--figures FILE]\n"
                 "       prove --curve [--no-goals] FIGURES...\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string data = "data";
    const char* previous = nullptr;
    const char* forgiveness = nullptr;
    const char* figuresFile = nullptr;
    bool curve = false;
    bool goals = true;
    bool bad = false;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--data") == 0 && hasValue) {
            data = argv[++i];
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else if (std::strcmp(argv[i], "--from") == 0 && hasValue) {
            previous = argv[++i];
        } else if (std::strcmp(argv[i], "--forgiveness") == 0 && hasValue) {
            forgiveness = argv[++i];
        } else if (std::strcmp(argv[i], "--figures") == 0 && hasValue) {
            figuresFile = argv[++i];
        } else if (std::strcmp(argv[i], "--curve") == 0) {
            curve = true;
        } else if (std::strcmp(argv[i], "--no-goals") == 0) {
            goals = false;
        } else if (argv[i][0] == '-') {
            bad = true;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (curve) {
        if (bad || files.empty() || forgiveness != nullptr) {
            PrintUsage();
            return 2;
        }
        return RunCurve(files, goals);
    }
    const bool proving = forgiveness == nullptr;
    if (bad || (proving && files.size() != 2) || (!proving && (!files.empty() || previous != nullptr)) ||
        (proving && figuresFile != nullptr)) {
        PrintUsage();
        return 2;
    }
    std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "%s", data.c_str());
    if (!packageSystem.FolderExists()) {
        std::fprintf(stderr, "prove: no data folder %s\n", data.c_str());
        return 2;
    }
    Route route;
    if (proving && !ReadRoute(files[0], &route)) {
        return 2;
    }
    console.echo = 0;
    if (!proving) {
        return RunForgiveness(forgiveness, figuresFile);
    }
    sim.level = route.level;
    if (previous != nullptr && !StartAfter(previous)) {
        return 2;
    }
    if (!FollowRoute(route)) {
        WritePartial(files[1]);
        return 1;
    }
    return WriteProof(files[1]) ? 0 : 1;
}
