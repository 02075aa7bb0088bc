// SPDX-License-Identifier: GPL-3.0-or-later
// The game's side of a leaderboard server: the board's address and the player's name (empty
// address: nothing is ever sent), a time-attack record submitted and its verdict followed, a
// level's top ten read, and a run of it fetched and raced as the ghost. The requests go
// through one BoardClient (platform/BoardClient.h) off the main thread; PumpOnlineBoard, once
// per live tick, takes what came back. Every outcome the player should know of is one console
// line and the text the pages and the HUD show.
#pragma once

#include "platform/BoardClient.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kBoardPlayerBytes = 32;          // a player name's longest, in bytes
constexpr uint32_t kVerdictPollTicks = 25;        // the verdict asked for every half second
constexpr uint32_t kVerdictPollLimit = 240;       // for two minutes at most
constexpr size_t kBoardDemoAnswerLimit = 4u << 20;  // a fetched demo, at most
constexpr int kBoardTopCount = 10;

enum BoardSubmitState : uint8_t {
    SUBMIT_NONE = 0,
    SUBMIT_SENDING,   // the record is on its way
    SUBMIT_QUEUED,    // the board has it; its verdict is asked for
    SUBMIT_VERIFIED,
    SUBMIT_REFUSED,
    SUBMIT_FAILED,    // no answer, or one the game cannot read
};

enum BoardTopState : uint8_t {
    TOP_NONE = 0,
    TOP_FETCHING,
    TOP_READY,
    TOP_FAILED,
};

struct BoardTopEntry {
    int rank = 0;
    uint64_t id = 0;
    std::string player;
    uint32_t ticks = 0;
    std::string time;
};

struct OnlineBoard {
    std::string address;          // "" or "http://host:port", checked
    std::string player;           // checked; "" sends "player"
    BoardClient client;

    uint8_t submitState = SUBMIT_NONE;
    uint32_t submitLevel = 0;
    uint32_t submitRun = 0;       // the live game's level starts when it was sent: the run it is of
    uint64_t runId = 0;
    uint32_t pollsLeft = 0;
    uint32_t nextPoll = 0;        // tick count
    std::string submitText;       // what the HUD shows of the submission

    uint8_t topState = TOP_NONE;
    uint32_t topLevel = 0;
    std::vector<BoardTopEntry> top;
    std::string topText;          // why there is no list, or "" once it is ready

    uint8_t racing = 0;           // a run is being fetched to race
    std::string raceText;

    uint32_t ticks = 0;           // PumpOnlineBoard calls
};

extern OnlineBoard onlineBoard;

// The settings, checked: false with the reason in *why (the setting unchanged). An empty
// address turns the board off; another address drops what the last board was asked.
bool SetBoardAddress(const std::string& text, std::string* why);
bool SetBoardPlayer(const std::string& name, std::string* why);
bool ValidBoardPlayer(const std::string& name, std::string* why);

// The level's file hash as the board names levels (16 lower-case hex digits); "" when the
// level has no file.
std::string BoardLevelHash(uint32_t level);

// Sends the level's time-attack record (the one time attack holds, or the records folder's);
// false with a console line when there is no board, no record or a submission under way.
bool SubmitRecord(uint32_t level);
// Asks the board for the level's top ten.
bool FetchBoardTop(uint32_t level);
// Fetches the run of the top list at index and races it as the ghost when it comes.
bool RaceBoardEntry(size_t index);

// Once per live tick: the replies that came back acted on, the verdict asked for again.
void PumpOnlineBoard();
// Drops everything under way and waits for the client's thread to end (leaving, tests).
void ResetOnlineBoard();
