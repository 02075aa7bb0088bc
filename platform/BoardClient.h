// SPDX-License-Identifier: GPL-3.0-or-later
// The game's HTTP client for a leaderboard server (halvek2-board): requests are queued by the
// main thread and made by one worker thread of the client's own, so a board that is down or
// slow never holds a frame. Every request has a connection timeout, a read timeout, an overall
// deadline and a limit on the size of its answer; the answer (or why there is none) comes back
// through Receive, polled once per tick.
//
// Board addresses are "http://host:port" only: a host name or an IPv4 address (an IPv6 one in
// brackets), a port of 1 to 65535, nothing after it. Anything else is refused with the reason.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Client;
}

constexpr size_t kBoardAddressBytes = 200;         // the longest address taken
constexpr int kBoardConnectSeconds = 2;
constexpr int kBoardReadSeconds = 5;
constexpr int kBoardDeadlineSeconds = 10;          // a whole request, at most
constexpr size_t kBoardQueueLimit = 8;             // requests waiting, at most

struct BoardAddress {
    std::string host;
    int port = 0;
};

// Reads "http://host:port"; false with the reason in *why.
bool ParseBoardAddress(const std::string& text, BoardAddress* out, std::string* why);

enum BoardMethod : uint8_t { BOARD_GET = 0, BOARD_POST = 1 };

struct BoardRequest {
    uint32_t tag = 0;            // the caller's, given back with the reply
    uint8_t method = BOARD_GET;
    BoardAddress address;
    std::string path;            // "/runs?player=...", already escaped
    std::string body;            // a POST's, sent as text/plain
    size_t answerLimit = 65536;  // a longer answer is dropped with a reason
    int readSeconds = kBoardReadSeconds;
    int deadlineSeconds = kBoardDeadlineSeconds;
};

struct BoardReply {
    uint32_t tag = 0;
    int status = 0;              // the HTTP status; 0 when there is no answer
    std::string body;
    std::string error;           // why there is no answer ("cannot connect", "answer too long")
};

class BoardClient {
public:
    BoardClient() = default;
    BoardClient(const BoardClient&) = delete;
    BoardClient& operator=(const BoardClient&) = delete;
    ~BoardClient();

    // Queues a request (the worker starts on the first); false when the queue is full.
    bool Send(BoardRequest request);
    // The next reply made, without waiting; false when none is ready.
    bool Receive(BoardReply* reply);
    // Requests waiting or under way.
    size_t Pending();
    // Drops what waits, cuts the request under way off (its connection shut) and joins the
    // worker; Send starts it again.
    void Stop();

private:
    void Work();
    BoardReply Make(const BoardRequest& request);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<BoardRequest> waiting_;
    std::deque<BoardReply> replies_;
    size_t underWay_ = 0;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};  // the request under way gives up (Stop)
    httplib::Client* active_ = nullptr;  // the request under way's connection (under mutex_)
    std::thread worker_;
};

// "%XX" for every byte of text outside A-Z a-z 0-9 - . _ ~ (a query parameter's value).
std::string EscapeQueryValue(const std::string& text);
