// SPDX-License-Identifier: GPL-3.0-or-later
// The assists: their commands, their menu page and where they reach the game.
#include "screens/Assists.h"

#include "base/CommandRegistry.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"
#include "base/Timer.h"
#include "game/GameState.h"
#include "screens/Menus.h"
#include "screens/TimeAttackPlay.h"

#include <cstdio>

// Keeps four settings in one shared struct that both typed commands and a menu page can change. A
// command handler checks its argument, stores it only when valid and otherwise prints its usage
// line; the speed handler also resets the timer's tick interval. The menu handlers never write the
// struct themselves: they build a command line and run it, so the same checks apply, then read the
// struct back for the page's message. The air drain is copied into a game only by ApplyAssistsTo,
// so a later change does not touch that game's copy.
Assists assists;

namespace {

constexpr int kGameTickSlot = 1;   // the main loop's game-tick slot of the timer
constexpr uint32_t kGameTickMs = 20;

enum AssistItem : int { ASSIST_SPEED_ITEM = 1, ASSIST_AIR_ITEM, ASSIST_GLOW_ITEM, ASSIST_FLASHES_ITEM, ASSIST_BACK };

// Accepts plain digits only: "80" passes, while "-80", "80%" and an empty argument fail before
// CommandInteger is called. The target is written last, after the range check, so a refused value
// leaves the old percentage in force.
bool ReadPercent(const CommandArguments& args, int* out) {
    const char* text = args.value[0];
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
    }
    const int value = CommandInteger(text);
    if (value < kMinAssistPercent || value > 100) {
        return false;
    }
    *out = value;
    return true;
}

// The argument must be exactly one character, so "01" and "1x" fail on the second one. On failure
// the target is unchanged.
bool ReadFlag(const CommandArguments& args, uint8_t* out) {
    const char* text = args.value[0];
    if (text == nullptr || (text[0] != '0' && text[0] != '1') || text[1] != '\0') {
        return false;
    }
    *out = text[0] == '1' ? 1 : 0;
    return true;
}

void UsageSpeed() {
    console.Printf("ASSIST_SPEED <50-100> (%d)", assists.speed);
}

void RunSpeed(const CommandArguments& args) {
    if (!ReadPercent(args, &assists.speed)) {
        UsageSpeed();
        return;
    }
    // The game's ticks come further apart; each is the same 1/50 of a game second.
    if (timer.period[kGameTickSlot] != 0) {
        timer.SetInterval(kGameTickSlot, AssistTickMs(assists.speed));
    }
}

// At the default of 100 this returns 0 and leaves the text untouched; otherwise it returns the
// length from snprintf, so 80 writes "80" and gives 2.
int ArchiveSpeed(char* text, int capacity) {
    return assists.speed == 100 ? 0 : std::snprintf(text, capacity, "%d", assists.speed);
}

void UsageAir() {
    console.Printf("ASSIST_AIR <50-100> (%d)", assists.airDrain);
}

void RunAir(const CommandArguments& args) {
    if (!ReadPercent(args, &assists.airDrain)) {
        UsageAir();
    }
}

int ArchiveAir(char* text, int capacity) {
    return assists.airDrain == 100 ? 0 : std::snprintf(text, capacity, "%d", assists.airDrain);
}

void UsageGlow() {
    console.Printf("ASSIST_GLOW <0/1> (%d)", assists.glow);
}

void RunGlow(const CommandArguments& args) {
    if (!ReadFlag(args, &assists.glow)) {
        UsageGlow();
    }
}

// On is the default, so the only value written is 0.
int ArchiveGlow(char* text, int capacity) {
    return assists.glow != 0 ? 0 : std::snprintf(text, capacity, "0");
}

void UsageFlashes() {
    console.Printf("ASSIST_FLASHES <0/1> (%d)", assists.flashes);
}

void RunFlashes(const CommandArguments& args) {
    if (!ReadFlag(args, &assists.flashes)) {
        UsageFlashes();
    }
}

int ArchiveFlashes(char* text, int capacity) {
    return assists.flashes != 0 ? 0 : std::snprintf(text, capacity, "0");
}

constexpr CommandRow kRows[] = {
    {"ASSIST_SPEED", {" "}, RunSpeed, UsageSpeed, ArchiveSpeed, 0},
    {"ASSIST_AIR", {" "}, RunAir, UsageAir, ArchiveAir, 0},
    {"ASSIST_GLOW", {" "}, RunGlow, UsageGlow, ArchiveGlow, 0},
    {"ASSIST_FLASHES", {" "}, RunFlashes, UsageFlashes, ArchiveFlashes, 0},
};

