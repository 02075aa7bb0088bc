// SPDX-License-Identifier: GPL-3.0-or-later
// The program's input state.
#include "platform/Input.h"

#include <cstring>

InputState inputState;

void AddTypedText(InputState* input, const char* text) {
    if (input->consoleKeyText != 0) {
        input->consoleKeyText = 0;  // the console key's own character
        return;
    }
    const size_t length = std::strlen(text);
    const size_t room = kTypedTextBytes - 1 - input->typedLength;
    if (length > room) {
        return;  // a whole event or none, so no character is cut
    }
    std::memcpy(input->typedText + input->typedLength, text, length);
    input->typedLength += static_cast<uint32_t>(length);
    input->typedText[input->typedLength] = '\0';
}

void ClearTypedText(InputState* input) {
    input->typedLength = 0;
    input->typedText[0] = '\0';
}
