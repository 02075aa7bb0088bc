// SPDX-License-Identifier: GPL-3.0-or-later
// The leaderboard's command handlers: each refusal one console line, a refused setting left as
// it was.
#include "core/OnlineCommands.h"

#include "base/CommandTokeniser.h"
#include "base/Console.h"
#include "game/Demo.h"
#include "screens/OnlineBoard.h"
#include "screens/TimeAttackPlay.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Joins each command name, in a row of kRows, to a handler that runs it, one that prints its usage
// and, for the two settings, one that writes the value to be saved. The run handlers have the
// typed argument checked or converted before anything acts on it, so a bad value ends in a console
// line. The settings live in onlineBoard, where the usage and archive handlers read them back; no
// state is kept here.
void UsageAddress() {
    console.Printf("BOARD_ADDRESS <http://host:port or off> (%s)",
                   onlineBoard.address.empty() ? "off" : onlineBoard.address.c_str());
}

void RunAddress(const CommandArguments& args) {
    // The word "off" becomes the empty address, the state UsageAddress shows as "off" and
    // ArchiveAddress does not save. The match is exact, so "Off" would be tried as an address.
    const std::string text = std::strcmp(args.value[0], "off") == 0 ? "" : args.value[0];
    std::string why;
    if (!SetBoardAddress(text, &why)) {
        console.Printf("Board: \"%s\" is not a board address: %s", args.value[0], why.c_str());
    }
}

// Returns 0 and leaves text untouched when no address is set. Otherwise the result is snprintf's
// count, the full length of the address, which is larger than what was written if capacity cut it
// short.
int ArchiveAddress(char* text, int capacity) {
    if (onlineBoard.address.empty()) {
        return 0;
    }
    return std::snprintf(text, capacity, "%s", onlineBoard.address.c_str());
}

void UsagePlayer() {
    console.Printf("BOARD_PLAYER <name> (%s)", onlineBoard.player.empty() ? "not set" : onlineBoard.player.c_str());
}

void RunPlayer(const CommandArguments& args) {
    std::string why;
    if (!SetBoardPlayer(args.value[0], &why)) {
        console.Printf("Board: \"%s\" cannot be a player name: %s", args.value[0], why.c_str());
    }
}

int ArchivePlayer(char* text, int capacity) {
    if (onlineBoard.player.empty()) {
        return 0;
    }
    return std::snprintf(text, capacity, "%s", onlineBoard.player.c_str());
}

void UsageSubmit() {
    console.Print("BOARD_SUBMIT <level>: sends the level's time-attack record");
}

void RunSubmit(const CommandArguments& args) {
    uint32_t level = 0;
    if (!CommandCount(args.value[0], kMaxDemoLevel, &level)) {
        console.Printf("Board: \"%s\" is not a level number", args.value[0]);
        return;
    }
    SubmitRecord(level);
}

void UsageTop() {
    console.Print("BOARD_TOP <level>");
}

void RunTop(const CommandArguments& args) {
    uint32_t level = 0;
    if (!CommandCount(args.value[0], kMaxDemoLevel, &level)) {
        console.Printf("Board: \"%s\" is not a level number", args.value[0]);
        return;
    }
    FetchBoardTop(level);
}

void UsageRace() {
    console.Print("BOARD_RACE <rank in the last BOARD_TOP list>");
}

void RunRace(const CommandArguments& args) {
    uint32_t rank = 0;
    if (!CommandCount(args.value[0], kBoardTopCount, &rank)) {
        console.Printf("Board: \"%s\" is not a rank of 1 to %d", args.value[0], kBoardTopCount);
        return;
    }
    // Ranks are typed from 1 but the entry is passed counted from 0: rank 1 gives 0, rank
    // kBoardTopCount gives kBoardTopCount - 1.
    RaceBoardEntry(rank - 1);
}

// BOARD_SUBMIT, BOARD_TOP and BOARD_RACE are actions with no value to save, hence nullptr in the
// archive column.
constexpr CommandRow kRows[] = {
    {"BOARD_ADDRESS", {" "}, RunAddress, UsageAddress, ArchiveAddress, 0},
    {"BOARD_PLAYER", {" "}, RunPlayer, UsagePlayer, ArchivePlayer, 0},
    {"BOARD_SUBMIT", {" "}, RunSubmit, UsageSubmit, nullptr, 0},
    {"BOARD_TOP", {" "}, RunTop, UsageTop, nullptr, 0},
    {"BOARD_RACE", {" "}, RunRace, UsageRace, nullptr, 0},
};

}  // namespace

const CommandTable onlineCommands = TableOf(kRows);
