// SPDX-License-Identifier: GPL-3.0-or-later
// The console line editor on the key flags: key tables, typing, paste of a clipboard text,
// the full line, Enter, Backspace and recall.
#include "base/Console.h"
#include "core/LineEditor.h"
#include "platform/Renderer.h"
#include "render/View.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// ---- Key tables ---------------------------------------------------------------------------------

struct KeyCase {
    int virtualKey;
    char normal;   // 0: the key types nothing
    char shifted;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << "key " << c.virtualKey;
}

class ConsoleKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleKeys, TypeTheUkCharacter) {
    const KeyCase& kc = GetParam();
    EXPECT_EQ(ConsoleKeyCharacter(kc.virtualKey, false), kc.normal) << std::hex << kc.virtualKey;
    EXPECT_EQ(ConsoleKeyCharacter(kc.virtualKey, true), kc.shifted) << std::hex << kc.virtualKey;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ConsoleKeys,
    ::testing::Values(
        KeyCase{0x20, ' ', ' '}, KeyCase{0x30, '0', ')'}, KeyCase{0x31, '1', '!'},
        KeyCase{0x32, '2', '"'}, KeyCase{0x33, '3', static_cast<char>(0xA3)},
        KeyCase{0x34, '4', '$'}, KeyCase{0x35, '5', '%'}, KeyCase{0x36, '6', '^'},
        KeyCase{0x37, '7', '&'}, KeyCase{0x38, '8', '*'}, KeyCase{0x39, '9', '('},
        KeyCase{0x41, 'a', 'A'}, KeyCase{0x4D, 'm', 'M'}, KeyCase{0x5A, 'z', 'Z'},
        KeyCase{0xBA, ';', ':'}, KeyCase{0xBB, '=', '+'}, KeyCase{0xBC, ',', '<'},
        KeyCase{0xBD, '-', '_'}, KeyCase{0xBE, '.', '>'}, KeyCase{0xBF, '/', '?'},
        KeyCase{0xC0, '\'', '@'}, KeyCase{0xDB, '[', '{'}, KeyCase{0xDC, '\\', '|'},
        KeyCase{0xDD, ']', '}'}, KeyCase{0xDE, '#', '~'}, KeyCase{0xDF, ' ', ' '},
        // Keys that type nothing.
        KeyCase{0x08, 0, 0}, KeyCase{0x0D, 0, 0}, KeyCase{0x10, 0, 0}, KeyCase{0x11, 0, 0},
        KeyCase{0x26, 0, 0}, KeyCase{0x2D, 0, 0}, KeyCase{0x2F, 0, 0}, KeyCase{0x3A, 0, 0},
        KeyCase{0x40, 0, 0}, KeyCase{0x5B, 0, 0}, KeyCase{0x60, 0, 0}, KeyCase{0x72, 0, 0},
        KeyCase{0xB9, 0, 0}, KeyCase{0xC1, 0, 0}, KeyCase{0xDA, 0, 0}, KeyCase{0xE0, 0, 0},
        KeyCase{0xFF, 0, 0}, KeyCase{-1, 0, 0}, KeyCase{256, 0, 0}));

TEST(ConsoleKeys, EveryLetterKeyTypesItsLetter) {
    for (int key = 0x41; key <= 0x5A; ++key) {
        EXPECT_EQ(ConsoleKeyCharacter(key, false), 'a' + (key - 0x41));
        EXPECT_EQ(ConsoleKeyCharacter(key, true), 'A' + (key - 0x41));
    }
}

// ---- Editing ------------------------------------------------------------------------------------

class LineEditor : public ::testing::Test {
protected:
    uint8_t* keys = inputState.keys;

    void SetUp() override {
        std::memset(inputState.keys, 0, sizeof(inputState.keys));
        console.Clear();
        std::memset(console.previousLine, 0, sizeof(console.previousLine));
        viewState.fieldOfView = 60.0f;
    }

    void SetLine(const std::string& text) {
        std::snprintf(console.inputLine, sizeof(console.inputLine), "%s", text.c_str());
    }

