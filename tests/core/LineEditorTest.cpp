// SPDX-License-Identifier: GPL-3.0-or-later
// The console line editor: typed text (the platform's text input), the typing keys kept from
// the game, paste of a clipboard text, the full line, Enter, Backspace and recall; the
// placeholder for characters the font atlases lack.
#include "base/Console.h"
#include "base/TypedText.h"
#include "core/LineEditor.h"
#include "platform/Renderer.h"
#include "render/View.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// ---- Editing ------------------------------------------------------------------------------------

class LineEditor : public ::testing::Test {
protected:
    // Points into the global inputState, so a test sets the flags the editor reads and sees at
    // once which of them the editor has cleared.
    uint8_t* keys = inputState.keys;

    // The input, console and view states are globals that outlive a test, so each test starts by
    // emptying them. The field of view starts at 60, a value none of the commands below sets, so a
    // change proves that a command ran.
    void SetUp() override {
        std::memset(inputState.keys, 0, sizeof(inputState.keys));
        std::memset(inputState.pressed, 0, sizeof(inputState.pressed));
        ClearTypedText(&inputState);
        console.Clear();
        std::memset(console.previousLine, 0, sizeof(console.previousLine));
        viewState.fieldOfView = 60.0f;
    }

    // Replaces the line directly, past the editor's filtering and length checks; snprintf cuts
    // what exceeds the buffer and always ends it with a null.
    void SetLine(const std::string& text) {
        std::snprintf(console.inputLine, sizeof(console.inputLine), "%s", text.c_str());
    }

    // Sets the flags of the keys, runs the editor once.
    void Press(const std::vector<int>& codes) {
        // Flags are only added here, never lowered: one the editor left set in an earlier Press is
        // still set in the next. No text is queued either, so a letter's flag alone leaves the
        // line as it was.
        for (int code : codes) {
            keys[code] = 1;
        }
        RunLineEditor();
    }

    // Text typed between two runs, then one run.
    void Type(const std::string& text) {
        // The text waits in inputState until the run takes it, the same queue that
        // TypedTextKeepsWholeEventsOnly fills without running the editor.
        AddTypedText(&inputState, text.c_str());
        RunLineEditor();
    }
};

// The label also becomes the test's name, so it must be unique in its list and hold only letters,
// digits and underscores.
struct TypingCase {
    const char* label;
    std::string before;  // the line before
    std::string typed;   // text typed since the last run
    std::string line;    // the line afterwards
};

// GoogleTest finds this overload by argument lookup and prints the label for a failing case
// instead of the struct's raw bytes.
void PrintTo(const TypingCase& c, std::ostream* os) {
    *os << c.label;
}

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LineTyping : public LineEditor, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(LineTyping, AppendsTheTypedText) {
    SetLine(GetParam().before);
    Type(GetParam().typed);
    EXPECT_EQ(std::string(console.inputLine), GetParam().line);
    // Holds for the full line too: text that finds no room is discarded, not kept for a later run.
    EXPECT_EQ(inputState.typedLength, 0u) << "the text is taken";
}

