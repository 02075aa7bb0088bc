// SPDX-License-Identifier: GPL-3.0-or-later
// Test support for the play rules: a simulation of the test's own, small levels written with
// the location writer and read into its level location, actors with box models and collision
// bodies put straight into its actor table, and the play tick driven with held keys the way the
// live loop drives it (a key the tick took is let go until it is held again).
#pragma once

#include "base/VectorMath.h"
#include "formats/LocationWriter.h"
#include "game/GameState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct Actor;
struct PackageSystem;

// The game's keys as the tests hold them: the tick's key bits.
constexpr uint8_t kSpace = TICK_KEY_JUMP;
constexpr uint8_t kLeft = TICK_KEY_LEFT;
constexpr uint8_t kUp = TICK_KEY_UP;
constexpr uint8_t kRight = TICK_KEY_RIGHT;
constexpr uint8_t kDown = TICK_KEY_DOWN;

// The test player: a box 4 wide and deep and 36 high, its feet at its position.
constexpr Vec3 kPlayerMin{-2.0f, 0.0f, -2.0f};
constexpr Vec3 kPlayerMax{2.0f, 36.0f, 2.0f};

// A solid box object of the level (a floor, a wall, the finish ...).
LocationObjectData SolidBox(const std::string& name, Vec3 lo, Vec3 hi,
                            const std::string& texture = "textures\\01\\stone.tga");
LocationEntityData Entity(const std::string& name, Vec3 position);

class PlayTest : public ::testing::Test {
protected:
    PlayTest();
    void SetUp() override { ResetPlay(); }
    void TearDown() override { ResetPlay(); }

    // Reads the level into the state's level location; false when it does not parse.
    bool LoadLevel(const LocationData& level);

    // A new actor of the kind in the lowest free slot, with a box model (frames key frames of
    // the same box) and, below slot 128, a collision body of that box. Returns the slot.
    int AddActor(const char* kind, const char* name, Vec3 position, Vec3 boxMin, Vec3 boxMax,
                 int frames = 1);
    // The player actor standing at the position with the yaw: the player's slot, lastGround
    // and onGround set as a level start sets them.
    Actor* AddPlayer(Vec3 position, float yaw);
    Actor* ActorAt(int slot);

    // The state as at a level start without any level: in play, 3 lives, full air, no sound
    // requests, no keys held, an empty console; it keeps reading through the same files.
    void ResetPlay();
    // Lives lost since the reset.
    int LivesLost() const;
    // The newest console line.
    static const char* LastLine();

    // One real play tick with the keys held as given; its flow lines are printed to the
    // console and its events dropped, and a key it took (the jump, the pause) is let go.
    void Tick();
    void Hold(uint8_t key, bool down = true);
    void Release(uint8_t key);

    Simulation sim;
    GameState& g;
    TickInput keys;  // what the next tick gets: held keys and the stick
};
