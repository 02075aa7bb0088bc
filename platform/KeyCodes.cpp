// SPDX-License-Identifier: GPL-3.0-or-later
// The scancode -> virtual-key table and the United Kingdom layout test.
#include "platform/KeyCodes.h"

#include <SDL.h>

// Both columns are equal except for the keys whose Windows code depends on the layout.
const KeyCodeEntry keyCodeTable[] = {
    {SDL_SCANCODE_A, 0x41, 0x41}, {SDL_SCANCODE_B, 0x42, 0x42}, {SDL_SCANCODE_C, 0x43, 0x43},
    {SDL_SCANCODE_D, 0x44, 0x44}, {SDL_SCANCODE_E, 0x45, 0x45}, {SDL_SCANCODE_F, 0x46, 0x46},
    {SDL_SCANCODE_G, 0x47, 0x47}, {SDL_SCANCODE_H, 0x48, 0x48}, {SDL_SCANCODE_I, 0x49, 0x49},
    {SDL_SCANCODE_J, 0x4A, 0x4A}, {SDL_SCANCODE_K, 0x4B, 0x4B}, {SDL_SCANCODE_L, 0x4C, 0x4C},
    {SDL_SCANCODE_M, 0x4D, 0x4D}, {SDL_SCANCODE_N, 0x4E, 0x4E}, {SDL_SCANCODE_O, 0x4F, 0x4F},
    {SDL_SCANCODE_P, 0x50, 0x50}, {SDL_SCANCODE_Q, 0x51, 0x51}, {SDL_SCANCODE_R, 0x52, 0x52},
    {SDL_SCANCODE_S, 0x53, 0x53}, {SDL_SCANCODE_T, 0x54, 0x54}, {SDL_SCANCODE_U, 0x55, 0x55},
    {SDL_SCANCODE_V, 0x56, 0x56}, {SDL_SCANCODE_W, 0x57, 0x57}, {SDL_SCANCODE_X, 0x58, 0x58},
    {SDL_SCANCODE_Y, 0x59, 0x59}, {SDL_SCANCODE_Z, 0x5A, 0x5A},

    {SDL_SCANCODE_1, 0x31, 0x31}, {SDL_SCANCODE_2, 0x32, 0x32}, {SDL_SCANCODE_3, 0x33, 0x33},
    {SDL_SCANCODE_4, 0x34, 0x34}, {SDL_SCANCODE_5, 0x35, 0x35}, {SDL_SCANCODE_6, 0x36, 0x36},
    {SDL_SCANCODE_7, 0x37, 0x37}, {SDL_SCANCODE_8, 0x38, 0x38}, {SDL_SCANCODE_9, 0x39, 0x39},
    {SDL_SCANCODE_0, 0x30, 0x30},

    {SDL_SCANCODE_RETURN, 0x0D, 0x0D},    {SDL_SCANCODE_ESCAPE, 0x1B, 0x1B},
    {SDL_SCANCODE_BACKSPACE, 0x08, 0x08}, {SDL_SCANCODE_TAB, 0x09, 0x09},
    {SDL_SCANCODE_SPACE, 0x20, 0x20},

    // Punctuation (VK_OEM_*). UK: ` is VK_OEM_8, ' is VK_OEM_3, # is VK_OEM_7 and the key left
    // of Z is VK_OEM_5; a US-style layout has VK_OEM_3, VK_OEM_7, VK_OEM_5 and VK_OEM_102.
    {SDL_SCANCODE_MINUS, 0xBD, 0xBD},        {SDL_SCANCODE_EQUALS, 0xBB, 0xBB},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0xDB},  {SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0xDD},
    {SDL_SCANCODE_BACKSLASH, 0xDE, 0xDC},    {SDL_SCANCODE_NONUSHASH, 0xDE, 0xDC},
    {SDL_SCANCODE_SEMICOLON, 0xBA, 0xBA},    {SDL_SCANCODE_APOSTROPHE, 0xC0, 0xDE},
    {SDL_SCANCODE_GRAVE, 0xDF, 0xC0},        {SDL_SCANCODE_COMMA, 0xBC, 0xBC},
    {SDL_SCANCODE_PERIOD, 0xBE, 0xBE},       {SDL_SCANCODE_SLASH, 0xBF, 0xBF},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xDC, 0xE2},

    {SDL_SCANCODE_CAPSLOCK, 0x14, 0x14},

    {SDL_SCANCODE_F1, 0x70, 0x70},  {SDL_SCANCODE_F2, 0x71, 0x71},  {SDL_SCANCODE_F3, 0x72, 0x72},
    {SDL_SCANCODE_F4, 0x73, 0x73},  {SDL_SCANCODE_F5, 0x74, 0x74},  {SDL_SCANCODE_F6, 0x75, 0x75},
    {SDL_SCANCODE_F7, 0x76, 0x76},  {SDL_SCANCODE_F8, 0x77, 0x77},  {SDL_SCANCODE_F9, 0x78, 0x78},
    {SDL_SCANCODE_F10, 0x79, 0x79}, {SDL_SCANCODE_F11, 0x7A, 0x7A}, {SDL_SCANCODE_F12, 0x7B, 0x7B},

    {SDL_SCANCODE_PRINTSCREEN, 0x2C, 0x2C}, {SDL_SCANCODE_SCROLLLOCK, 0x91, 0x91},
    {SDL_SCANCODE_PAUSE, 0x13, 0x13},       {SDL_SCANCODE_INSERT, 0x2D, 0x2D},
    {SDL_SCANCODE_HOME, 0x24, 0x24},        {SDL_SCANCODE_PAGEUP, 0x21, 0x21},
    {SDL_SCANCODE_DELETE, 0x2E, 0x2E},      {SDL_SCANCODE_END, 0x23, 0x23},
    {SDL_SCANCODE_PAGEDOWN, 0x22, 0x22},    {SDL_SCANCODE_RIGHT, 0x27, 0x27},
    {SDL_SCANCODE_LEFT, 0x25, 0x25},        {SDL_SCANCODE_DOWN, 0x28, 0x28},
    {SDL_SCANCODE_UP, 0x26, 0x26},

    // The keypad as with Num Lock on; its Enter is Enter.
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0x90}, {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0x6F},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0x6A},  {SDL_SCANCODE_KP_MINUS, 0x6D, 0x6D},
    {SDL_SCANCODE_KP_PLUS, 0x6B, 0x6B},      {SDL_SCANCODE_KP_ENTER, 0x0D, 0x0D},
    {SDL_SCANCODE_KP_1, 0x61, 0x61},         {SDL_SCANCODE_KP_2, 0x62, 0x62},
    {SDL_SCANCODE_KP_3, 0x63, 0x63},         {SDL_SCANCODE_KP_4, 0x64, 0x64},
    {SDL_SCANCODE_KP_5, 0x65, 0x65},         {SDL_SCANCODE_KP_6, 0x66, 0x66},
    {SDL_SCANCODE_KP_7, 0x67, 0x67},         {SDL_SCANCODE_KP_8, 0x68, 0x68},
    {SDL_SCANCODE_KP_9, 0x69, 0x69},         {SDL_SCANCODE_KP_0, 0x60, 0x60},
    {SDL_SCANCODE_KP_PERIOD, 0x6E, 0x6E},

    {SDL_SCANCODE_APPLICATION, 0x5D, 0x5D},

    // Modifiers: both sides give the one generic code, as the key messages do.
    {SDL_SCANCODE_LCTRL, 0x11, 0x11},  {SDL_SCANCODE_LSHIFT, 0x10, 0x10},
    {SDL_SCANCODE_LALT, 0x12, 0x12},   {SDL_SCANCODE_LGUI, 0x5B, 0x5B},
    {SDL_SCANCODE_RCTRL, 0x11, 0x11},  {SDL_SCANCODE_RSHIFT, 0x10, 0x10},
    {SDL_SCANCODE_RALT, 0x12, 0x12},   {SDL_SCANCODE_RGUI, 0x5C, 0x5C},
};
// TranslateScancode takes its loop bound from kKeyCodeCount, not from the array. A count too high
// would read past the last row, and one too low would hide the rows at the end, the right GUI key
// first. Adding or removing a row therefore means changing the constant in the header too.
static_assert(sizeof(keyCodeTable) / sizeof(keyCodeTable[0]) == kKeyCodeCount,
              "kKeyCodeCount must match the table");

