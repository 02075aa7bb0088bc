// SPDX-License-Identifier: GPL-3.0-or-later
// The title screen's piano keyboard as the title screen animates it: the body's triangles come
// first, then 32 keys of 8 triangles (24 corners) each, key k starting at corner 117 + 24k of
// the vertex array, every corner of a key at the key's one z. The title draws the model in its
// fixed view (60 degrees, 4:3, eye at the origin looking down -z) at (-0.1, -1.6, -19.0), and
// marks a sounding white key of state s with a 28 x 65 quad at (164 + 32s, 395) on the 800 x 600
// screen: the white keys are laid out to fill exactly those quads.
#pragma once

constexpr int kKeyboardBodyTriangles = 39;
constexpr int kKeyboardKeys = 32;
constexpr int kKeyboardKeyTriangles = 8;
constexpr int kKeyboardWhiteStates = 19;
constexpr float kKeyboardWhiteUpZ = 0.497f;
constexpr float kKeyboardBlackUpZ = 0.798f;
constexpr float kKeyboardX = -0.1f;
constexpr float kKeyboardY = -1.6f;
constexpr float kKeyboardZ = -19.0f;

// The model key that state s (0 to 31) moves: white states 0 to 18 left to right, then the
// 13 black keys left to right.
constexpr int kKeyOfState[kKeyboardKeys] = {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                            12, 13, 14, 15, 16, 17, 18, 19, 24, 25, 26,
                                            1,  20, 21, 22, 23, 27, 28, 29, 30, 31};

// The white-key column (0 to 18) a black state's key sits to the right of.
constexpr int kBlackColumnOfState[13] = {0, 1, 3, 4, 5, 7, 8, 10, 11, 12, 14, 15, 17};
