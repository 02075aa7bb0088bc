// SPDX-License-Identifier: GPL-3.0-or-later
// The time attack commands' handlers: each refusal one console line.
#include "core/TimeAttackCommands.h"

#include "base/CommandRegistry.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"
#include "core/UserFiles.h"
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "resources/PackageSystem.h"
#include "screens/TimeAttackPlay.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void UsageTimeAttack() {
    console.Print("TIME_ATTACK <level>");
}

// The level is used only when CommandCount accepts the word, with kMaxDemoLevel as its limit; a
// refused word is quoted back and no run starts.
void RunTimeAttack(const CommandArguments& args) {
    uint32_t level = 0;
    if (!CommandCount(args.value[0], kMaxDemoLevel, &level)) {
        console.Printf("Time attack: \"%s\" is not a level number", args.value[0]);
        return;
    }
    StartTimeAttack(level);
}

// Acts only while a time attack is in some phase other than ATTACK_OFF; otherwise it prints one
// line and changes nothing.
void RunRetry(const CommandArguments&) {
    if (timeAttack.phase == ATTACK_OFF) {
        console.Print("Time attack: no run to retry");
        return;
    }
    RetryLiveTimeAttack();
}

void RunBack(const CommandArguments&) {
    if (timeAttack.phase == ATTACK_OFF) {
        console.Print("Time attack: no run to leave");
        return;
    }
    LeaveLiveTimeAttack();
}

void UsageGhost() {
    console.Printf("GHOST <1/0> or GHOST <demo name> (%i)", static_cast<int>(timeAttack.ghostShown));
}

// GHOST 0 / GHOST 1: the setting; any other word is a demo's name in the demo folder.
void RunGhost(const CommandArguments& args) {
    const char* word = args.value[0];
    // The whole word is compared, so "10" goes on as a demo name, while demos named just "0" or
    // "1" cannot be raced from here.
    if (std::strcmp(word, "0") == 0 || std::strcmp(word, "1") == 0) {
        timeAttack.ghostShown = word[0] == '1' ? 1 : 0;
        return;
    }
    // Checked before the word becomes part of a file path below.
    if (!ValidDemoName(word)) {
        console.Print("Ghost: demo names are plain file names: letters, digits, '_', '-' and '.'");
        return;
    }
    // An empty folder means none could be chosen; without this test the path would be just the
    // file name, looked up in the working folder.
    if (userFiles.demoFolder[0] == '\0') {
        console.Printf("Ghost %s: there is no folder for the player's files to keep demos in", word);
        return;
    }
    char path[kDemoPathBytes];
    // The demo folder carries its own closing slash: ".../demos/" and "run1" give
    // ".../demos/run1.hdm".
    const int n = std::snprintf(path, sizeof path, "%s%s.hdm", userFiles.demoFolder, word);
    // snprintf returns the length the full text needs, so a value equal to the buffer size already
    // means a cut path.
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
        console.Printf("Ghost %s: the path of its file is too long", word);
        return;
    }
    Demo demo;
    DemoError error;
    if (!LoadDemo(path, &demo, &error)) {
        // A positive line number points into the demo's text; otherwise the message is printed
        // after the path.
        if (error.line > 0) {
            console.Printf("Ghost %s: line %d: %s", word, error.line, error.message);
        } else {
            console.Printf("Ghost %s: %s %s", word, path, error.message);
        }
        return;
    }
    char why[160];
    // The race starts only once the loaded demo also passes this check against the package
    // system's level data.
    if (!CheckDemoLevel(&packageSystem, demo, why, sizeof why)) {
        console.Printf("Ghost %s: %s", word, why);
        return;
    }
    StartGhostRace(demo, word);
}

// Returns the length of the setting's text: 0 while the ghost is shown, 1 for the "0" that
// RunGhost reads back as hidden.
int ArchiveGhost(char* text, int capacity) {
    if (timeAttack.ghostShown != 0) {
        return 0;
    }
    return std::snprintf(text, capacity, "0");
}

constexpr CommandRow kRows[] = {
    {"TIME_ATTACK", {" "}, RunTimeAttack, UsageTimeAttack, nullptr, 0},
    {"TIME_ATTACK_RETRY", {}, RunRetry, nullptr, nullptr, 0},
    {"TIME_ATTACK_BACK", {}, RunBack, nullptr, nullptr, 0},
    {"GHOST", {" "}, RunGhost, UsageGhost, ArchiveGhost, 0},
};

}  // namespace

const CommandTable timeAttackCommands = TableOf(kRows);

// Needs SetUpUserFiles to have run, as it does in StartUp. Cleared first, so without a demo folder
// the records folder stays empty.
void SetUpTimeAttackFolder() {
    timeAttack.recordsFolder.clear();
    if (userFiles.demoFolder[0] != '\0') {
        timeAttack.recordsFolder = std::string(userFiles.demoFolder) + "records/";
    }
}
