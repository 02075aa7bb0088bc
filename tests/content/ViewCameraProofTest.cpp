// SPDX-License-Identifier: GPL-3.0-or-later
// The view's camera over the shipped levels: at every tick of each level's proof no solid
// stands between the eye and the hero, and the eye is in no solid; paused at points along the
// route, the orbit's eye never goes below the floor the hero stands on nor into a wall. The
// rules' camera and the state hash are the view's business no more than before: the proofs
// play with their hashes checked.
#include "game/Actor.h"
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/StateHash.h"
#include "resources/PackageSystem.h"
#include "screens/ViewCamera.h"
#include "world/CollisionSet.h"
#include "world/Location.h"
#include "world/Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> LevelNumbers() {
    std::vector<std::string> numbers;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(HALVEK_SOURCE_DIR) / "content/levels")) {
        const std::string stem = e.path().stem().string();
        if (e.path().extension() == ".hdm" && stem.size() == 2 && std::isdigit(stem[0]) && std::isdigit(stem[1])) {
            numbers.push_back(stem);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

PackageSystem* DataFiles() {
    static PackageSystem files;
    std::snprintf(files.folder, sizeof files.folder, "data");
    return &files;
}

struct Solid {
    Vec3 min;
    Vec3 max;
};

// The level's solid objects, as the test reads them (the bodies of platforms move, and are
// read from the state at each tick).
std::vector<Solid> LevelSolids(const GameState& g) {
    std::vector<Solid> solids;
    for (int i = 0; i < g.level->objectCount; ++i) {
        const LocationObject& object = *g.level->objects[i];
        const Mesh* frame = object.model.Frame(0);
        if ((object.model.flags & MF_SOLID) != 0 && frame != nullptr) {
            solids.push_back({frame->boundsMin, frame->boundsMax});
        }
    }
    return solids;
}

bool Inside(const Solid& s, const Vec3& p) {
    return p.x > s.min.x && p.x < s.max.x && p.y > s.min.y && p.y < s.max.y && p.z > s.min.z && p.z < s.max.z;
}

// The first solid met stepping from a to b a unit at a time that does not hold a itself (a
// trigger the hero stands in); -1 when the line is clear.
int SolidBetween(const std::vector<Solid>& solids, const Vec3& a, const Vec3& b) {
    const float length = Distance(&a, &b);
    const int steps = static_cast<int>(length) + 1;
    for (size_t i = 0; i < solids.size(); ++i) {
        if (Inside(solids[i], a)) {
            continue;
        }
        for (int k = 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            const Vec3 p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
            if (Inside(solids[i], p)) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

// What the ticks of one proof are checked against.
struct Watch {
    std::vector<Solid> solids;
    ViewCamera view;
    int ticks = 0;
    int hidden = 0;
    int movedIn = 0;
    std::string first;
};

bool CheckTick(const DemoSession&, const GameState& g, void* context) {
    Watch& watch = *static_cast<Watch*>(context);
    if (g.gameState != GAME_PLAY || g.Player() == nullptr) {
        return true;
    }
    ++watch.ticks;
    const Camera eye = watch.view.Place(g);
    const Vec3 target = ViewCameraTarget(g);
    if (Distance(&eye.position, &g.camera.position) > 0.5f) {
        ++watch.movedIn;
    }
    const int solid = SolidBetween(watch.solids, target, eye.position);
    if (solid >= 0) {
        if (watch.hidden++ == 0) {
            char text[200];
            std::snprintf(text, sizeof text, "tick %d: solid %d between eye (%.0f, %.0f, %.0f) and hero", watch.ticks,
                          solid, eye.position.x, eye.position.y, eye.position.z);
            watch.first = text;
        }
    }
    return true;
}

class ViewCameraOnProof : public testing::TestWithParam<std::string> {};

TEST_P(ViewCameraOnProof, NoSolidBetweenEyeAndHeroAtAnyTick) {
    Simulation sim(DataFiles());
    GameState& g = sim.state;
    DemoSession session;
    Demo demo;
    DemoError error;
    const std::string path = (fs::path(HALVEK_SOURCE_DIR) / "content/levels" / (GetParam() + ".hdm")).string();
    ASSERT_TRUE(LoadDemo(path.c_str(), &demo, &error)) << error.message;
    ASSERT_TRUE(StartDemoPlayback(session, g, demo, GetParam().c_str()));
    Watch watch;
    watch.solids = LevelSolids(g);
    PlayDemoHeadless(session, g, CheckTick, &watch);
    EXPECT_EQ(session.result, DEMO_RESULT_ENDED) << "the view changed the game at tick " << session.differsAt;
    EXPECT_GT(watch.ticks, 100);
    EXPECT_EQ(watch.hidden, 0) << watch.first << " (" << watch.hidden << " ticks in all)";
    if (GetParam() == "01") {
        EXPECT_GT(watch.movedIn, 0) << "level 1's ledges hide the hero from the rules' eye";
    }
}

// Paused at points along the route, one whole bob of the orbit (its pitch goes round in 252
// ticks): the eye is never under the floor the hero stands on, nor in a solid, nor behind one.
TEST_P(ViewCameraOnProof, ThePauseOrbitKeepsAboveTheFloorAndOutOfWalls) {
    Simulation sim(DataFiles());
    GameState& g = sim.state;
    DemoSession session;
    Demo demo;
    DemoError error;
    const std::string path = (fs::path(HALVEK_SOURCE_DIR) / "content/levels" / (GetParam() + ".hdm")).string();
    ASSERT_TRUE(LoadDemo(path.c_str(), &demo, &error)) << error.message;
    ASSERT_TRUE(StartDemoPlayback(session, g, demo, GetParam().c_str()));
    const std::vector<Solid> solids = LevelSolids(g);
    int stops = 0;
    int dips = 0;  // orbit ticks whose rules' eye is under the hero's feet
    while (session.mode == DEMO_PLAYING && g.gameState == GAME_PLAY) {
        TickInput input;
        DemoBeforeTick(session, g, &input);
        PlayTick(g, input);
        DemoAfterTick(session, g);
        g.events.Clear();
        if (session.tick % 150 != 0 || g.onGround == 0 || g.Player() == nullptr) {
            continue;
        }
        ++stops;
        GameState paused = g;  // a simulation of its own, the proof plays on untouched
        paused.orbitMode = 1;
        const Vec3 feet = paused.Player()->position;
        ViewCamera view;
        for (int t = 0; t < 260; ++t) {
            PlayTick(paused, TickInput{});
            paused.events.Clear();
            const Camera eye = view.Place(paused);
            const Vec3 target = ViewCameraTarget(paused);
            dips += paused.camera.position.y < feet.y ? 1 : 0;
            for (const Solid& s : solids) {
                ASSERT_FALSE(Inside(s, eye.position)) << "stop at tick " << session.tick << ", orbit tick " << t;
                const bool overFloor = feet.x > s.min.x && feet.x < s.max.x && feet.z > s.min.z && feet.z < s.max.z &&
                                       s.max.y <= feet.y + 1.0f;
                const bool eyeOverIt = eye.position.x > s.min.x && eye.position.x < s.max.x &&
                                       eye.position.z > s.min.z && eye.position.z < s.max.z;
                if (overFloor && eyeOverIt) {
                    ASSERT_GE(eye.position.y, s.max.y) << "stop at tick " << session.tick << ", orbit tick " << t;
                }
            }
            ASSERT_LT(SolidBetween(solids, target, eye.position), 0)
                << "stop at tick " << session.tick << ", orbit tick " << t;
        }
    }
    EXPECT_GT(stops, 0);
    EXPECT_GT(dips, 0) << "the rules' orbit never went under the floor: nothing was checked";
}

INSTANTIATE_TEST_SUITE_P(Levels, ViewCameraOnProof, testing::ValuesIn(LevelNumbers()),
                         [](const testing::TestParamInfo<std::string>& info) { return "level_" + info.param; });

}  // namespace
