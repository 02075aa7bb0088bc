// SPDX-License-Identifier: GPL-3.0-or-later
// Key events for the game's window, as SDL delivers a player's presses: for tests that push
// them into the queue and run the real loop.
#pragma once

#include "platform/Renderer.h"

#include <SDL.h>

inline SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    SDL_Event e = {};
    e.type = type;
    e.key.windowID = renderer.windowId;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    e.key.keysym.mod = mod;
    return e;
}

inline void PushKey(Uint32 type, SDL_Scancode scancode) {
    SDL_Event e = KeyEvent(type, scancode);
    SDL_PushEvent(&e);
}
