// SPDX-License-Identifier: GPL-3.0-or-later
// The scancode -> virtual-key table with both layouts, and the United Kingdom layout test.
#include "platform/KeyCodes.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <ostream>
#include <set>

namespace {

// Checks how physical keys become virtual-key codes under two keyboard layouts, and how the layout
// is told from the keymap. The same flag runs through both halves: NonUkLayoutFromKeys returns 0
// for the United Kingdom and 1 otherwise, and TranslateScancode takes that value as its second
// argument. Tables of cases cover the translation and the detection. Two further tests walk
// keyCodeTable itself, to keep its scancodes unique and the console key on a single key.
struct KeyCase {
    int32_t scancode;
    int ukKey;
    int otherKey;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << SDL_GetScancodeName(static_cast<SDL_Scancode>(c.scancode));
}

class KeyTranslation : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslation, GivesTheVirtualKey) {
    const KeyCase& kc = GetParam();
    EXPECT_EQ(TranslateScancode(kc.scancode, 0), kc.ukKey);
    EXPECT_EQ(TranslateScancode(kc.scancode, 1), kc.otherKey);
}

// The layouts part at five keys. 0xC0 is the apostrophe key with the UK layout but the grave key
// with the other, and 0xDC moves from the extra key beside left Shift to the backslash key.
// Scancodes outside the table, negative or huge ones included, must give 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    ::testing::Values(
        KeyCase{SDL_SCANCODE_A, 0x41, 0x41}, KeyCase{SDL_SCANCODE_Z, 0x5A, 0x5A},
        KeyCase{SDL_SCANCODE_1, 0x31, 0x31}, KeyCase{SDL_SCANCODE_9, 0x39, 0x39},
        KeyCase{SDL_SCANCODE_0, 0x30, 0x30}, KeyCase{SDL_SCANCODE_RETURN, 0x0D, 0x0D},
        KeyCase{SDL_SCANCODE_KP_ENTER, 0x0D, 0x0D}, KeyCase{SDL_SCANCODE_SPACE, 0x20, 0x20},
        KeyCase{SDL_SCANCODE_BACKSPACE, 0x08, 0x08}, KeyCase{SDL_SCANCODE_ESCAPE, 0x1B, 0x1B},
        KeyCase{SDL_SCANCODE_LEFT, 0x25, 0x25}, KeyCase{SDL_SCANCODE_UP, 0x26, 0x26},
        KeyCase{SDL_SCANCODE_RIGHT, 0x27, 0x27}, KeyCase{SDL_SCANCODE_DOWN, 0x28, 0x28},
        KeyCase{SDL_SCANCODE_F1, 0x70, 0x70}, KeyCase{SDL_SCANCODE_F3, 0x72, 0x72},
        KeyCase{SDL_SCANCODE_F12, 0x7B, 0x7B}, KeyCase{SDL_SCANCODE_INSERT, 0x2D, 0x2D},
        KeyCase{SDL_SCANCODE_LSHIFT, 0x10, 0x10}, KeyCase{SDL_SCANCODE_RSHIFT, 0x10, 0x10},
        KeyCase{SDL_SCANCODE_LCTRL, 0x11, 0x11}, KeyCase{SDL_SCANCODE_RCTRL, 0x11, 0x11},
        KeyCase{SDL_SCANCODE_LALT, 0x12, 0x12}, KeyCase{SDL_SCANCODE_KP_5, 0x65, 0x65},
        // Punctuation as a United Kingdom keyboard gives it, and a US-style one.
        KeyCase{SDL_SCANCODE_SEMICOLON, 0xBA, 0xBA}, KeyCase{SDL_SCANCODE_EQUALS, 0xBB, 0xBB},
        KeyCase{SDL_SCANCODE_COMMA, 0xBC, 0xBC}, KeyCase{SDL_SCANCODE_MINUS, 0xBD, 0xBD},
        KeyCase{SDL_SCANCODE_PERIOD, 0xBE, 0xBE}, KeyCase{SDL_SCANCODE_SLASH, 0xBF, 0xBF},
        KeyCase{SDL_SCANCODE_LEFTBRACKET, 0xDB, 0xDB},
        KeyCase{SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0xDD},
        KeyCase{SDL_SCANCODE_GRAVE, 0xDF, 0xC0}, KeyCase{SDL_SCANCODE_APOSTROPHE, 0xC0, 0xDE},
        KeyCase{SDL_SCANCODE_BACKSLASH, 0xDE, 0xDC}, KeyCase{SDL_SCANCODE_NONUSHASH, 0xDE, 0xDC},
        KeyCase{SDL_SCANCODE_NONUSBACKSLASH, 0xDC, 0xE2},
        // No virtual key.
        KeyCase{SDL_SCANCODE_UNKNOWN, 0, 0}, KeyCase{SDL_SCANCODE_MUTE, 0, 0},
        KeyCase{SDL_SCANCODE_F24, 0, 0}, KeyCase{-5, 0, 0}, KeyCase{100000, 0, 0}));

