// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 decoding for the request checks: strict (no overlong forms, no surrogates, nothing
// past U+10FFFF).
#include "server/Requests.h"

#include <cstdint>

namespace {

// Decodes one character at text[*at]; false for a malformed sequence. *at moves past it.
bool NextCharacter(const std::string& text, size_t* at, uint32_t* character) {
    // char may be signed, so bytes are compared as unsigned values.
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t first = byte(*at);
    size_t length = 0;
    uint32_t value = 0;
    uint32_t lowest = 0;
    if (first < 0x80) {
        length = 1;
        value = first;
    } else if ((first & 0xE0) == 0xC0) {
        length = 2;
        value = first & 0x1Fu;
        // The smallest value that needs this length. C0 80 decodes to 0, below 0x80, and is
        // refused below as overlong.
        lowest = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        value = first & 0x0Fu;
        lowest = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        value = first & 0x07u;
        lowest = 0x10000;
    } else {
        // A continuation byte (80 to BF) or F8 and above cannot start a character.
        return false;
    }
    if (*at + length > text.size()) {
        return false;
    }
    for (size_t i = 1; i < length; ++i) {
        const uint8_t next = byte(*at + i);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        value = (value << 6) | (next & 0x3Fu);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    *at += length;
    *character = value;
    return true;
}

// Takes decoded characters, not bytes: 0x80 to 0x9F arrive as two bytes, C2 80 to C2 9F.
bool IsControl(uint32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

}  // namespace

bool ValidPlayerName(const std::string& name, std::string* why) {
    if (name.empty()) {
        *why = "a player name is required (?player=NAME)";
        return false;
    }
    size_t characters = 0;
    for (size_t at = 0; at < name.size();) {
        uint32_t c = 0;
        if (!NextCharacter(name, &at, &c)) {
            *why = "the player name is not UTF-8 text";
            return false;
        }
        if (IsControl(c)) {
            *why = "the player name holds a control character";
            return false;
        }
        // Counts characters, so 32 two-byte letters (64 bytes) pass and a 33rd is refused.
        if (++characters > kMaxPlayerNameChars) {
            *why = "the player name is longer than " + std::to_string(kMaxPlayerNameChars) + " characters";
            return false;
        }
    }
    // Only U+0020 counts as a space here; the empty name was refused above, so front and back
    // exist.
    if (name.front() == ' ' || name.back() == ' ') {
        *why = "the player name starts or ends with a space";
        return false;
    }
    return true;
}

// Empty text passes.
bool ValidDemoText(const std::string& text, std::string* why) {
    int line = 1;
    for (size_t at = 0; at < text.size();) {
        uint32_t c = 0;
        if (!NextCharacter(text, &at, &c) || c == 0) {
            *why = "malformed: line " + std::to_string(line) + ": the demo is not UTF-8 text";
            return false;
        }
        // Counted after the check, so a bad character is reported on the line it stands in, the
        // first being 1.
        line += c == '\n' ? 1 : 0;
    }
    return true;
}
