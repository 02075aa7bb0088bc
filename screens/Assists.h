// SPDX-License-Identifier: GPL-3.0-or-later
// The assists (Settings > Assists): the game's speed (50 to 100%: the ticks stay 50 to a game
// second, the clock runs slower), the air drain (50 to 100%: a rule, kept in the game state and
// recorded in demos, so an assisted run replays exactly), the glow off and the screen's
// flashes off (the view's only). A run made with the speed or the air below 100% is assisted:
// time attack keeps no record of it and the progress file marks the levels finished so.
//
// Each is a command, saved in config.hbt when not the default: ASSIST_SPEED <50-100>,
// ASSIST_AIR <50-100>, ASSIST_GLOW <0/1>, ASSIST_FLASHES <0/1>. The air drain takes effect
// when a game or a run starts (a level is never played with two drains).
#pragma once

#include <cstdint>

struct GameState;
struct MenuList;
struct CommandTable;

constexpr int kMinAssistPercent = 50;
constexpr int kAssistStep = 10;

struct Assists {
    int speed = 100;        // percent of the game's own pace
    int airDrain = 100;     // percent of the rules' air drain
    uint8_t glow = 1;       // the glow over the picture (VID_QUALITY 2) is drawn
    uint8_t flashes = 1;    // the screen's flashes and fades are drawn
};

extern Assists assists;

// The speed or the air drain is below 100%.
bool AssistsMarkRuns();
// The game's tick period for the speed, in milliseconds (20 at 100%).
uint32_t AssistTickMs(int speed);
// A game or a run starting in g: its air drain from the assist, and time attack told whether
// the run is assisted.
void ApplyAssistsTo(GameState& g);

// The menu page.
void AssistItems(MenuList* list);
void AssistPick(int id);
void AssistAdjust(int id, int step);

extern const CommandTable assistCommands;
