// SPDX-License-Identifier: GPL-3.0-or-later
// Mouse moves and buttons applied to the input state.
#include "platform/MouseInput.h"

#include "platform/PictureLayout.h"
#include "platform/Renderer.h"

#include <SDL.h>

// Compares the whole mask instead of testing bits, so left and right together match no case. The
// mask itself cannot be returned: SDL's right mask is 4 and its middle mask 2, the reverse of the
// modes here.
uint8_t MoveButtonMode(uint32_t buttons, uint16_t modifiers) {
    if ((modifiers & (KMOD_SHIFT | KMOD_CTRL)) != 0) {
        return 0;
    }
    if (buttons == SDL_BUTTON_LMASK) {
        return 1;
    }
    if (buttons == SDL_BUTTON_MMASK) {
        return 4;
    }
    if (buttons == SDL_BUTTON_RMASK) {
        return 2;
    }
    return 0;
}

uint8_t ButtonMode(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

void ApplyMouseMove(InputState* input, const PictureLayout& layout, int32_t x, int32_t y,
                    uint32_t buttons, uint16_t modifiers) {
    layout.PointerToVirtual(x, y, &input->mouse2D[0], &input->mouse2D[1]);
    // Replaces the mode a press has set: with Shift held, a left drag drops from 1 to 0 while
    // buttonsDown keeps its bit.
    input->buttonMode = MoveButtonMode(buttons, modifiers);
}

void ApplyMouseButton(InputState* input, const PictureLayout& layout, uint8_t button, bool down,
                      int32_t x, int32_t y) {
    const uint8_t mode = ButtonMode(button);
    if (mode == 0) {
        return;
    }
    if (down) {
        input->buttonMode = mode;
        input->buttonsDown |= mode;
        // Release leaves this bit set, so a quick click stays recorded.
        input->buttonsPressed |= mode;
        layout.PointerToVirtual(x, y, &input->mouse2D[0], &input->mouse2D[1]);
    } else {
        // Cleared even if another button is still held; buttonsDown going from 3 to 1 still gives
        // mode 0.
        input->buttonMode = 0;
        input->buttonsDown &= static_cast<uint8_t>(~mode);
    }
}
