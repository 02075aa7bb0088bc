// SPDX-License-Identifier: GPL-3.0-or-later
// The three font atlases: 512 x 256 pixels, 16 x 8 cells of 32 x 32 in the text panels' cell
// order, white glyphs in the alpha channel. The text panels draw each character as a square
// cell but advance by 0.8 of its size, so every glyph is centred in its cell and kept narrower
// than 0.8 of the cell; wider glyphs are squeezed to fit.
#include "tools/forge/Canvas.h"
#include "tools/forge/FontCells.h"
#include "tools/forge/Glyphs.h"
#include "tools/forge/StepKinds.h"

#include <cmath>

namespace {

struct FontRecipe {
    const char* stepName;
    const char* output;
    const char* fontFile;
    float emPixels;   // em size of the glyphs in atlas pixels
    float stretchX;   // horizontal stretch of the font
    float boldness;   // extra weight, in pixels of dilation of the coverage (0 = as drawn)
};

// gui_font.tga: console and debug text, a monospaced face (made for fixed advances), widened
// so the letters fill their spacing. gui_font2.tga: the HUD, bold. gui_font3.tga: credits.
// The two proportional faces are widened too, so that at the panels' fixed advance their
// letters read as words rather than as spaced-out capitals.
constexpr FontRecipe kFonts[] = {
    {"font-console", "gui_font.tga", kFontMono, 26.0f, 1.3f, 0.0f},
    {"font-hud", "gui_font2.tga", kFontSansBold, 27.0f, 1.4f, 0.0f},
    {"font-credits", "gui_font3.tga", kFontSans, 27.0f, 1.5f, 0.0f},
};

constexpr float kMaxInkWidth = 24.0f;  // below the 25.6-pixel advance, so neighbours never touch
constexpr float kCapHeight = 0.76f;    // cap height and overshoot of DejaVu, in em
constexpr float kDescent = 0.24f;      // descender of DejaVu, in em

// Renders one character centred in its cell; wider glyphs are rendered again narrower.
bool DrawCell(const FontRecipe& source, uint32_t codePoint, int cell, Canvas* atlas) {
    GlyphFont font;
    if (!font.Open(source.fontFile, source.emPixels, source.stretchX)) {
        return false;
    }
    GlyphImage glyph;
    if (!font.Render(codePoint, &glyph)) {
        return false;
    }
    if (glyph.mask.width > kMaxInkWidth) {
        GlyphFont narrow;
        const float squeeze = kMaxInkWidth / glyph.mask.width;
        if (!narrow.Open(source.fontFile, source.emPixels, source.stretchX * squeeze) ||
            !narrow.Render(codePoint, &glyph)) {
            return false;
        }
    }
    const int column = cell % kFontColumns;
    const int row = cell / kFontColumns;
    // The baseline leaves equal room above the capitals and below the descenders.
    const float inkHeight = (kCapHeight + kDescent) * source.emPixels;
    const float baseline = (kFontCellPixels - inkHeight) * 0.5f + kCapHeight * source.emPixels;
    const int ox = column * kFontCellPixels + (kFontCellPixels - glyph.mask.width) / 2;
    const int oy = row * kFontCellPixels + static_cast<int>(std::lround(baseline)) - glyph.top;
    Mask mask = source.boldness > 0 ? glyph.mask.Dilated(static_cast<int>(source.boldness)) : glyph.mask;
    // Clip to the cell so that a tall glyph never bleeds into its neighbour.
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const int ay = oy + y;
            if (ay < row * kFontCellPixels || ay >= (row + 1) * kFontCellPixels) {
                mask.Ref(x, y) = 0;
            }
        }
    }
    atlas->FillMask(mask, ox, oy, [](float, float) { return Rgb(1, 1, 1); });
    return true;
}

bool BuildFont(StepContext& context, const FontRecipe& source) {
    Canvas atlas(kFontColumns * kFontCellPixels, kFontRows * kFontCellPixels,
                 Rgb(1, 1, 1, 0));
    for (int cell = 0; cell < kFontCellCount; ++cell) {
        const uint8_t code = kFontCellOrder[cell];
        if (code == ' ') {
            continue;
        }
        if (!DrawCell(source, FontCellCodePoint(code), cell, &atlas)) {
            return context.Fail(std::string("cannot render cell ") + std::to_string(cell) +
                                " of " + source.output);
        }
    }
    return WriteTexture(context, source.output, atlas, true);
}

}  // namespace

// One step per face, each reading its font file.
std::vector<ForgeStep> FontSteps(const std::string&) {
    std::vector<ForgeStep> steps = RecipeSteps(kFonts);
    for (ForgeStep& step : steps) {
        step.inputs.push_back(kFonts[step.item].fontFile);
    }
    return steps;
}

bool BuildFontStep(StepContext& context) {
    const FontRecipe* recipe = StepRecipe(context, kFonts);
    return recipe != nullptr && BuildFont(context, *recipe);
}
