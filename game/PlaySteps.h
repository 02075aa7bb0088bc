// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of the play tick that move the player, the enemies and the level's things, in the
// order PlayTick (game/GameFlow.h) calls them. Steps that can end the tick (a life lost, the
// level completed) return true when they did; nothing else of that tick runs then.
#pragma once

#include "base/VectorMath.h"

struct Actor;
struct GameState;
struct TickInput;

// Keyboard and stick input, run, step back, jump (with the jump assist), jump flames,
// footsteps, turning, gravity and integration; places the player's collision box.
void PlayerInputAndMotion(GameState& g, const TickInput& input);
// The player against the location's solid objects: walls, head bumps, landing, one-way
// platforms, conveyors, the finish object and deadly falls.
bool PlayerSolidCollisions(GameState& g);
// The player against the actors: platforms, collapsing platforms, the exit door, spikes,
// enemies, keys.
bool ActorContacts(GameState& g);
// The follow camera (or the fixed one without a player).
void PlaceFollowCamera(GameState& g);
// The "particle_dirt" and "particle_sparkles" emitters.
void RunAmbientEmitters(GameState& g);
// Every actor in slot order: player-kind animation, foot, enemy, collapse, exit.
void UpdateActors(GameState& g);

// The end sequence's share: idle animation of player-kind actors and the foot, with the
// foot's splat sound.
void UpdateEndSequenceActors(GameState& g);

// The simulated running jump of the jump assist: the landing point of a jump from p along
// yaw, or p when no landing comes within 1000 steps.
Vec3 PredictLanding(GameState& g, const Vec3& p, float yaw);

// Every exit actor starts rising (80 ticks of +1.0).
void StartExitOpening(GameState& g);
// The finish was touched: music stopped, blue flash, levelComplete set.
void CompleteLevel(GameState& g);

// Route point n of the enemy named name in the location: true with its entity index, else
// false (index unchanged).
struct Location;
bool RouteLookup(const Location& location, const char* name, int n, int* index);
