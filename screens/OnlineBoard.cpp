// SPDX-License-Identifier: GPL-3.0-or-later
// The leaderboard in the game: settings, submitting a record, the top ten and racing a run.
//
// Sections: settings; answers; requests; the pump.
#include "screens/OnlineBoard.h"

#include "base/Console.h"
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/RunTiming.h"
#include "game/TimeAttack.h"
#include "resources/PackageSystem.h"
#include "screens/LiveGame.h"
#include "screens/TimeAttackPlay.h"

#include <nlohmann/json.hpp>

#include <cstdio>

// Turns what the player asks for into requests to the board's server, and the answers into state
// the menu pages and the HUD read. SubmitRecord, FetchBoardTop and RaceBoardEntry queue a request
// through Request and then mark their part of onlineBoard as under way; none of them waits.
// PumpOnlineBoard, run once per live tick, takes the replies, hands them to their handlers by tag,
// and asks again for the verdict of a queued run. Tags also carry a generation, raised by
// ForgetRequests, so answers to what was asked before a reset or a change of address fall away.
OnlineBoard onlineBoard;

namespace {

// The kind travels in the low four bits of a request's tag, so a new one must stay below 16.
enum ReplyKind : uint32_t { REPLY_SUBMIT = 1, REPLY_VERDICT = 2, REPLY_TOP = 3, REPLY_DEMO = 4 };

// Replies of requests made before the last reset carry an older generation and are dropped.
uint32_t generation = 1;

// Packs generation and kind into one number that comes back with the reply: generation 3 and
// REPLY_TOP give 3 * 16 + 3 = 51, which PumpOnlineBoard splits into 51 >> 4 = 3 and 51 & 15 = 3.
uint32_t Tag(ReplyKind kind) {
    return (generation << 4) | kind;
}

}  // namespace

// ---- settings ------------------------------------------------------------------------------

namespace {

// What was asked of the board before: its answers, when they come, are dropped (the request
// under way ends by itself; nothing waits for it).
void ForgetRequests() {
    // Raising the generation is what disowns requests already queued; the lines below only clear
    // what the pages show. The address, the player's name and the tick count stay as they are.
    ++generation;
    onlineBoard.submitState = SUBMIT_NONE;
    onlineBoard.submitText.clear();
    onlineBoard.runId = 0;
    onlineBoard.topState = TOP_NONE;
    onlineBoard.top.clear();
    onlineBoard.topText.clear();
    onlineBoard.racing = 0;
    onlineBoard.raceText.clear();
}

}  // namespace

// An empty text skips the parser and is stored as it is, which turns the board off. The text is
// kept as typed, and Request parses it again for each request. On failure nothing has changed yet,
// so the old board stays in use.
bool SetBoardAddress(const std::string& text, std::string* why) {
    BoardAddress address;
    if (!text.empty() && !ParseBoardAddress(text, &address, why)) {
        return false;
    }
    // Setting the same address again keeps a submission, list or race that is under way.
    if (text != onlineBoard.address) {
        ForgetRequests();  // another board (or none): what the last one was asked is moot
    }
    onlineBoard.address = text;
    return true;
}

// The size is counted in bytes and only ASCII passes, so a name such as "Zoë" is refused for the
// bytes of its last letter. The reason is written straight to *why, which must not be null.
bool ValidBoardPlayer(const std::string& name, std::string* why) {
    if (name.empty() || name.size() > kBoardPlayerBytes) {
        *why = "a player name is 1 to " + std::to_string(kBoardPlayerBytes) + " characters";
        return false;
    }
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain) {
            *why = "a player name has only letters, digits, '-', '_' and '.'";
            return false;
        }
    }
    return true;
}

// An empty name is refused here too, so once a name is set this function can replace it but not
// clear it.
bool SetBoardPlayer(const std::string& name, std::string* why) {
    if (!ValidBoardPlayer(name, why)) {
        return false;
    }
    onlineBoard.player = name;
    return true;
}

