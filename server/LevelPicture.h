// SPDX-License-Identifier: GPL-3.0-or-later
// A level's picture for the board's pages, drawn from the level's own data without a GL
// context: the location's visible objects with their textures, seen from above and to the side
// of the ground the level's entities stand on, lit by one fixed sun, under the game's sky.
// A small software rasteriser (perspective-correct texturing, a depth buffer, clipping at the
// near plane) writes a PNG of kPictureWidth x kPictureHeight.
#pragma once

#include <string>

struct Location;
struct PackageSystem;

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 180;

// The PNG's bytes; empty when the picture cannot be made (no visible object, no memory).
std::string DrawLevelPicture(const Location& location, PackageSystem* packages);
