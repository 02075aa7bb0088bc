// SPDX-License-Identifier: GPL-3.0-or-later
// The picture's place in the window and the pointer mapped onto it.
#include "platform/PictureLayout.h"

namespace {

int32_t AtLeastOne(int32_t value) {
    return value < 1 ? 1 : value;
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : (value > high ? high : value);
}

// A pointer coordinate in drawable pixels (64-bit so that huge windows cannot overflow).
int32_t ToDrawable(int32_t pointer, int32_t windowSize, int32_t drawableSize) {
    return static_cast<int32_t>(static_cast<int64_t>(pointer) * drawableSize / windowSize);
}

}  // namespace

void FitPicture(int32_t drawableWidth, int32_t drawableHeight, int32_t out[4]) {
    const int64_t w = AtLeastOne(drawableWidth);
    const int64_t h = AtLeastOne(drawableHeight);
    int64_t pictureWidth = w;
    int64_t pictureHeight = h;
    if (w * 3 > h * 4) {
        pictureWidth = h * 4 / 3;  // wider than 4:3: bars left and right
    } else {
        pictureHeight = w * 3 / 4;  // taller than 4:3: bars above and below
    }
    out[0] = static_cast<int32_t>((w - AtLeastOne(static_cast<int32_t>(pictureWidth))) / 2);
    out[1] = static_cast<int32_t>((h - AtLeastOne(static_cast<int32_t>(pictureHeight))) / 2);
    out[2] = AtLeastOne(static_cast<int32_t>(pictureWidth));
    out[3] = AtLeastOne(static_cast<int32_t>(pictureHeight));
}

void PictureLayout::Set(int32_t newWindowWidth, int32_t newWindowHeight, int32_t newDrawableWidth,
                        int32_t newDrawableHeight) {
    windowWidth = AtLeastOne(newWindowWidth);
    windowHeight = AtLeastOne(newWindowHeight);
    drawableWidth = AtLeastOne(newDrawableWidth);
    drawableHeight = AtLeastOne(newDrawableHeight);
    FitPicture(drawableWidth, drawableHeight, picture);
}

bool PictureLayout::HasBars() const {
    return picture[2] != drawableWidth || picture[3] != drawableHeight;
}

void PictureLayout::PointerToVirtual(int32_t x, int32_t y, float* virtualX,
                                     float* virtualY) const {
    // Window units to drawable pixels, then across the picture; y counted from the top.
    const double px = static_cast<double>(x) * drawableWidth / windowWidth;
    const double py = static_cast<double>(y) * drawableHeight / windowHeight;
    const double pictureTop = drawableHeight - (picture[1] + picture[3]);
    *virtualX = static_cast<float>((px - picture[0]) * kVirtualWidth / picture[2]);
    *virtualY = static_cast<float>((py - pictureTop) * kVirtualHeight / picture[3]);
}

void PictureLayout::PointerToDrawable(int32_t x, int32_t y, int32_t* drawableX,
                                      int32_t* drawableY) const {
    const int32_t px = ToDrawable(x, windowWidth, drawableWidth);
    const int32_t py = drawableHeight - ToDrawable(y, windowHeight, drawableHeight);
    *drawableX = Clamp(px, picture[0], picture[0] + picture[2]);
    *drawableY = Clamp(py, picture[1], picture[1] + picture[3]);
}
