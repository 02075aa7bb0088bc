// SPDX-License-Identifier: GPL-3.0-or-later
// Where the picture goes in the window. The game draws a 4:3 picture (the 3D view and the
// 800 x 600 2D layer); a window of any other shape shows it in the largest 4:3 rectangle
// centred in the drawable area, with black bars on the two other sides (pillarbox or
// letterbox). The window's size (the pointer's units) and its drawable size (GL's pixels)
// differ on HiDPI displays, so both are kept and the pointer is mapped through both.
//
// Pure arithmetic: no GL, no SDL. The renderer holds one layout and sets GL's viewport to
// its picture.
#pragma once

#include <cstdint>

constexpr float kVirtualWidth = 800.0f;   // the 2D layer's units across the picture
constexpr float kVirtualHeight = 600.0f;

struct PictureLayout {
    int32_t windowWidth = 800;     // window size in pointer units
    int32_t windowHeight = 600;
    int32_t drawableWidth = 800;   // drawable size in GL pixels
    int32_t drawableHeight = 600;
    // The picture in drawable pixels as GL counts them (x, y of its lower-left corner, width,
    // height), the rectangle handed to glViewport.
    int32_t picture[4] = {0, 0, 800, 600};

    // Lays the picture out for a window and its drawable; sizes below 1 count as 1.
    void Set(int32_t newWindowWidth, int32_t newWindowHeight, int32_t newDrawableWidth,
             int32_t newDrawableHeight);
    // True when the picture leaves bars to be painted black.
    bool HasBars() const;

    // A pointer position (window units, y down from the top) on the 800 x 600 virtual screen.
    // Outside the picture the values run past 0 and 800 (600), so drags go on over the bars.
    void PointerToVirtual(int32_t x, int32_t y, float* virtualX, float* virtualY) const;
    // A pointer position in drawable pixels as GL counts them (y up from the bottom: drawable
    // height − row), moved onto the picture's rectangle (its far edges included) when it lies
    // outside, since only the picture has a view to map it through.
    void PointerToDrawable(int32_t x, int32_t y, int32_t* drawableX, int32_t* drawableY) const;
};

// The largest 4:3 rectangle centred in a drawable of this size (x, y, width, height).
void FitPicture(int32_t drawableWidth, int32_t drawableHeight, int32_t out[4]);
