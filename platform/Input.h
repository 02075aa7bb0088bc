// SPDX-License-Identifier: GPL-3.0-or-later
// The input state: what the event handler collects from the keyboard, the mouse and the
// joystick between passes of the main loop, one record for the program. Key flags are indexed
// by Windows virtual-key codes, the codes the whole engine speaks; SDL's key events are
// translated to them by one table (platform/KeyCodes.h).
#pragma once

#include <cstdint>

constexpr int kTypedTextBytes = 256;  // typed text kept between two runs of the editor

struct InputState {
    float mouse3D[3] = {0, 0, 0};    // world point under the cursor (depth read-back)
    float mouse2D[3] = {0, 0, 0};    // cursor on the 800 x 600 virtual screen; [2] stays 0
    uint8_t buttonMode = 0;          // 0 none, 1 left, 2 right, 4 middle
    uint8_t buttonsDown = 0;         // buttons held now: 1 left, 2 right, 4 middle (bits)
    uint8_t buttonsPressed = 0;      // went down since the menus last read them, even if let go
    uint8_t keys[256] = {};          // one flag per virtual-key code: down (or repeated)
    uint8_t pressed[256] = {};       // went down since the last game tick, even if let go since
    uint8_t nonUkLayout = 1;         // 0 with a United Kingdom keyboard layout
    uint8_t joystickPresent = 0;     // a pad is open as joystick 0 (platform/Pads.h)
    uint8_t stickRead = 0;           // this tick's read of the pad succeeded
    uint32_t stickX = 32767;         // its stick, 0...65535 (32767 centred) on each axis
    uint32_t stickY = 32767;
    uint8_t joystickButtons[16] = {};
    uint32_t padButtons = 0;         // the pad's buttons down at the last read (reading bits)
    uint32_t padPressed = 0;         // went down since the last game tick, even if let go
    uint32_t padTaken = 0;           // acted on once; counts again when let go
    uint8_t keyFromPad[256] = {};    // the key's flag is held by a pad button (main loop)  // main loop's record of buttons 1 to 16 being down
    // Left for the view to take (render/View.h): the pointer's last place in window units,
    // whether it moved since, and the wheel's notches towards the screen since.
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    uint8_t pointerMoved = 0;
    int32_t wheelSteps = 0;
    // Text typed since the console's editor last took it (UTF-8, from the platform's text
    // input, so it follows the keyboard layout); what does not fit is dropped.
    char typedText[kTypedTextBytes] = {};
    uint32_t typedLength = 0;
    // The console key went down: the text its press makes is not typed.
    uint8_t consoleKeyText = 0;
};

// Appends text to typedText, as much as fits; the event handler's share of text input.
void AddTypedText(InputState* input, const char* text);
// Forgets the typed text (taken by the console, or typed while it was closed).
void ClearTypedText(InputState* input);

// Joystick 0 as the game reads it: axes 0...65535 with the centre at 32767, buttons as bits.
struct JoystickReading {
    uint32_t x = 32767;
    uint32_t y = 32767;
    uint32_t buttons = 0;            // bit 0 = button 1 ... bit 11 = button 12; 12-15 D-pad
};

extern InputState inputState;
