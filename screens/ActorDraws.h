// SPDX-License-Identifier: GPL-3.0-or-later
// The game's actors as the drawing passes take them: one plain record per occupied ActorTable
// slot, in slot order.
#pragma once

#include "game/Actor.h"
#include "render/Passes.h"

struct Location;

// Builds the model's vertices at the actor's animation frames (previous to current, blended by
// the animation time's fraction).
void ShowActorFrame(const Actor& actor, Model* model);

// Fills out with the occupied slots' records (at most kMaxActors); returns their count.
int CollectActorDraws(const ActorTable& table, ActorDraw* out);

// The actor pass over every actor of the table, lit by the location's lights.
void DrawActorTable(const ActorTable& table, const Location* location);
