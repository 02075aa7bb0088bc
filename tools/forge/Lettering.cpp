// SPDX-License-Identifier: GPL-3.0-or-later
// Lettering: layout with FreeType, then shadow, outline, gradient fill and bevel.
#include "tools/forge/Lettering.h"

#include "tools/forge/Glyphs.h"

#include <algorithm>
#include <cmath>

// Turns a string into a coverage mask and paints that mask in layers onto a canvas. DrawLettering
// links the two halves: LayoutText picks the size and reports the capitals' top and baseline, and
// PaintLettering spreads the gradient between those two heights. The mask has the canvas's own
// size, so it is painted at offset 0, 0. If the font does not open, the mask stays blank and the
// box's edges stand in for the letter heights.
Mask LayoutText(int canvasWidth, int canvasHeight, float x, float y, float w, float h,
                const std::string& text, const LetterStyle& style, float* capTop,
                float* capBottom) {
    float em = style.emPixels;
    for (int attempt = 0; attempt < 40; ++attempt, em *= 0.95f) {
        GlyphFont font;
        if (!font.Open(style.fontFile, em)) {
            break;
        }
        const float width = font.TextWidth(text, style.tracking);
        const float capHeight = em * 0.73f;
        // Only the width makes the text shrink, never the height. The last attempt is accepted
        // even if too wide, at about 0.95^39 = 0.135 of the asked size.
        if (width > w && attempt < 39) {
            continue;
        }
        // Centre the capitals in the box; descenders hang below.
        const float baseline = y + (h + capHeight) * 0.5f;
        Mask mask(canvasWidth, canvasHeight);
        font.DrawText(&mask, x + (w - width) * 0.5f, baseline, text, style.tracking);
        *capTop = baseline - capHeight;
        *capBottom = baseline;
        return mask;
    }
    *capTop = y;
    *capBottom = y + h;
    return Mask(canvasWidth, canvasHeight);
}

void PaintLettering(Canvas* canvas, const Mask& text, float capTop, float capBottom,
                    const LetterStyle& style) {
    // With no outline the letters themselves cast the shadow.
    const Mask outline =
        style.outlinePixels > 0 ? text.Dilated(style.outlinePixels).Blurred(1) : text;
    if (style.shadowAlpha > 0) {
        const Mask shadow = outline.Shifted(style.shadowOffset, style.shadowOffset).Blurred(2);
        const float a = style.shadowAlpha;
        canvas->FillMask(shadow, 0, 0, [a](float, float) { return Rgb(0, 0, 0, a); });
    }
    if (style.outlinePixels > 0) {
        const Colour o = style.outline;
        canvas->FillMask(outline, 0, 0, [o](float, float) { return o; });
    }
    // The bevel: the slope of the blurred letters towards the light (top left) brightens,
    // away from it darkens.
    const Mask soft = text.Blurred(1);
    // At least 1, so the gradient below never divides by zero.
    const float span = std::max(1.0f, capBottom - capTop);
    canvas->FillMask(text, 0, 0, [&](float px, float py) {
        const int x = static_cast<int>(px);
        const int y = static_cast<int>(py);
        // Negative on edges facing the top left, where coverage grows down and right, and zero
        // inside flat strokes. With bevel 0.5, a slope of -0.3 mixes in 30% white and +0.3 scales
        // the colour to 0.7.
        const float slope = (soft.At(x - 1, y - 1) - soft.At(x + 1, y + 1)) * 0.5f;
        Colour c = Mix(style.top, style.bottom, Clamp01((py - capTop) / span));
        const float k = 1.0f - slope * style.bevel * 2.0f;
        c = slope < 0 ? Mix(c, Rgb(1, 1, 1, c.a), Clamp01(-slope * style.bevel * 2.0f))
                      : Scale(c, Clamp01(k));
        return c;
    });
}

void DrawLettering(Canvas* canvas, float x, float y, float w, float h, const std::string& text,
                   const LetterStyle& style) {
    float capTop = 0;
    float capBottom = 0;
    const Mask mask =
        LayoutText(canvas->width, canvas->height, x, y, w, h, text, style, &capTop, &capBottom);
    PaintLettering(canvas, mask, capTop, capBottom, style);
}
