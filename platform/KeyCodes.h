// SPDX-License-Identifier: GPL-3.0-or-later
// The translation of SDL key events into the Windows virtual-key codes the whole engine uses
// as key flags (InputState.keys). Keys are taken by their physical position (SDL scancode);
// the punctuation keys give the codes a United Kingdom keyboard gives on Windows, and where a
// US-style layout gives another code for the same key (the key left of 1, the apostrophe key
// and the key left of Enter) the table holds both.
//
// Layout detection: the system has no layout name as such, so the layout counts as United
// Kingdom when the active keymap puts "`" on the key left of 1, "'" on the apostrophe key and
// "#" on the key left of Enter (as the gb layout of X11 and Wayland does); anything else is
// treated as non-UK.
#pragma once

#include <cstdint>

struct KeyCodeEntry {
    int32_t scancode;   // SDL_Scancode
    uint8_t ukKey;      // virtual key with a United Kingdom layout
    uint8_t otherKey;   // virtual key with any other layout
};

constexpr int kKeyCodeCount = 106;
extern const KeyCodeEntry keyCodeTable[kKeyCodeCount];

// Virtual key of a scancode, or 0 when the key has none.
uint8_t TranslateScancode(int32_t scancode, uint8_t nonUkLayout);

// 0 when the three keys carry what a United Kingdom layout puts on them (SDL keycodes of
// SDL_SCANCODE_GRAVE, SDL_SCANCODE_APOSTROPHE and SDL_SCANCODE_BACKSLASH), else 1.
uint8_t NonUkLayoutFromKeys(int32_t graveKey, int32_t apostropheKey, int32_t backslashKey);

// Asks the active keymap (SDL video must be running).
uint8_t ReadNonUkLayout();
