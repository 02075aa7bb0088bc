// SPDX-License-Identifier: GPL-3.0-or-later
// The console line editor: while the console is open it turns the key flags the event handler
// keeps (InputState.keys, indexed by virtual-key code) into characters of the console's input
// line, pastes the clipboard's first line, executes the line on Enter, deletes with Backspace
// and recalls the last executed line with F3 or Up. The main loop runs it once per pass,
// before that pass's game ticks, so keys it consumes never reach the game. It keeps no state
// of its own: it works on console.inputLine and console.previousLine.
//
// The characters follow the United Kingdom keyboard, by three fixed tables of 256 entries:
// which keys type, what they type without Shift and what with Shift.
#pragma once

#include <cstdint>

constexpr int kConsoleInputMax = 255;       // characters the input line holds
constexpr int kConsolePasteMax = 255;       // longest first line a paste takes

// The character a virtual key types without or with Shift, or 0 for a key that types nothing.
char ConsoleKeyCharacter(int virtualKey, bool shift);

// Appends the first line of a text (leading CR and LF skipped; a line ends at CR or LF) to the
// input line, as much of it as fits in 255 characters. A null text, an empty first line or one
// of 256 characters or more adds nothing.
void PasteIntoConsoleLine(const char* text);

// One run of the editor: paste, typing, Enter, Backspace, recall, in this order.
void RunLineEditor();
