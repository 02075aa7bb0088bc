// SPDX-License-Identifier: GPL-3.0-or-later
// Lettering for the pictures that carry words (the title captions, the air label): a line of
// text laid out to fit a box, filled with a vertical gradient, with a bevel lit from the top
// left, an outline and a soft drop shadow.
#pragma once

#include "tools/forge/Canvas.h"

#include <string>

struct LetterStyle {
    const char* fontFile = nullptr;
    float emPixels = 40;      // largest em size; smaller when the text would not fit
    float tracking = 0;       // extra pixels between letters
    Colour top, bottom;       // fill gradient over the letters' height
    Colour outline = Rgb(0, 0, 0);
    int outlinePixels = 2;
    float bevel = 0.5f;       // strength of the light and dark edge of the letters
    float shadowAlpha = 0.6f;
    int shadowOffset = 3;
};

// Mask of a text centred in the box (x, y, w, h) of a canvas of the given size; the em size
// shrinks until the text fits the box. capTop/capBottom receive the letters' extent in y.
Mask LayoutText(int canvasWidth, int canvasHeight, float x, float y, float w, float h,
                const std::string& text, const LetterStyle& style, float* capTop,
                float* capBottom);

// Paints a text mask onto the canvas with the style's shadow, outline, fill and bevel.
void PaintLettering(Canvas* canvas, const Mask& text, float capTop, float capBottom,
                    const LetterStyle& style);

// Both in one: the text centred in the box.
void DrawLettering(Canvas* canvas, float x, float y, float w, float h, const std::string& text,
                   const LetterStyle& style);
