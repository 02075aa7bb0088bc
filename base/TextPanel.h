// SPDX-License-Identifier: GPL-3.0-or-later
// Text panels: all text on screen. A panel holds up to 64 positioned labels and builds them
// into one list of textured triangles, two per character, addressing the cells of a 16 x 8-cell
// bitmap font texture (512 x 256 pixels, 32 x 32 per cell). The caller binds the font texture
// it wants and draws the list with Renderer::DrawMesh in the 2D layer. Panels are rebuilt only
// when their text changes.
//
// The vertex buffer holds 40,960 vertices (6,826 characters); characters past it are dropped
// rather than written beyond the buffer.
#pragma once

#include <cstdint>

struct ModelVertex;

constexpr int kMaxPanelLabels = 64;
constexpr int kMaxLabelGlyphs = 1024;
constexpr int kPanelVertexCapacity = 40960;
constexpr int kLabelFormatBytes = 256;
constexpr float kGlyphAdvance = 0.8f;  // characters advance by 0.8 x their cell size

// The font texture's layout, shared with the tool that draws the font atlases.
constexpr int kFontColumns = 16;
constexpr int kFontRows = 8;
constexpr int kFontCellPixels = 32;
constexpr int kFontCellCount = 106;  // cells 106 to 127 are blank

// The character (Windows-1252 code) each cell shows, row by row from the top. A character's
// cell is its first place here: the first space (cell 72) is the one spaces map to; 0x95, the
// bullet, is the console's cursor.
inline constexpr unsigned char kFontCellOrder[] =
    "ABCDEFGHIJKLMNOP"
    "QRSTUVWXYZ-=_+;:"
    "1234567890!\"\xA3$%^"
    "&*()#@'~[]{}\\|\xAE\xA9"
    ",./<>?\xB0\xB7 \x95      "
    "abcdefghijklmnop"
    "qrstuvwxyz";
static_assert(sizeof(kFontCellOrder) - 1 == kFontCellCount, "one character per used cell");

enum TextAlignment : int32_t {
    TEXT_ALIGN_LEFT = 0,
    TEXT_ALIGN_CENTRE = 1,
    TEXT_ALIGN_RIGHT = 2,
};

struct TextLabel {
    float x;           // left edge of the label box, virtual-screen units
    float y;           // top of the characters
    float z;           // depth given to the vertices (0)
    float width;       // width of the label box, used for alignment
    float size;        // each character is a size x size square
    int32_t length;    // number of characters
    uint8_t glyphs[kMaxLabelGlyphs];  // font cell of each character
    int32_t alignment; // TextAlignment
};

struct TextPanel {
    int32_t labelCount = 0;           // labels added so far
    TextLabel* labels = nullptr;      // 64 records, zeroed at construction
    uint32_t triangleCount = 0;       // produced by the last Build
    ModelVertex* vertices = nullptr;  // allocated at the first Build

    TextPanel();
    TextPanel(const TextPanel&) = delete;
    TextPanel& operator=(const TextPanel&) = delete;
    ~TextPanel();

    // The font cell of one character: its first place in the cell order, 0 when absent.
    static uint8_t GlyphFor(uint8_t character);

    // Index of the new label, or -1 when the panel is full, the text is null or has 1,024
    // characters or more.
    int AddLabel(const char* text, float x, float y, float width, float size, float scale,
                 int32_t alignment);
    // Replaces the characters of any of the 64 labels; position, size and alignment stay.
    // A text of more than 1,024 characters keeps its first 1,024.
    void SetLabel(int index, const char* text);
    // Formats into a 256-byte buffer (a longer result is cut) and sets the label to it.
    void SetLabelf(int index, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Builds the triangle list of every label with characters; returns the triangle count.
    uint32_t Build();
    // Frees labels and vertices and starts again with fresh zeroed labels.
    void Clear();

private:
    void Release();
};
