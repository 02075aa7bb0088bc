// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of the play tick that move the player, the enemies and the level's things, in the
// order PlayTick (game/GameFlow.h) calls them. Steps that can end the tick (a life lost, the
// level completed) return true when they did; nothing else of that tick runs then.
#pragma once

#include "base/VectorMath.h"

struct Actor;

// Step 8: keyboard and stick input, run, step back, jump (with the jump assist), jump flames,
// footsteps, turning, gravity and integration; places the player's collision box.
void PlayerInputAndMotion();
// Step 9: the player against the location's solid objects: walls, head bumps, landing,
// one-way platforms, conveyors, the finish object and deadly falls.
bool PlayerSolidCollisions();
// Step 10: the player against the actors: platforms, collapsing platforms, the exit door,
// spikes, enemies, keys.
bool ActorContacts();
// Step 11: the follow camera (or the fixed one without a player).
void PlaceFollowCamera();
// Step 12: the "particle_dirt" and "particle_sparkles" emitters.
void RunAmbientEmitters();
// Step 13: every actor in slot order: player-kind animation, foot, enemy, collapse, exit.
void UpdateActors();

// The end sequence's share: idle animation of player-kind actors and the foot, with the
// foot's splat sound.
void UpdateEndSequenceActors();

// The simulated running jump of the jump assist: the landing point of a jump from p along
// yaw, or p when no landing comes within 1000 steps.
Vec3 PredictLanding(const Vec3& p, float yaw);

// Every exit actor starts rising (80 ticks of +1.0).
void StartExitOpening();
// The finish was touched: music stopped, blue flash, levelComplete set.
void CompleteLevel();

// Route point n of the enemy named name: true with its entity index, else false (index
// unchanged).
bool RouteLookup(const char* name, int n, int* index);
