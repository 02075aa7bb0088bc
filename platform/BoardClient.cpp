// SPDX-License-Identifier: GPL-3.0-or-later
// The board client's worker: one request at a time through cpp-httplib, bounded in time and in
// the size of its answer.
#include "platform/BoardClient.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>

namespace {

// Checks by plain ranges rather than the C library's character tests, so the locale has no say and
// a byte outside ASCII is refused.
bool HostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool Ipv6Character(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

}  // namespace

// Splits the text into host and port and writes *out only after every check has passed, so a
// refused address leaves the caller's old one as it was. On success *why is left untouched.
bool ParseBoardAddress(const std::string& text, BoardAddress* out, std::string* why) {
    const std::string scheme = "http://";
    if (text.size() > kBoardAddressBytes) {
        *why = "the address is longer than " + std::to_string(kBoardAddressBytes) + " characters";
        return false;
    }
    if (text.compare(0, scheme.size(), scheme) != 0) {
        *why = "the address must begin with http://";
        return false;
    }
    const std::string rest = text.substr(scheme.size());
    std::string host;
    std::string port;
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        // A close below 2 means empty brackets, and a colon must follow the bracket directly. For
        // "[::1]:8080" close is 4, so the host is the three characters "::1" and the port starts
        // at index 6.
        if (close == std::string::npos || close < 2 || close + 1 >= rest.size() || rest[close + 1] != ':') {
            *why = "an IPv6 address is written [address]:port";
            return false;
        }
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
        for (char c : host) {
            if (!Ipv6Character(c)) {
                *why = "the IPv6 address has a character it cannot have";
                return false;
            }
        }
    } else {
        // The first colon ends the host. A second one, or a path, lands in the port text and is
        // refused there as something other than a digit.
        const size_t colon = rest.find(':');
        if (colon == std::string::npos) {
            *why = "the address needs a port: http://host:port";
            return false;
        }
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (host.empty() || host.front() == '-' || host.front() == '.') {
            *why = "the address has no host name";
            return false;
        }
        for (char c : host) {
            if (!HostCharacter(c)) {
                *why = "a host name has only letters, digits, '-' and '.'";
                return false;
            }
        }
    }
    // Five digits at most keep the sum below at 99999 or less, so it cannot overflow an int before
    // the range check.
    if (port.empty() || port.size() > 5) {
        *why = "the port is a number of 1 to 65535 with nothing after it";
        return false;
    }
    int value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') {
            *why = "the port is a number of 1 to 65535 with nothing after it";
            return false;
        }
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) {
        *why = "the port is a number of 1 to 65535 with nothing after it";
        return false;
    }
    out->host = host;
    out->port = value;
    return true;
}

// Takes each byte as unsigned, so one above 127 gives two hex digits instead of a sign-extended
// number. A space becomes "%20", and the UTF-8 bytes C3 A9 become "%C3%A9".
std::string EscapeQueryValue(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// A std::thread destroyed while still joinable ends the program, so the worker is joined first.
BoardClient::~BoardClient() {
    Stop();
}

bool BoardClient::Send(BoardRequest request) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only waiting requests count against the limit; the one under way has already left the queue.
    if (waiting_.size() >= kBoardQueueLimit) {
        return false;
    }
    // No thread is joinable before the first request or after Stop. Both stop flags are cleared
    // before the new worker starts, or it would leave at once or give up its first request. It
    // needs mutex_, held here, so it finds the request already queued.
    if (!worker_.joinable()) {
        stopping_ = false;
        abort_.store(false);
        worker_ = std::thread([this] { Work(); });
    }
    waiting_.push_back(std::move(request));
    wake_.notify_one();
    return true;
}

bool BoardClient::Receive(BoardReply* reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (replies_.empty()) {
        return false;
    }
    *reply = std::move(replies_.front());
    replies_.pop_front();
    return true;
}

size_t BoardClient::Pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replies made but not yet received are not counted.
    return waiting_.size() + underWay_;
}

void BoardClient::Stop() {
    {
        // The lock ends before the join, because the worker needs mutex_ to finish its request and
        // leave; joining with it held would deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        abort_.store(true);
        waiting_.clear();
        if (active_ != nullptr) {
            active_->stop();  // shuts its socket: a read or connect under way ends at once
        }
        wake_.notify_all();
    }
    if (worker_.joinable()) {
        worker_.join();
    }
    // With the worker gone nothing can add a reply, so none from before the stop reaches a later
    // Receive. abort_ stays set until Send starts a new worker.
    std::lock_guard<std::mutex> lock(mutex_);
    replies_.clear();
    stopping_ = false;
}