void Run(const char* name, int value) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %d", name, value);
    RunCommand(line);
}

// Clamps rather than wraps: 55 stepped down gives 45, held at 50, and 95 stepped up gives 105,
// held at 100. ReadPercent would refuse the unclamped results.
int Stepped(int value, int step) {
    const int next = value + kAssistStep * step;
    return next < kMinAssistPercent ? kMinAssistPercent : (next > 100 ? 100 : next);
}

}  // namespace

const CommandTable assistCommands = TableOf(kRows);

// Glow and flashes are left out because they change only the picture, not how a run plays.
bool AssistsMarkRuns() {
    return assists.speed < 100 || assists.airDrain < 100;
}

// Adding half the divisor rounds to the nearest millisecond: 70 gives (2000 + 35) / 70 = 29, and
// 50 gives 40. The clamp also keeps a zero speed from dividing by zero.
uint32_t AssistTickMs(int speed) {
    const int s = speed < kMinAssistPercent ? kMinAssistPercent : (speed > 100 ? 100 : speed);
    return static_cast<uint32_t>((kGameTickMs * 100 + static_cast<uint32_t>(s) / 2) / static_cast<uint32_t>(s));
}

void ApplyAssistsTo(GameState& g) {
    // ReadPercent keeps the value within 50 to 100, so the narrowing to a byte loses nothing.
    g.airDrain = static_cast<uint8_t>(assists.airDrain);
    SetTimeAttackAssisted(AssistsMarkRuns());
}

void AssistItems(MenuList* list) {
    char speed[kMenuTextBytes];
    char air[kMenuTextBytes];
    std::snprintf(speed, sizeof speed, "%d%%", assists.speed);
    std::snprintf(air, sizeof air, "%d%%", assists.airDrain);
    AddMenuItem(list, ASSIST_SPEED_ITEM, "Game speed", speed, true);
    AddMenuItem(list, ASSIST_AIR_ITEM, "Air drain", air, true);
    AddMenuItem(list, ASSIST_GLOW_ITEM, "Glow", assists.glow != 0 ? "On" : "Off", true);
    AddMenuItem(list, ASSIST_FLASHES_ITEM, "Screen flashes", assists.flashes != 0 ? "On" : "Off", true);
    AddMenuItem(list, ASSIST_BACK, "Back", "", false);
}

// A percentage follows the sign of step; a switch flips whichever way it is stepped.
void AssistAdjust(int id, int step) {
    switch (id) {
    case ASSIST_SPEED_ITEM:
        Run("ASSIST_SPEED", Stepped(assists.speed, step));
        break;
    case ASSIST_AIR_ITEM:
        Run("ASSIST_AIR", Stepped(assists.airDrain, step));
        break;
    case ASSIST_GLOW_ITEM:
        Run("ASSIST_GLOW", assists.glow != 0 ? 0 : 1);
        break;
    case ASSIST_FLASHES_ITEM:
        Run("ASSIST_FLASHES", assists.flashes != 0 ? 0 : 1);
        break;
    default:
        break;
    }
    // Tested after the command has run, so the message reflects the new values. It weighs both
    // percentages: speed back at 100 still counts as assisted while the air drain is at 80.
    if (id == ASSIST_SPEED_ITEM || id == ASSIST_AIR_ITEM) {
        std::snprintf(menus.message, sizeof menus.message, "%s",
                      AssistsMarkRuns() ? "Assisted runs keep no records"
                                        : "No assist: runs keep their records");
    }
}

void AssistPick(int id) {
    if (id == ASSIST_BACK) {
        OpenMenu(MENU_SETTINGS);
        return;
    }
    // Return steps a percentage down (round from 50 to 100) and turns a switch over.
    if (id == ASSIST_SPEED_ITEM || id == ASSIST_AIR_ITEM) {
        // From 100 repeated picks go 90, 80 and so on to 50, and the next returns to 100, so the
        // whole range can be reached with one key.
        const int value = id == ASSIST_SPEED_ITEM ? assists.speed : assists.airDrain;
        Run(id == ASSIST_SPEED_ITEM ? "ASSIST_SPEED" : "ASSIST_AIR",
            value <= kMinAssistPercent ? 100 : value - kAssistStep);
        std::snprintf(menus.message, sizeof menus.message, "%s",
                      AssistsMarkRuns() ? "Assisted runs keep no records" : "No assist: runs keep their records");
        return;
    }
    // Only the switches get a change from this call, and they ignore the step; an unknown id falls
    // to the default case and does nothing.
    AssistAdjust(id, 1);
}
