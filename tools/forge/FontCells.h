// SPDX-License-Identifier: GPL-3.0-or-later
// The font atlases' layout and cell order come from the text panels that address them; this
// adds what drawing the glyphs needs on top.
#pragma once

#include "base/TextPanel.h"

#include <cstdint>

// The Unicode code point of a Windows-1252 code (the codes the cell order uses).
constexpr uint32_t FontCellCodePoint(uint8_t code) { return code == 0x95 ? 0x2022u : code; }