    // Sets the flags of the keys, runs the editor once.
    void Press(const std::vector<int>& codes) {
        for (int code : codes) {
            keys[code] = 1;
        }
        RunLineEditor();
    }
};

struct TypingCase {
    const char* label;
    std::vector<int> keys;  // flags set together for one run
    const char* line;                 // the input line afterwards
};

void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.label;
}

class LineTyping : public LineEditor, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(LineTyping, AppendsInKeyCodeOrder) {
    Press(GetParam().keys);
    EXPECT_STREQ(console.inputLine, GetParam().line);
    for (int code : GetParam().keys) {
        if (ConsoleKeyCharacter(code, false) != 0) {
            EXPECT_EQ(keys[code], 0) << "typed key " << code << " is consumed";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Presses, LineTyping,
    ::testing::Values(TypingCase{"Letter", {0x41}, "a"},
                      TypingCase{"ShiftLetter", {0x10, 0x41}, "A"},
                      TypingCase{"ShiftTwoIsQuote", {0x10, 0x32}, "\""},
                      TypingCase{"ShiftThreeIsPound", {0x10, 0x33}, "\xA3"},
                      TypingCase{"ShiftApostropheKeyIsAt", {0x10, 0xC0}, "@"},
                      TypingCase{"SeveralInCodeOrder", {0x5A, 0x20, 0x31}, " 1z"},
                      TypingCase{"UntypableKey", {0x25}, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LineEditor, ShiftAndUntypedKeysStaySet) {
    Press({0x10, 0x41, 0x25, 0x70});
    EXPECT_EQ(keys[0x10], 1);
    EXPECT_EQ(keys[0x25], 1);  // Left arrow reaches the game
    EXPECT_EQ(keys[0x70], 1);  // F1
}

TEST_F(LineEditor, FullLineRefusesTheKeyAndLeavesItSet) {
    SetLine(std::string(254, 'x'));
    Press({0x41});
    EXPECT_EQ(std::strlen(console.inputLine), 255u);
    EXPECT_EQ(keys[0x41], 0);
    Press({0x42});
    EXPECT_EQ(std::strlen(console.inputLine), 255u);
    EXPECT_EQ(console.inputLine[254], 'a');
    EXPECT_EQ(keys[0x42], 1);
}

TEST_F(LineEditor, EnterLogsExecutesAndRemembers) {
    SetLine("VID_FOV 45");
    Press({0x0D});
    EXPECT_EQ(viewState.fieldOfView, 45.0f);
    EXPECT_STREQ(console.log[0], "VID_FOV 45");
    EXPECT_STREQ(console.previousLine, "VID_FOV 45");
    EXPECT_STREQ(console.inputLine, "");
    EXPECT_EQ(keys[0x0D], 0);
}

TEST_F(LineEditor, EnterLogsBeforeTheCommandsOwnLines) {
    SetLine("NOSUCH");
    Press({0x0D});
    EXPECT_STREQ(console.log[1], "NOSUCH");
    EXPECT_STREQ(console.log[0], "Unknown Command \"NOSUCH\"");
}

TEST_F(LineEditor, EnterOnEmptyLineReachesTheGame) {
    Press({0x0D});
    EXPECT_EQ(keys[0x0D], 1);
    EXPECT_STREQ(console.log[0], "");
    EXPECT_STREQ(console.previousLine, "");
}

TEST_F(LineEditor, TypedCharacterAndEnterInOneRun) {
    SetLine("DEBUG_FRUSTUM ");
    viewState.updateFrustum = 1;
    Press({0x30, 0x0D});
    EXPECT_EQ(viewState.updateFrustum, 0);
    EXPECT_STREQ(console.previousLine, "DEBUG_FRUSTUM 0");
}

TEST_F(LineEditor, BackspaceRemovesLastCharacter) {
    SetLine("ab");
    Press({0x08});
    EXPECT_STREQ(console.inputLine, "a");
    EXPECT_EQ(keys[0x08], 0);
    Press({0x08});
    Press({0x08});
    EXPECT_STREQ(console.inputLine, "");
    EXPECT_EQ(keys[0x08], 1);  // nothing left to remove: the flag stays
}

struct RecallCase {
    const char* label;
    int key;
};

void PrintTo(const RecallCase& c, std::ostream* os) {
    *os << c.label;
}

class LineRecall : public LineEditor, public ::testing::WithParamInterface<RecallCase> {};

TEST_P(LineRecall, BringsBackTheLastLine) {
    SetLine("VID_FOV 30");
    Press({0x0D});
    SetLine("half typed");
    Press({GetParam().key});
    EXPECT_STREQ(console.inputLine, "VID_FOV 30");
    EXPECT_EQ(keys[0x26], 0);
    EXPECT_EQ(keys[0x72], 0);
    Press({GetParam().key});
    EXPECT_STREQ(console.inputLine, "VID_FOV 30");
}

INSTANTIATE_TEST_SUITE_P(Keys, LineRecall,
                         ::testing::Values(RecallCase{"Up", 0x26}, RecallCase{"F3", 0x72}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LineEditor, ClsThroughEnterEmptiesTheLine) {
    SetLine("cls");
    Press({0x0D});
    EXPECT_STREQ(console.inputLine, "");
    EXPECT_STREQ(console.log[0], "");
    EXPECT_STREQ(console.previousLine, "cls");
}

TEST_F(LineEditor, PasteKeysAreConsumed) {
    Press({0x11, 0x56});
    EXPECT_EQ(keys[0x11], 0);
    EXPECT_EQ(keys[0x56], 0);
    EXPECT_STRNE(console.inputLine, "v");  // V pasted (whatever the clipboard holds), not typed
    Press({0x10, 0x2D});
    EXPECT_EQ(keys[0x10], 0);
    EXPECT_EQ(keys[0x2D], 0);
}

// ---- Paste ----------------------------------------------------------------------------------

struct PasteCase {
    const char* label;
    std::string before;
    std::string text;
    std::string after;
};

void PrintTo(const PasteCase& c, std::ostream* os) {
    *os << c.label;
}

class LinePaste : public LineEditor, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(LinePaste, AppendsTheFirstLine) {
    SetLine(GetParam().before);
    PasteIntoConsoleLine(GetParam().text.c_str());
    EXPECT_EQ(std::string(console.inputLine), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LinePaste,
    ::testing::Values(
        PasteCase{"OneLine", "", "VID_FOV 45", "VID_FOV 45"},
        PasteCase{"Appends", "VID_", "FOV 45", "VID_FOV 45"},
        PasteCase{"FirstLineOnly", "", "VID_FOV 45\nDEBUG 1\n", "VID_FOV 45"},
        PasteCase{"CrLf", "", "VID_FOV 45\r\nDEBUG 1", "VID_FOV 45"},
        PasteCase{"CrOnly", "", "one\rtwo", "one"},
        PasteCase{"LeadingBreaksSkipped", "", "\r\n\r\nDEBUG 1\nQUIT", "DEBUG 1"},
        PasteCase{"OnlyBreaks", "x", "\r\n\n", "x"},
        PasteCase{"Empty", "x", "", "x"},
        PasteCase{"Line255", "", std::string(255, 'p'), std::string(255, 'p')},
        PasteCase{"Line256Refused", "x", std::string(256, 'p'), "x"},
        PasteCase{"LongSecondLineIgnored", "", "ok\n" + std::string(400, 'p'), "ok"},
        PasteCase{"CutToFit", std::string(250, 'x'), "0123456789",
                  std::string(250, 'x') + "01234"},
        PasteCase{"FullLine", std::string(255, 'x'), "abc", std::string(255, 'x')}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LineEditor, NullPasteDoesNothing) {
    SetLine("x");
    PasteIntoConsoleLine(nullptr);
    EXPECT_STREQ(console.inputLine, "x");
}

}  // namespace