// A linear scan in which each scancode has one row, so the order of the rows is free. The result
// cannot be turned back into a key: Enter and keypad Enter both give 0x0D. A code can also mean
// different keys in the two columns, as 0xC0 is the apostrophe key with nonUkLayout 0 and the
// grave key with 1. If the layout value changes between a key's press and its release, the two
// calls can return different codes.
uint8_t TranslateScancode(int32_t scancode, uint8_t nonUkLayout) {
    for (int i = 0; i < kKeyCodeCount; ++i) {
        if (keyCodeTable[i].scancode == scancode) {
            // Any non-zero nonUkLayout picks the second column. SDL_SCANCODE_NONUSBACKSLASH gives
            // 0xDC for 0 and 0xE2 for 1, while SDL_SCANCODE_A gives 0x41 either way.
            return nonUkLayout ? keyCodeTable[i].otherKey : keyCodeTable[i].ukKey;
        }
    }
    // No row holds code 0 in either column, so 0 can only mean that the scancode was not found.
    // SDL_SCANCODE_UNKNOWN ends up here.
    return 0;
}

// Takes the keycodes as arguments instead of asking SDL, so the decision can be run for a keymap
// that is not active.
uint8_t NonUkLayoutFromKeys(int32_t graveKey, int32_t apostropheKey, int32_t backslashKey) {
    // All three must match. A US keymap also has the backquote and the apostrophe on the first two
    // keys, and only the third, a backslash instead of "#", tells it apart and gives 1.
    const bool uk = graveKey == SDLK_BACKQUOTE && apostropheKey == SDLK_QUOTE &&
                    backslashKey == SDLK_HASH;
    // The sense is inverted: 0 stands for United Kingdom, matching the ukKey choice in
    // TranslateScancode.
    return uk ? 0 : 1;
}

// Nothing is cached: each call looks at the keymap as it is now, so a caller that stores the
// result must call again after the keymap changes.
uint8_t ReadNonUkLayout() {
    // The three arguments share one integer type, so the compiler would not notice a swapped pair;
    // keep them in the order grave, apostrophe, backslash.
    return NonUkLayoutFromKeys(SDL_GetKeyFromScancode(SDL_SCANCODE_GRAVE),
                               SDL_GetKeyFromScancode(SDL_SCANCODE_APOSTROPHE),
                               SDL_GetKeyFromScancode(SDL_SCANCODE_BACKSLASH));
}