// Runs on the worker without mutex_ held, taking it only to publish and withdraw active_. A
// failure comes back as status 0 with a reason in error.
BoardReply BoardClient::Make(const BoardRequest& request) {
    const std::atomic<bool>& stopping = abort_;
    BoardReply reply;
    reply.tag = request.tag;
    httplib::Client client(request.address.host, request.address.port);
    {
        // The stop check and the setting of active_ share one lock, so Stop either is seen here or
        // finds the client to shut.
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) {
            reply.error = "stopped";
            return reply;
        }
        active_ = &client;
    }
    client.set_connection_timeout(kBoardConnectSeconds, 0);
    client.set_read_timeout(request.readSeconds, 0);
    client.set_write_timeout(request.readSeconds, 0);
    client.set_keep_alive(false);
    client.set_follow_location(false);
    // Counted from before the connection, so connecting uses up part of it. The callbacks below
    // compare the clock with it as the answer comes in; a silent server is left to the read
    // timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(request.deadlineSeconds);
    bool tooLong = false;
    bool late = false;
    httplib::Request req;
    req.method = request.method == BOARD_POST ? "POST" : "GET";
    req.path = request.path;
    if (request.method == BOARD_POST) {
        req.body = request.body;
        req.set_header("Content-Type", "text/plain");
    }
    req.response_handler = [&](const httplib::Response& response) {
        reply.status = response.status;
        return true;
    };
    req.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
        if (stopping.load() || std::chrono::steady_clock::now() > deadline) {
            late = true;
            return false;
        }
        // Checked before appending, so the body never exceeds the limit: with 65536 allowed and
        // 65000 held, a chunk of 536 fits and one of 600 ends the request.
        if (reply.body.size() + length > request.answerLimit) {
            tooLong = true;
            return false;
        }
        reply.body.append(data, length);
        return true;
    };
    // Tests the total the server declares, so a too long answer can be given up before that much
    // has arrived.
    req.progress = [&](uint64_t, uint64_t total) {
        if (total > request.answerLimit) {
            tooLong = true;
            return false;
        }
        if (stopping.load() || std::chrono::steady_clock::now() > deadline) {
            late = true;
            return false;
        }
        return true;
    };
    const httplib::Result result = client.send(req);
    {
        // The client is a local of this function, so the pointer must be cleared before it is
        // destroyed, or Stop could call into a dead object.
        std::lock_guard<std::mutex> lock(mutex_);
        active_ = nullptr;
    }
    // The flags come before the result, since a callback returning false also makes send fail,
    // with a less telling error. The status and part of the body may already be stored, so each
    // failure resets them. An HTTP error such as 404 is still an answer and keeps both.
    if (tooLong) {
        reply.status = 0;
        reply.body.clear();
        reply.error = "its answer is longer than " + std::to_string(request.answerLimit) + " bytes";
    } else if (late) {
        reply.status = 0;
        reply.body.clear();
        reply.error = "it did not answer within " + std::to_string(request.deadlineSeconds) + " seconds";
    } else if (!result) {
        reply.status = 0;
        reply.body.clear();
        switch (result.error()) {
        case httplib::Error::Connection:
            reply.error = "cannot connect to it";
            break;
        case httplib::Error::Read:
            reply.error = "it did not answer in time";
            break;
        default:
            reply.error = httplib::to_string(result.error());
            break;
        }
    }
    return reply;
}

void BoardClient::Work() {
    for (;;) {
        BoardRequest request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_) {
                return;
            }
            request = std::move(waiting_.front());
            waiting_.pop_front();
            ++underWay_;
        }
        // Made without the lock, so Send, Receive and Pending do not wait for the network.
        BoardReply reply = Make(request);
        // The count falls and the reply is queued under one lock, so the main thread cannot see
        // the request gone from Pending before its reply is ready.
        std::lock_guard<std::mutex> lock(mutex_);
        --underWay_;
        if (stopping_) {
            return;
        }
        replies_.push_back(std::move(reply));
    }
}
