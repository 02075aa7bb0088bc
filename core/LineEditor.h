// SPDX-License-Identifier: GPL-3.0-or-later
// The console line editor: while the console is open it appends the text typed since its last
// run to the console's input line (the platform's text input, InputState.typedText, so the
// characters follow the keyboard layout), pastes the clipboard's first line, executes the line
// on Enter, deletes with Backspace and recalls the last executed line with F3 or Up. The main
// loop runs it once per pass, before that pass's game ticks, so keys it consumes never reach
// the game. It keeps no state of its own: it works on console.inputLine and
// console.previousLine. Characters beyond ASCII stay in the line as UTF-8 and are drawn as a
// placeholder (base/TypedText.h).
#pragma once

#include <cstdint>

constexpr int kConsoleInputMax = 255;       // characters the input line holds
constexpr int kConsolePasteMax = 255;       // longest first line a paste takes

// Appends the first line of a text (leading CR and LF skipped; a line ends at CR or LF) to the
// input line, as much of it as fits in 255 characters. A null text, an empty first line or one
// of 256 characters or more adds nothing.
void PasteIntoConsoleLine(const char* text);

// One run of the editor: paste, typing, Enter, Backspace, recall, in this order.
void RunLineEditor();