// With either layout, only one key of the keyboard opens the console.
TEST(KeyTranslation, ConsoleKeyComesFromOneKeyOnly) {
    for (uint8_t nonUk : {uint8_t(0), uint8_t(1)}) {
        // The code has to change with the layout: with the UK one 0xC0 comes from the apostrophe
        // key, so testing for 0xC0 there would find the wrong key.
        const int consoleKey = nonUk ? 0xC0 : 0xDF;
        std::set<int32_t> keys;
        for (int i = 0; i < kKeyCodeCount; ++i) {
            if (TranslateScancode(keyCodeTable[i].scancode, nonUk) == consoleKey) {
                keys.insert(keyCodeTable[i].scancode);
            }
        }
        // An empty set fails too, so the console key must exist as well as be unique. The flag is
        // cast because a uint8_t would be streamed as a character.
        EXPECT_EQ(keys, std::set<int32_t>{SDL_SCANCODE_GRAVE}) << "nonUk " << int(nonUk);
    }
}

TEST(KeyTranslation, EveryScancodeAppearsOnce) {
    std::set<int32_t> seen;
    for (int i = 0; i < kKeyCodeCount; ++i) {
        // insert reports false in second when the scancode was already there. The set in the
        // console test would hide such a repeated row.
        EXPECT_TRUE(seen.insert(keyCodeTable[i].scancode).second)
            << SDL_GetScancodeName(static_cast<SDL_Scancode>(keyCodeTable[i].scancode));
    }
}

struct LayoutCase {
    const char* label;
    // The SDL keycodes that the keymap gives at these three physical keys, in the argument order
    // of NonUkLayoutFromKeys. All are int32_t, so a swap would compile unnoticed.
    int32_t grave, apostrophe, backslash;
    uint8_t nonUk;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.label;
}

class LayoutDetection : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutDetection, RecognisesTheUkKeymap) {
    const LayoutCase& lc = GetParam();
    EXPECT_EQ(NonUkLayoutFromKeys(lc.grave, lc.apostrophe, lc.backslash), lc.nonUk);
}

// No single key settles it: "us" differs from "gb" only at the backslash key, and "de" has the
// same # there but differs at the other two. A keymap that gives nothing counts as non-UK.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutDetection,
    ::testing::Values(LayoutCase{"gb", SDLK_BACKQUOTE, SDLK_QUOTE, SDLK_HASH, 0},
                      LayoutCase{"us", SDLK_BACKQUOTE, SDLK_QUOTE, SDLK_BACKSLASH, 1},
                      // German: ^ left of 1, a-umlaut on the apostrophe key, # left of Enter.
                      LayoutCase{"de", SDLK_CARET, 0xE4, SDLK_HASH, 1},
                      // French: superscript two left of 1, u-grave, asterisk.
                      LayoutCase{"fr", 0xB2, 0xF9, SDLK_ASTERISK, 1},
                      LayoutCase{"none", SDLK_UNKNOWN, SDLK_UNKNOWN, SDLK_UNKNOWN, 1}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
