// The font atlases' cell order: the character (Windows-1252 code) each cell of the 16 x 8 grid
// shows, row by row from the top; cells 106 to 127 are blank, as are the space cells.
#pragma once

#include <cstdint>

constexpr int kFontCellCount = 106;
constexpr int kFontAtlasColumns = 16;
constexpr int kFontAtlasRows = 8;
constexpr int kFontCellPixels = 32;

constexpr const char kFontCells[kFontCellCount + 1] =
    "ABCDEFGHIJKLMNOP"
    "QRSTUVWXYZ-=_+;:"
    "1234567890!\"\xA3$%^"
    "&*()#@'~[]{}\\|\xAE\xA9"
    ",./<>?\xB0\xB7 \x95      "
    "abcdefghijklmnop"
    "qrstuvwxyz";

// The Unicode code point of a Windows-1252 code (the codes the cell order uses).
constexpr uint32_t FontCellCodePoint(uint8_t code) { return code == 0x95 ? 0x2022u : code; }