// The line holds 255 bytes and a null. After 253, "abc" gives its first two letters; after 254,
// the two bytes of one accented letter would need 256, so neither is added. Among the broken
// bytes, 80 has no lead byte, C3 is followed by a letter and FF never occurs in UTF-8. Literals
// are split where the next letter would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineTyping,
    ::testing::Values(
        TypingCase{"Command", "", "VID_FOV 50", "VID_FOV 50"},
        TypingCase{"Appends", "VID_", "FOV 50", "VID_FOV 50"},
        TypingCase{"Signs", "", "\"@#~{}|\\", "\"@#~{}|\\"},
        TypingCase{"NonAsciiKeptAsUtf8", "SAY ", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "SAY \xC3\xA9t\xC3\xA9 \xE2\x82\xAC"},
        TypingCase{"ControlCharactersDropped", "", "a\tb\x7F" "c\x01", "abc"},
        TypingCase{"BrokenBytesDropped", "", "a\x80\xC3" "b\xFF", "ab"},
        TypingCase{"FullLineTakesWhatFits", std::string(253, 'x'), "abc",
                   std::string(253, 'x') + "ab"},
        TypingCase{"CharacterThatDoesNotFitWholeRefused", std::string(254, 'x'),
                   "\xC3\xA9", std::string(254, 'x')},
        TypingCase{"FullLine", std::string(255, 'x'), "a", std::string(255, 'x')}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LineEditor, TypingKeysAreTheConsolesOthersReachTheGame) {
    // Space, a letter, a digit and a punctuation key would jump or run in play.
    inputState.pressed[0x20] = 1;
    Press({0x20, 0x41, 0x31, 0xBD, 0x10, 0x25, 0x70});
    EXPECT_EQ(keys[0x20], 0);
    EXPECT_EQ(inputState.pressed[0x20], 0);
    EXPECT_EQ(keys[0x41], 0);
    EXPECT_EQ(keys[0x31], 0);
    EXPECT_EQ(keys[0xBD], 0);
    EXPECT_EQ(keys[0x10], 1);  // Shift
    EXPECT_EQ(keys[0x25], 1);  // Left arrow reaches the game
    EXPECT_EQ(keys[0x70], 1);  // F1
    EXPECT_STREQ(console.inputLine, "") << "a key flag alone types nothing";
}

TEST_F(LineEditor, TypedTextKeepsWholeEventsOnly) {
    // The event handler's buffer takes whole events: a character is never cut in two.
    for (int i = 0; i < 127; ++i) {
        AddTypedText(&inputState, "\xC3\xA9");
    }
    // 127 characters of two bytes make 254. One byte is left, so the next such character is
    // refused whole, while the single-byte "a" still fits and brings the length to 255, with the
    // null at index 255.
    EXPECT_EQ(inputState.typedLength, 254u);
    AddTypedText(&inputState, "\xC3\xA9");
    EXPECT_EQ(inputState.typedLength, 254u);
    AddTypedText(&inputState, "a");
    EXPECT_EQ(inputState.typedLength, 255u);
    EXPECT_EQ(inputState.typedText[255], '\0');
}

// A key the console takes is not seen as pressed by the game's next tick; one it leaves
// (an arrow, Enter on an empty line) still is.
TEST_F(LineEditor, TakenKeysAreNotPressedForTheGame) {
    for (const int code : {0x41, 0x20, 0x25, 0x0D}) {
        inputState.pressed[code] = 1;
    }
    // The text must reach the line before Enter is handled in the same run; otherwise Enter would
    // meet an empty line and be left to the game.
    AddTypedText(&inputState, "a ");
    Press({0x41, 0x20, 0x25, 0x0D});
    // Index 0 is the newest line, so the typed line has moved to 1 behind the one its command
    // logged.
    EXPECT_STREQ(console.log[1], "a ") << "typed, then run";
    EXPECT_EQ(inputState.pressed[0x41], 0);
    EXPECT_EQ(inputState.pressed[0x20], 0);
    EXPECT_EQ(inputState.pressed[0x0D], 0) << "Enter ran the line";
    EXPECT_EQ(inputState.pressed[0x25], 1) << "Left reaches the game";
    std::memset(inputState.pressed, 0, sizeof(inputState.pressed));
}

TEST_F(LineEditor, ConsoleKeysOwnTextIsNotTyped) {
    // The mark covers one text event only: "^" is swallowed and the "v" after it is typed as
    // usual.
    inputState.consoleKeyText = 1;  // the key left of 1 went down
    AddTypedText(&inputState, "^");
    AddTypedText(&inputState, "v");
    RunLineEditor();
    EXPECT_STREQ(console.inputLine, "v");
}

struct ShownCase {
    const char* label;
    std::string text;
    std::string shown;
};

