// SPDX-License-Identifier: GPL-3.0-or-later
// Test support for the play rules: small levels written with the location writer and read
// into the level location, actors with box models and collision bodies put straight into the
// actor table, the game's state reset between tests, and the play tick driven with key flags.
#pragma once

#include "base/VectorMath.h"
#include "formats/LocationWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct Actor;

constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kLeft = 0x25;
constexpr uint8_t kUp = 0x26;
constexpr uint8_t kRight = 0x27;
constexpr uint8_t kDown = 0x28;

// The test player: a box 4 wide and deep and 36 high, its feet at its position.
constexpr Vec3 kPlayerMin{-2.0f, 0.0f, -2.0f};
constexpr Vec3 kPlayerMax{2.0f, 36.0f, 2.0f};

// A solid box object of the level (a floor, a wall, the finish ...).
LocationObjectData SolidBox(const std::string& name, Vec3 lo, Vec3 hi,
                            const std::string& texture = "textures\\01\\stone.tga");
LocationEntityData Entity(const std::string& name, Vec3 position);

// Reads the level into levelLocation; false when it does not parse.
bool LoadLevel(const LocationData& level);

// A new actor of the kind in the lowest free slot, with a box model (frames key frames of
// the same box) and, below slot 128, a collision body of that box. Returns the slot.
int AddActor(const char* kind, const char* name, Vec3 position, Vec3 boxMin, Vec3 boxMax,
             int frames = 1);
// The player actor standing at the position with the yaw: player, playerSlot, lastGround
// and onGround set as a level start sets them.
Actor* AddPlayer(Vec3 position, float yaw);
Actor* ActorAt(int slot);

// Everything the play rules read back to its state at a level start without any level:
// 3 lives, full air, no sound requests, an empty console.
void ResetPlay();
// Lives lost since the reset.
int LivesLost();
// The newest console line.
const char* LastLine();

// One real play tick with the keys held as given.
void Tick();
void Hold(uint8_t key, bool down = true);
void Release(uint8_t key);

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPlay(); }
    void TearDown() override { ResetPlay(); }
};
