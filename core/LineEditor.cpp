// SPDX-License-Identifier: GPL-3.0-or-later
// Key tables and the steps of one editor run.
#include "core/LineEditor.h"

#include "core/Commands.h"
#include "base/Console.h"
#include "platform/Clipboard.h"
#include "platform/Renderer.h"

#include <array>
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

struct KeyCharacters {
    uint8_t virtualKey;
    char normal;
    char shifted;
};

// Every typable key of the United Kingdom keyboard; all other codes type nothing. 0xDF (the
// console key of that layout) types a space when it is not serving as the console key.
constexpr KeyCharacters kTypableKeys[] = {
    {0x20, ' ', ' '},
    {0x30, '0', ')'}, {0x31, '1', '!'}, {0x32, '2', '"'}, {0x33, '3', static_cast<char>(0xA3)},
    {0x34, '4', '$'}, {0x35, '5', '%'}, {0x36, '6', '^'}, {0x37, '7', '&'},
    {0x38, '8', '*'}, {0x39, '9', '('},
    {0x41, 'a', 'A'}, {0x42, 'b', 'B'}, {0x43, 'c', 'C'}, {0x44, 'd', 'D'}, {0x45, 'e', 'E'},
    {0x46, 'f', 'F'}, {0x47, 'g', 'G'}, {0x48, 'h', 'H'}, {0x49, 'i', 'I'}, {0x4A, 'j', 'J'},
    {0x4B, 'k', 'K'}, {0x4C, 'l', 'L'}, {0x4D, 'm', 'M'}, {0x4E, 'n', 'N'}, {0x4F, 'o', 'O'},
    {0x50, 'p', 'P'}, {0x51, 'q', 'Q'}, {0x52, 'r', 'R'}, {0x53, 's', 'S'}, {0x54, 't', 'T'},
    {0x55, 'u', 'U'}, {0x56, 'v', 'V'}, {0x57, 'w', 'W'}, {0x58, 'x', 'X'}, {0x59, 'y', 'Y'},
    {0x5A, 'z', 'Z'},
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'}, {0xBE, '.', '>'},
    {0xBF, '/', '?'}, {0xC0, '\'', '@'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'},
    {0xDE, '#', '~'}, {0xDF, ' ', ' '},
};

struct KeyTables {
    std::array<uint8_t, 256> typable{};
    std::array<char, 256> normal{};
    std::array<char, 256> shifted{};
};

constexpr KeyTables BuildKeyTables() {
    KeyTables tables;
    for (const KeyCharacters& key : kTypableKeys) {
        tables.typable[key.virtualKey] = 1;
        tables.normal[key.virtualKey] = key.normal;
        tables.shifted[key.virtualKey] = key.shifted;
    }
    return tables;
}

constexpr KeyTables kKeyTables = BuildKeyTables();
static_assert(sizeof(kTypableKeys) / sizeof(kTypableKeys[0]) == 1 + 10 + 26 + 11 + 1,
              "space, ten digits, 26 letters, 11 punctuation keys and 0xDF");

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

void Type(uint8_t* keys) {
    const bool shift = keys[kKeyShift] != 0;
    for (int key = 0; key < 256; ++key) {
        if (keys[key] == 0 || kKeyTables.typable[key] == 0) {
            continue;
        }
        const size_t length = InputLength();
        if (length >= static_cast<size_t>(kConsoleInputMax)) {
            continue;  // the line is full: the key stays set
        }
        console.inputLine[length] = shift ? kKeyTables.shifted[key] : kKeyTables.normal[key];
        console.inputLine[length + 1] = '\0';
        keys[key] = 0;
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

char ConsoleKeyCharacter(int virtualKey, bool shift) {
    if (virtualKey < 0 || virtualKey > 255 || kKeyTables.typable[virtualKey] == 0) {
        return 0;
    }
    return shift ? kKeyTables.shifted[virtualKey] : kKeyTables.normal[virtualKey];
}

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
    Paste(keys);
    Type(keys);
    Execute(keys);
    Erase(keys);
    Recall(keys);
}
