// SPDX-License-Identifier: GPL-3.0-or-later
// The system clipboard, read only: the console pastes its text.
#pragma once

// The clipboard's text, or null when it holds none or cannot be read. A text taken here is
// given back with ReleaseClipboardText.
char* TakeClipboardText();
void ReleaseClipboardText(char* text);
