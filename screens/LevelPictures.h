// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of each level for the level pages of the menus, taken from the level's own start
// view: the first frames of a level in play draw its world from where the level starts, and
// that world part of the frame, read back and made small, is kept in the user's cache folder
// (levels/<the level file's hash>.tga, so a changed level gets a new one). A level is unlocked
// only once it was started, so every unlocked level has its picture after its first start.
// A level with no picture (locked, never started here, a cache that cannot be written) draws
// a plain panel with its number.
#pragma once

#include <cstdint>
#include <string>

constexpr int kLevelPictureWidth = 256;
constexpr int kLevelPictureHeight = 148;   // the world's 800 x 460 part of the screen
constexpr int kPictureFrameDelay = 8;      // frames of a level in play before its picture

// Where pictures are kept, ending in '/'; empty: none are kept (nor taken).
extern std::string levelPictureFolder;
// The folder for the user's files: "cache/" when they are kept in the working folder, else
// $XDG_CACHE_HOME/halvek2/ (by default ~/.cache/halvek2/); none without an absolute one.
void SetUpLevelPictureFolder(bool inWorkingFolder);

// "<folder>levels/<hash>.tga" for the level's file; "" when the level or the folder is missing.
std::string LevelPicturePath(uint32_t level);

// In the play frame after the world is drawn, before the 2D layer: takes the level's picture
// when it has none and the level has been in view for kPictureFrameDelay frames.
void TakeLevelPicture();
// The level's picture in the box (a plain panel with its number when it has none; nothing for
// level 0).
void DrawLevelPicture(uint32_t level, float x, float y, float width, float height);
// Forgets the pictures loaded (their textures are deleted; a video restart, a test).
void ForgetLevelPictures();

// The picture's Targa bytes: 24-bit uncompressed, bottom row first, from RGB pixels of the
// given size in that order.
std::string EncodeLevelPicture(const uint8_t* rgb, int width, int height);
// The RGB pixels (rows bottom first) of the region, made small to the picture's size by
// averaging the source pixels each target pixel covers.
void ShrinkPicture(const uint8_t* rgb, int width, int height, uint8_t* out, int outWidth,
                   int outHeight);
