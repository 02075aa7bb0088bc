// SPDX-License-Identifier: GPL-3.0-or-later
// FreeType glyph rendering into coverage masks.
#include "tools/forge/Glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

// Turns characters into coverage masks with FreeType and composes them into lines of text. Open
// has to succeed first; it stores the library and face handles that Render uses, and TextWidth and
// DrawText both go through Render, so measured and drawn spacing agree. The object owns both
// handles and releases the face before the library, because closing the library also destroys its
// faces.
GlyphFont::~GlyphFont() {
    if (face != nullptr) {
        FT_Done_Face(static_cast<FT_Face>(face));
    }
    if (library != nullptr) {
        FT_Done_FreeType(static_cast<FT_Library>(library));
    }
}

bool GlyphFont::Open(const std::string& path, float pixelSize, float stretchX) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        return false;
    }
    // Stored at once, so the destructor still releases the library when a later step fails.
    library = lib;
    FT_Face f = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &f) != 0) {
        return false;
    }
    face = f;
    // Sizes in 26.6 fixed point; the horizontal stretch goes into the character width.
    const FT_F26Dot6 height = static_cast<FT_F26Dot6>(std::lround(pixelSize * 64));
    const FT_F26Dot6 width = static_cast<FT_F26Dot6>(std::lround(pixelSize * stretchX * 64));
    // At 72 dpi a point equals a pixel, so the sizes are pixels times 64: 20 pixels with a stretch
    // of 1.5 gives height 1280 and width 1920.
    if (FT_Set_Char_Size(f, width, height, 72, 72) != 0) {
        return false;
    }
    ascender = f->size->metrics.ascender / 64.0f;
    // FreeType counts the descender as negative below the baseline; -320 becomes 5 pixels.
    descender = -f->size->metrics.descender / 64.0f;
    return true;
}

bool GlyphFont::Render(uint32_t codePoint, GlyphImage* out) {
    FT_Face f = static_cast<FT_Face>(face);
    if (f == nullptr) {
        return false;
    }
    const FT_UInt index = FT_Get_Char_Index(f, codePoint);
    // Index 0 means the font lacks the character, so it is refused rather than drawn as a
    // placeholder box. On failure out is left untouched.
    if (index == 0 || FT_Load_Glyph(f, index, FT_LOAD_TARGET_NORMAL) != 0 ||
        FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return false;
    }
    const FT_Bitmap& bitmap = f->glyph->bitmap;
    out->mask = Mask(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows));
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        // Rows lie pitch bytes apart, which can differ from the width. The cast keeps the product
        // signed, as pitch is.
        const unsigned char* row = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
        for (unsigned x = 0; x < bitmap.width; ++x) {
            out->mask.Ref(static_cast<int>(x), static_cast<int>(y)) = row[x] / 255.0f;
        }
    }
    out->left = f->glyph->bitmap_left;
    out->top = f->glyph->bitmap_top;
    out->advance = f->glyph->advance.x / 64.0f;
    return true;
}

float GlyphFont::TextWidth(const std::string& text, float tracking) {
    float width = 0;
    // Unsigned, so Latin-1 bytes above 127 become code points 128 to 255 and not negative values.
    for (unsigned char c : text) {
        GlyphImage glyph;
        if (Render(c, &glyph)) {
            width += glyph.advance + tracking;
        }
    }
    // Spacing follows every glyph, so the last one is taken off: three advances of 10 with
    // tracking 2 give 34.
    return text.empty() ? 0.0f : width - tracking;
}

void GlyphFont::DrawText(Mask* mask, float x, float baseline, const std::string& text,
                         float tracking) {
    float pen = x;
    for (unsigned char c : text) {
        GlyphImage glyph;
        if (!Render(c, &glyph)) {
            continue;
        }
        // The pen stays fractional and is rounded per glyph, so errors do not add up: advances of
        // 7.4 land at 0, 7 and 15.
        const int ox = static_cast<int>(std::lround(pen)) + glyph.left;
        // Rows count downwards, so a glyph rising 12 above baseline 50 starts at row 38.
        const int oy = static_cast<int>(std::lround(baseline)) - glyph.top;
        for (int y = 0; y < glyph.mask.height; ++y) {
            for (int gx = 0; gx < glyph.mask.width; ++gx) {
                const int mx = ox + gx;
                const int my = oy + y;
                if (mx >= 0 && my >= 0 && mx < mask->width && my < mask->height) {
                    float& v = mask->Ref(mx, my);
                    // Overlapping glyphs add their coverage, capped at full: 0.7 and 0.6 give 1.
                    v = std::fmin(1.0f, v + glyph.mask.At(gx, y));
                }
            }
        }
        pen += glyph.advance + tracking;
    }
}
