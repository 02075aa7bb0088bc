// SPDX-License-Identifier: GPL-3.0-or-later
// Text typed on the keyboard as UTF-8, as the platform's text input delivers it (following the
// keyboard layout), and how it is shown by the font atlases, which cover printable ASCII and a
// few Windows-1252 signs: every other character is drawn as one visible placeholder while its
// bytes stay in the text.
#pragma once

#include <cstddef>
#include <cstdint>

// The sign drawn for a character the font atlases lack (the middle dot of the atlases).
constexpr char kTextPlaceholder = static_cast<char>(0xB7);

// The length in bytes of the UTF-8 sequence at text (1 to 4), or 0 when the bytes there are
// not a whole, valid sequence within end.
size_t Utf8SequenceLength(const char* text, const char* end);

// Appends typed UTF-8 text to a NUL-terminated line of at most maxLength bytes: printable ASCII
// as it is, any other whole character as its bytes; control characters and broken sequences
// are dropped. A character that does not fit whole is refused with the rest of the text.
// Returns the bytes of text taken.
size_t AppendTypedText(char* line, size_t maxLength, const char* text, size_t textLength);

// The line as the atlases draw it: each whole UTF-8 character beyond ASCII becomes the
// placeholder; bytes that are not UTF-8 (the Windows-1252 signs the game prints) stay.
void ShownText(const char* text, char* out, size_t outSize);
