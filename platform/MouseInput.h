// SPDX-License-Identifier: GPL-3.0-or-later
// What the mouse does to the input state: the pointer on the 800 x 600 virtual screen, the
// button mode of a move or a press, and the buttons held. The event handler applies them for
// the renderer's window; they touch nothing but the input state, so they run without one.
#pragma once

#include <cstdint>

struct InputState;
struct PictureLayout;

// Button mode of a mouse move: one button alone (SDL's button mask), with no Shift or Control
// held, gives its mode; anything else (a modifier, a second button) gives 0.
uint8_t MoveButtonMode(uint32_t buttons, uint16_t modifiers);

// Button mode of one SDL button: 1 left, 2 right, 4 middle, 0 any other.
uint8_t ButtonMode(uint8_t button);

// A move to window pixel (x, y) with these buttons held and these key modifiers.
void ApplyMouseMove(InputState* input, const PictureLayout& layout, int32_t x, int32_t y,
                    uint32_t buttons, uint16_t modifiers);

// A press (down) or release of one SDL button at window pixel (x, y): a press sets the mode,
// adds the button to those held and moves the pointer there; a release clears the mode and
// takes the button from those held. Other buttons change nothing.
void ApplyMouseButton(InputState* input, const PictureLayout& layout, uint8_t button, bool down,
                      int32_t x, int32_t y);
