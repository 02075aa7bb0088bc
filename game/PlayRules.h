// SPDX-License-Identifier: GPL-3.0-or-later
// What the player, enemy and item rules share inside the game: the per-actor updates of the
// actor pass and small helpers for the actors' collision boxes. The play tick's steps
// themselves are in game/PlaySteps.h.
#pragma once

#include "base/VectorMath.h"

#include <cstdint>

struct Actor;
struct GameState;
struct LocationObject;

// Texture files that give a solid location object its special behaviour (compared exactly).
extern const char* const kOneWayPlatformTexture;  // "textures\01\platform.tga"
extern const char* const kConveyorTexture;        // "textures\01\conveyer.tga"

// Moves box 0 of the collision body in the slot, when there is one, to the position.
void MoveActorBox(GameState& g, int slot, const Vec3& position);

// The animation of player-kind actors (the player and its props): idle, run and jump loops
// in play; the idle loop at the end sequence's rate without the light.
void AnimatePlayerKind(const GameState& g, Actor* actor);
void AnimatePlayerKindEndSequence(Actor* actor);

// One tick of an enemy: route following, facing, its looping animation.
void UpdateEnemy(GameState& g, int slot, Actor* enemy);

// Moves the actor's frames on to the integer part of animTime; returns the blend the drawing
// uses between previousFrame and currentFrame (animTime - currentFrame).
float ShowAnimationFrame(Actor* actor);

// The kind word test (case-sensitive, as the kinds are written).
bool IsKind(const Actor* actor, const char* kind);
