// SPDX-License-Identifier: GPL-3.0-or-later
// Text rasterised with FreeType from the DejaVu fonts: single glyphs for the font atlases and
// whole lines for the pictures that carry lettering. One GlyphFont per thread (each owns its
// FreeType library).
#pragma once

#include "tools/forge/Canvas.h"

#include <string>

constexpr const char* kFontSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFontSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kFontMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kFontMonoBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
constexpr const char* kFontSerifBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";

struct GlyphImage {
    Mask mask;         // coverage
    int left = 0;      // from the pen position to the mask's left edge
    int top = 0;       // from the baseline up to the mask's top edge
    float advance = 0; // pen advance in pixels
};

struct GlyphFont {
    GlyphFont() = default;
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;
    ~GlyphFont();

    // Opens a font at an em size in pixels; stretchX widens (> 1) or narrows the glyphs.
    bool Open(const std::string& path, float pixelSize, float stretchX = 1.0f);
    // Renders one character (a Unicode code point); false when the font cannot.
    bool Render(uint32_t codePoint, GlyphImage* out);
    // Width in pixels of a line of text (Latin-1 / ASCII bytes) with extra spacing per letter.
    float TextWidth(const std::string& text, float tracking = 0.0f);
    // Adds a line of text to the mask with its pen starting at (x, baseline).
    void DrawText(Mask* mask, float x, float baseline, const std::string& text,
                  float tracking = 0.0f);

    float ascender = 0;   // pixels above the baseline
    float descender = 0;  // pixels below it (positive)

private:
    void* library = nullptr;  // FT_Library
    void* face = nullptr;     // FT_Face
};
