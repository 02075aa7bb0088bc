// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard text through SDL; the clipboard's own contents are never changed.
#include "platform/Clipboard.h"

#include <SDL.h>

char* TakeClipboardText() {
    if (SDL_HasClipboardText() != SDL_TRUE) {
        return nullptr;
    }
    char* text = SDL_GetClipboardText();
    if (text != nullptr && text[0] == '\0') {
        SDL_free(text);
        return nullptr;
    }
    return text;
}

void ReleaseClipboardText(char* text) {
    if (text != nullptr) {
        SDL_free(text);
    }
}
