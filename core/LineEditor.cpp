// SPDX-License-Identifier: GPL-3.0-or-later
// Key tables and the steps of one editor run.
#include "core/LineEditor.h"

#include "core/Commands.h"
#include "base/Console.h"
#include "base/TypedText.h"
#include "platform/Clipboard.h"
#include "platform/Renderer.h"

#include <cstring>

namespace {

// Virtual-key codes the editor reads.
constexpr uint8_t kKeyBackspace = 0x08;
constexpr uint8_t kKeyEnter = 0x0D;
constexpr uint8_t kKeyShift = 0x10;
constexpr uint8_t kKeyControl = 0x11;
constexpr uint8_t kKeyUp = 0x26;
constexpr uint8_t kKeyInsert = 0x2D;
constexpr uint8_t kKeyV = 0x56;
constexpr uint8_t kKeyF3 = 0x72;

// The keys that type characters on some layout: space, the digits, the letters, the keypad's
// digits and signs, and the punctuation keys. While the console is open they are the line's,
// so their flags do not reach the game (a jump on Space, a run on a letter).
struct KeyRange {
    uint8_t first;
    uint8_t last;
};
constexpr KeyRange kTypingKeys[] = {
    {0x20, 0x20}, {0x30, 0x39}, {0x41, 0x5A}, {0x60, 0x6F}, {0xBA, 0xC0}, {0xDB, 0xDF},
    {0xE2, 0xE2},
};

size_t InputLength() {
    return std::strlen(console.inputLine);
}

bool Held(const uint8_t* keys, uint8_t a, uint8_t b) {
    return keys[a] != 0 && keys[b] != 0;
}

void Paste(uint8_t* keys) {
    if (!Held(keys, kKeyShift, kKeyInsert) && !Held(keys, kKeyControl, kKeyV)) {
        return;
    }
    keys[kKeyShift] = 0;
    keys[kKeyInsert] = 0;
    keys[kKeyControl] = 0;
    keys[kKeyV] = 0;
    char* text = TakeClipboardText();
    PasteIntoConsoleLine(text);
    ReleaseClipboardText(text);
}

// The text typed since the last run, appended as far as the line holds it; the keys that
// typed it are the console's.
void Type(uint8_t* keys) {
    AppendTypedText(console.inputLine, kConsoleInputMax, inputState.typedText,
                    inputState.typedLength);
    ClearTypedText(&inputState);
    for (const KeyRange& range : kTypingKeys) {
        for (int key = range.first; key <= range.last; ++key) {
            keys[key] = 0;
            inputState.pressed[key] = 0;
        }
    }
}

void Execute(uint8_t* keys) {
    if (keys[kKeyEnter] == 0 || console.inputLine[0] == '\0') {
        return;
    }
    keys[kKeyEnter] = 0;
    std::memcpy(console.previousLine, console.inputLine, sizeof(console.previousLine));
    char line[kConsoleLineBytes];
    std::memcpy(line, console.inputLine, sizeof(line));
    console.Print(line);
    RunCommand(line);
    std::memset(console.inputLine, 0, sizeof(console.inputLine));
}

void Erase(uint8_t* keys) {
    const size_t length = InputLength();
    if (keys[kKeyBackspace] == 0 || length == 0) {
        return;
    }
    keys[kKeyBackspace] = 0;
    console.inputLine[length - 1] = '\0';
}

void Recall(uint8_t* keys) {
    if (keys[kKeyF3] == 0 && keys[kKeyUp] == 0) {
        return;
    }
    keys[kKeyF3] = 0;
    keys[kKeyUp] = 0;
    std::memcpy(console.inputLine, console.previousLine, sizeof(console.inputLine));
}

}  // namespace

void PasteIntoConsoleLine(const char* text) {
    if (text == nullptr) {
        return;
    }
    const char* start = text + std::strspn(text, "\r\n");
    const size_t length = std::strcspn(start, "\r\n");
    if (length == 0 || length > static_cast<size_t>(kConsolePasteMax)) {
        return;
    }
    const size_t used = InputLength();
    size_t take = static_cast<size_t>(kConsoleInputMax) - used;
    if (take > length) {
        take = length;
    }
    std::memcpy(console.inputLine + used, start, take);
    console.inputLine[used + take] = '\0';
}

void RunLineEditor() {
    uint8_t* keys = inputState.keys;
    uint8_t before[256];
    std::memcpy(before, keys, sizeof before);
    Paste(keys);
    Type(keys);
    Execute(keys);
    Erase(keys);
    Recall(keys);
    // A key the console took is the console's: its press is not seen by the next game tick
    // either (typing "debug 0" in an ending would otherwise leave it and start a new game).
    for (int key = 0; key < 256; ++key) {
        if (before[key] != 0 && keys[key] == 0) {
            inputState.pressed[key] = 0;
        }
    }
}