std::string BoardLevelHash(uint32_t level) {
    uint64_t hash = 0;
    if (!LevelFileHash(&packageSystem, level, &hash)) {
        return "";
    }
    // Zero-padded to 16 digits, so a hash of 0xabc becomes 0000000000000abc; with the closing null
    // that takes 17 of the 24 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

namespace {

// Queues one request and returns at once; true means only that the client took it, not that the
// board answered. Callers change their own state after a true, so a refused request leaves the
// former state standing. The reasons for a false are printed here and callers need not repeat
// them.
bool Request(uint8_t method, const std::string& path, std::string body, size_t limit, ReplyKind kind) {
    BoardAddress address;
    std::string why;
    if (onlineBoard.address.empty()) {
        console.Print("Board: no board address set (Settings > Online or BOARD_ADDRESS http://host:port)");
        return false;
    }
    if (!ParseBoardAddress(onlineBoard.address, &address, &why)) {
        console.Printf("Board: the address %s cannot be used: %s", onlineBoard.address.c_str(), why.c_str());
        return false;
    }
    BoardRequest request;
    request.tag = Tag(kind);
    request.method = method;
    request.address = address;
    request.path = path;
    request.body = std::move(body);
    request.answerLimit = limit;
    if (!onlineBoard.client.Send(std::move(request))) {
        console.Print("Board: too many requests are waiting; try again in a moment");
        return false;
    }
    return true;
}

// The board's own reason in an error answer, or the status.
std::string ErrorOf(const BoardReply& reply) {
    // Status 0 means no HTTP answer came at all, so the reason is the client's own text rather
    // than the board's.
    if (reply.status == 0) {
        return reply.error;
    }
    // With exceptions turned off, a body that is not JSON gives a discarded value, which fails
    // is_object and falls through to the bare status, as in "it answered 503".
    const nlohmann::json answer = nlohmann::json::parse(reply.body, nullptr, false);
    if (answer.is_object() && answer.contains("error") && answer["error"].is_string()) {
        return answer["error"].get<std::string>();
    }
    return "it answered " + std::to_string(reply.status);
}

// ---- answers -------------------------------------------------------------------------------

void SubmitFailed(const std::string& why) {
    // Leaving SUBMIT_SENDING also lets SubmitRecord accept another try.
    onlineBoard.submitState = SUBMIT_FAILED;
    onlineBoard.submitText = "Board: not sent: " + why;
    console.Printf("Board: the record of level %u was not submitted: %s", onlineBoard.submitLevel, why.c_str());
}

// Only 202 (accepted, not yet judged) with an unsigned run number moves the submission on to
// SUBMIT_QUEUED; anything else ends it as failed. The number is what the verdict is asked by.
void OnSubmitted(const BoardReply& reply) {
    if (reply.status != 202) {
        SubmitFailed(ErrorOf(reply));
        return;
    }
    const nlohmann::json answer = nlohmann::json::parse(reply.body, nullptr, false);
    if (!answer.is_object() || !answer.contains("id") || !answer["id"].is_number_unsigned()) {
        SubmitFailed("the board's answer has no run number");
        return;
    }
    onlineBoard.runId = answer["id"].get<uint64_t>();
    onlineBoard.submitState = SUBMIT_QUEUED;
    // Starts the polling that PumpOnlineBoard carries on: 240 questions, the first one 25 ticks
    // from now.
    onlineBoard.pollsLeft = kVerdictPollLimit;
    onlineBoard.nextPoll = onlineBoard.ticks + kVerdictPollTicks;
    onlineBoard.submitText = "Board: run " + std::to_string(onlineBoard.runId) + " queued";
    console.Printf("Board: the record of level %u is run %llu on the board, waiting for its verdict",
                   onlineBoard.submitLevel, static_cast<unsigned long long>(onlineBoard.runId));
}

// Handles one poll's answer. A verified or refused run ends the submission; a run still queued, an
// unreadable answer or an unknown state leads to the next poll, until none are left.
void OnVerdict(const BoardReply& reply) {
    if (onlineBoard.submitState != SUBMIT_QUEUED) {
        return;
    }
    const nlohmann::json answer = nlohmann::json::parse(reply.body, nullptr, false);
    // Each key is tested with contains before it is read, because operator[] on a const JSON
    // object must not be given a missing key. An unreadable answer leaves state empty, which
    // matches none of the names below.
    const bool readable = reply.status == 200 && answer.is_object() && answer.contains("state") &&
                          answer["state"].is_string();
    const std::string state = readable ? answer["state"].get<std::string>() : "";
    if (state == "verified" && answer.contains("ticks") && answer["ticks"].is_number_unsigned()) {
        const uint32_t ticks = answer["ticks"].get<uint32_t>();
        onlineBoard.submitState = SUBMIT_VERIFIED;
        onlineBoard.submitText = "Board: verified " + FormatRunTime(ticks);
        console.Printf("Board: run %llu verified: %s (%u ticks)", static_cast<unsigned long long>(onlineBoard.runId),
                       FormatRunTime(ticks).c_str(), ticks);
        return;
    }
    if (state == "refused") {
        const std::string reason =
            answer.contains("reason") && answer["reason"].is_string() ? answer["reason"].get<std::string>() : "no reason given";
        onlineBoard.submitState = SUBMIT_REFUSED;
        onlineBoard.submitText = "Board: refused: " + reason;
        console.Printf("Board: run %llu refused: %s", static_cast<unsigned long long>(onlineBoard.runId), reason.c_str());
        return;
    }
    if (state != "queued") {
        // A board that does not answer now may later: asked again until the polls run out.
        if (onlineBoard.pollsLeft == kVerdictPollLimit - 1) {  // the first time only
            console.Printf("Board: run %llu: no verdict: %s", static_cast<unsigned long long>(onlineBoard.runId),
                           ErrorOf(reply).c_str());
        }
    }
    // Tested after the verdicts above, so one that comes with the last poll still counts. The time
    // printed is 240 * 25 / 50 = 120 seconds.
    if (onlineBoard.pollsLeft == 0) {
        onlineBoard.submitState = SUBMIT_FAILED;
        onlineBoard.submitText = "Board: no verdict yet (run " + std::to_string(onlineBoard.runId) + ")";
        console.Printf("Board: run %llu has no verdict after %u seconds; its page will show it",
                       static_cast<unsigned long long>(onlineBoard.runId), kVerdictPollLimit * kVerdictPollTicks / 50);
        return;
    }
    // Counted from this answer rather than from the question, so a slow board is not asked faster
    // than it replies.
    onlineBoard.nextPoll = onlineBoard.ticks + kVerdictPollTicks;
}

void TopFailed(const std::string& why) {
    onlineBoard.topState = TOP_FAILED;
    onlineBoard.topText = why;
    console.Printf("Board: the top of level %u cannot be read: %s", onlineBoard.topLevel, why.c_str());
}

void OnTop(const BoardReply& reply) {
    // A 404 is an answer, not a failure: the list is ready but empty, with the reason in topText.
    // RaceBoardEntry then finds no index it can accept.
    if (reply.status == 404) {
        onlineBoard.topState = TOP_READY;
        onlineBoard.top.clear();
        onlineBoard.topText = "the board does not know this level";
        console.Printf("Board: the board does not know this version of level %u", onlineBoard.topLevel);
        return;
    }
    if (reply.status != 200) {
        TopFailed(ErrorOf(reply));
        return;
    }
    const nlohmann::json answer = nlohmann::json::parse(reply.body, nullptr, false);
    if (!answer.is_object() || !answer.contains("runs") || !answer["runs"].is_array()) {
        TopFailed("the board's answer is not a list of runs");
        return;
    }
    // The list is built aside and moved in only when complete, so one unreadable run fails the
    // answer as a whole and no half-read list is shown.
    std::vector<BoardTopEntry> top;
    for (const nlohmann::json& run : answer["runs"]) {
        if (static_cast<int>(top.size()) >= kBoardTopCount) {
            break;
        }
        if (!run.is_object() || !run.contains("id") || !run["id"].is_number_unsigned() || !run.contains("player") ||
            !run["player"].is_string() || !run.contains("ticks") || !run["ticks"].is_number_unsigned()) {
            TopFailed("a run in the board's answer is not one the game can read");
            return;
        }
        BoardTopEntry entry;
        // The rank is the run's place in the answer; nothing is sorted here. The page uses it as
        // the row's id, and rank - 1 is the index into top.
        entry.rank = static_cast<int>(top.size()) + 1;
        entry.id = run["id"].get<uint64_t>();
        // At most 64 bytes of the name are kept, however long the one in the answer is.
        entry.player = run["player"].get<std::string>().substr(0, 64);
        entry.ticks = run["ticks"].get<uint32_t>();
        entry.time = FormatRunTime(entry.ticks);
        top.push_back(entry);
    }
    onlineBoard.top = std::move(top);
    onlineBoard.topState = TOP_READY;
    onlineBoard.topText = onlineBoard.top.empty() ? "no runs on the board yet" : "";
    console.Printf("Board: level %u, %zu runs on the board's top", onlineBoard.topLevel, onlineBoard.top.size());
}

// Once racing is 0, raceText holds this failure rather than a player's name, and the board page
// shows it as such.
void RaceFailed(const std::string& why) {
    onlineBoard.racing = 0;
    onlineBoard.raceText = "Cannot race: " + why;
    console.Printf("Board: the run cannot be raced: %s", why.c_str());
}

// Takes the fetched run through parsing and the check against the player's own level before any
// race starts; a failure at each stage ends in RaceFailed with its own reason.
void OnDemo(const BoardReply& reply) {
    if (onlineBoard.racing == 0) {
        return;
    }
    if (reply.status != 200) {
        RaceFailed(ErrorOf(reply));
        return;
    }
    Demo demo;
    DemoError error;
    if (!ParseDemo(reply.body.data(), reply.body.size(), &demo, &error)) {
        RaceFailed("its demo: line " + std::to_string(error.line) + ": " + error.message);
        return;
    }
    char why[160];
    if (!CheckDemoLevel(&packageSystem, demo, why, sizeof why)) {
        RaceFailed(why);
        return;
    }
    // The name is taken from raceText before that is cleared. Both fields are reset before the
    // start, so a start that fails can still leave its message through RaceFailed.
    const std::string name = "board " + onlineBoard.raceText;
    onlineBoard.racing = 0;
    onlineBoard.raceText.clear();
    if (!StartGhostRace(demo, name.c_str())) {
        RaceFailed("its level cannot be started");
    }
}

}  // namespace

// ---- requests ------------------------------------------------------------------------------

bool SubmitRecord(uint32_t level) {
    // onlineBoard holds the state of one submission, so a second must wait until the first is
    // verified, refused or failed.
    if (onlineBoard.submitState == SUBMIT_SENDING || onlineBoard.submitState == SUBMIT_QUEUED) {
        console.Print("Board: a record is being submitted already");
        return false;
    }
    Demo record;
    // The record held in memory is preferred when it is of this level; otherwise the file in the
    // records folder is read. An empty folder is tested first, so no path is built from it.
    if (timeAttack.level == level && timeAttack.record.present != 0) {
        record = timeAttack.record.demo;
    } else {
        char path[kDemoPathBytes];
        DemoError error;
        if (timeAttack.recordsFolder.empty() || !RecordPath(timeAttack.recordsFolder.c_str(), level, path, sizeof path) ||
            !LoadDemo(path, &record, &error)) {
            console.Printf("Board: level %u has no time-attack record to submit", level);
            return false;
        }
    }
    // The name is escaped because it goes into the request's query; when none has been set,
    // "player" is sent instead.
    const std::string player = onlineBoard.player.empty() ? "player" : onlineBoard.player;
    if (!Request(BOARD_POST, "/runs?player=" + EscapeQueryValue(player), FormatDemo(record), 4096, REPLY_SUBMIT)) {
        return false;
    }
    // Set only after the request was accepted. The answer cannot get ahead of these lines, since
    // replies are taken only in PumpOnlineBoard.
    onlineBoard.submitState = SUBMIT_SENDING;
    onlineBoard.submitLevel = level;
    onlineBoard.submitRun = liveGame.levelStarts;
    onlineBoard.runId = 0;
    onlineBoard.submitText = "Board: sending...";
    console.Printf("Board: submitting the record of level %u as %s", level, player.c_str());
    return true;
}

// The level is asked for by the hash of its file, not by its number, so a changed level file has a
// list of its own on the board.
bool FetchBoardTop(uint32_t level) {
    const std::string hash = BoardLevelHash(level);
    if (hash.empty()) {
        console.Printf("Board: there is no level %u", level);
        return false;
    }
    if (!Request(BOARD_GET, "/levels/" + hash + "/top?n=" + std::to_string(kBoardTopCount), "", 65536, REPLY_TOP)) {
        return false;
    }
    // The old list is emptied as soon as the question is queued, so runs of another level cannot
    // be picked while the answer is awaited.
    onlineBoard.topLevel = level;
    onlineBoard.topState = TOP_FETCHING;
    onlineBoard.top.clear();
    onlineBoard.topText = "asking the board...";
    return true;
}

// The index counts from 0 and is checked against the list as it stands now. Only the request is
// made here; OnDemo starts the race when the run arrives.
bool RaceBoardEntry(size_t index) {
    if (onlineBoard.topState != TOP_READY || index >= onlineBoard.top.size()) {
        console.Print("Board: there is no such run in the board's top list");
        return false;
    }
    const BoardTopEntry& entry = onlineBoard.top[index];
    if (!Request(BOARD_GET, "/runs/" + std::to_string(entry.id) + "/demo", "", kBoardDemoAnswerLimit, REPLY_DEMO)) {
        return false;
    }
    onlineBoard.racing = 1;
    // A copy of the name is kept because the list it came from may be cleared or replaced before
    // the run arrives.
    onlineBoard.raceText = entry.player;  // the ghost's name once it comes
    console.Printf("Board: fetching %s's run (%s) to race", entry.player.c_str(), entry.time.c_str());
    return true;
}

// ---- the pump ------------------------------------------------------------------------------

void PumpOnlineBoard() {
    // The count goes up before anything else, so times set by the handlers below are measured from
    // this tick.
    ++onlineBoard.ticks;
    BoardReply reply;
    while (onlineBoard.client.Receive(&reply)) {
        // The loop goes on after a stale reply, so it cannot hold back the current ones behind it.
        if ((reply.tag >> 4) != generation) {
            continue;
        }
        switch (reply.tag & 15u) {
        case REPLY_SUBMIT:
            OnSubmitted(reply);
            break;
        case REPLY_VERDICT:
            OnVerdict(reply);
            break;
        case REPLY_TOP:
            OnTop(reply);
            break;
        case REPLY_DEMO:
            OnDemo(reply);
            break;
        default:
            break;
        }
    }
    // Asked after the replies are handled, so a verdict that came this tick stops the polling.
    // Waiting for an empty queue keeps a single verdict question out at a time; a poll that falls
    // due while another request is under way goes out once that is done.
    if (onlineBoard.submitState == SUBMIT_QUEUED && onlineBoard.pollsLeft > 0 &&
        onlineBoard.ticks >= onlineBoard.nextPoll && onlineBoard.client.Pending() == 0) {
        --onlineBoard.pollsLeft;
        // No tick count in practice reaches this value, so the poll is parked until OnVerdict sets
        // a new time.
        onlineBoard.nextPoll = UINT32_MAX;  // set again by the answer
        if (!Request(BOARD_GET, "/runs/" + std::to_string(onlineBoard.runId), "", 65536, REPLY_VERDICT)) {
            // No answer will come to a request that was not queued, so the time is set again here
            // instead of staying parked.
            onlineBoard.nextPoll = onlineBoard.ticks + kVerdictPollTicks;
        }
    }
}

void ResetOnlineBoard() {
    // The client is stopped first; the new generation then covers replies it may still hold. The
    // address and the player's name survive a reset.
    onlineBoard.client.Stop();
    ForgetRequests();
}