void PrintTo(const ShownCase& c, std::ostream* os) {
    *os << c.label;
}

// Needs no console or input reset, as ShownText is given its text and its output buffer by the
// caller.
class ShownTexts : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownTexts, DrawAPlaceholderForEachCharacterBeyondAscii) {
    char out[kConsoleLineBytes];
    ShownText(GetParam().text.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), GetParam().shown);
}

// One placeholder stands for a whole character, so three bytes and then four give two of them.
// Bytes that form no complete UTF-8 sequence pass through unchanged, unlike in typing, where they
// are dropped.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShownTexts,
    ::testing::Values(
        ShownCase{"Ascii", "VID_FOV 50", "VID_FOV 50"},
        ShownCase{"TwoBytes", "caf\xC3\xA9", std::string("caf") + kTextPlaceholder},
        ShownCase{"ThreeAndFour", "\xE2\x82\xAC\xF0\x9F\x98\x80!",
                  std::string(2, kTextPlaceholder) + "!"},
        ShownCase{"GamesOwnSignsStay", "\xA3" "5 \x95", "\xA3" "5 \x95"},
        ShownCase{"CutSequenceStaysAsBytes", "a\xC3", "a\xC3"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LineEditor, EnterLogsExecutesAndRemembers) {
    SetLine("VID_FOV 45");
    Press({0x0D});
    EXPECT_EQ(viewState.fieldOfView, 45.0f);
    EXPECT_STREQ(console.log[0], "VID_FOV 45");
    EXPECT_STREQ(console.previousLine, "VID_FOV 45");
    EXPECT_STREQ(console.inputLine, "");
    EXPECT_EQ(keys[0x0D], 0);
}

// The line is logged before it runs, so its answer, logged later, is the newer entry at index 0.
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
    // Starts at 1 so that the 0 typed in the same run as Enter is seen to reach the command.
    viewState.updateFrustum = 1;
    AddTypedText(&inputState, "0");
    Press({0x30, 0x0D});
    EXPECT_EQ(viewState.updateFrustum, 0);
    EXPECT_STREQ(console.previousLine, "DEBUG_FRUSTUM 0");
}

TEST_F(LineEditor, BackspaceRemovesLastCharacter) {
    SetLine("ab");
    Press({0x08});
    EXPECT_STREQ(console.inputLine, "a");
    EXPECT_EQ(keys[0x08], 0);
    // The first of these two removes the "a"; the second meets an empty line.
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
    // Only the key of this case was set; the other is still 0 from SetUp, so both checks hold for
    // either key.
    EXPECT_EQ(keys[0x26], 0);
    EXPECT_EQ(keys[0x72], 0);
    // Recall replaces the line rather than appending to it, and a second press finds the same line
    // again, not an older one.
    Press({GetParam().key});
    EXPECT_STREQ(console.inputLine, "VID_FOV 30");
}

INSTANTIATE_TEST_SUITE_P(Keys, LineRecall,
                         ::testing::Values(RecallCase{"Up", 0x26}, RecallCase{"F3", 0x72}),
                         [](const auto& info) { return std::string(info.param.label); });

// The log ends up without even the "cls" that Enter put there, because the command runs after the
// logging. The remembered line must survive the clearing.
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
    // Shift on its own is left to the game, as tested above; together with Insert it is a paste,
    // and both flags are taken.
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

// Calls the paste step directly with a given text, so the result does not depend on the clipboard
// of the machine running the test.
TEST_P(LinePaste, AppendsTheFirstLine) {
    SetLine(GetParam().before);
    PasteIntoConsoleLine(GetParam().text.c_str());
    EXPECT_EQ(std::string(console.inputLine), GetParam().after);
}

// Two limits apply. A first line of 256 bytes is refused outright, even though part of it would
// fit, while a shorter one is cut to the room left: 250 bytes in the line leave 5, so "0123456789"
// adds "01234". Only the first line that is not empty is measured, so 400 bytes after it do no
// harm.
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
