// SPDX-License-Identifier: GPL-3.0-or-later
// The board client: addresses taken and refused with their reason; query values escaped; and
// against a small HTTP server of the test's own on a loopback port, an answer read, an answer
// over its limit dropped, a server that does not answer in time, no server at all, and Stop
// while a request is under way. Receive never waits: each reply is waited for by polling.
#include "platform/BoardClient.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

TEST(BoardAddresses, OnlyHttpHostAndPortAreTaken) {
    const struct {
        const char* text;
        bool taken;
        const char* host;
        int port;
        const char* why;  // part of the reason when refused
    } cases[] = {
        {"http://127.0.0.1:8642", true, "127.0.0.1", 8642, ""},
        {"http://board.example.org:80", true, "board.example.org", 80, ""},
        {"http://[::1]:9000", true, "::1", 9000, ""},
        {"https://board.example.org:443", false, "", 0, "begin with http://"},
        {"http://board.example.org", false, "", 0, "needs a port"},
        {"http://board.example.org:80/runs", false, "", 0, "nothing after it"},
        {"http://board:0", false, "", 0, "1 to 65535"},
        {"http://board:65536", false, "", 0, "1 to 65535"},
        {"http://board:8a", false, "", 0, "1 to 65535"},
        {"http://:8642", false, "", 0, "no host name"},
        {"http://user@board:8642", false, "", 0, "only letters, digits"},
        {"http://bo ard:8642", false, "", 0, "only letters, digits"},
        {"http://[::1:9000", false, "", 0, "[address]:port"},
        {"file:///etc/passwd", false, "", 0, "begin with http://"},
        {"", false, "", 0, "begin with http://"},
    };
    for (const auto& c : cases) {
        BoardAddress address;
        std::string why;
        EXPECT_EQ(ParseBoardAddress(c.text, &address, &why), c.taken) << c.text << ": " << why;
        if (c.taken) {
            EXPECT_EQ(address.host, c.host) << c.text;
            EXPECT_EQ(address.port, c.port) << c.text;
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
        }
    }
    BoardAddress address;
    std::string why;
    EXPECT_FALSE(ParseBoardAddress("http://" + std::string(300, 'a') + ":80", &address, &why));
    EXPECT_NE(why.find("longer than"), std::string::npos) << why;
}

TEST(BoardAddresses, QueryValuesAreEscaped) {
    EXPECT_EQ(EscapeQueryValue("ann_1.x-y~"), "ann_1.x-y~");
    EXPECT_EQ(EscapeQueryValue("a b&c=d"), "a%20b%26c%3Dd");
    EXPECT_EQ(EscapeQueryValue("\xc3\xa9"), "%C3%A9");
}

// A server of the test's own on a free loopback port, stopped when the test ends.
struct TestServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> release{false};  // the slow answer may go
    std::atomic<bool> entered{false};  // a slow request arrived
    std::atomic<bool> answered{false}; // a slow answer went

    TestServer() {
        server.Get("/small", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        server.Get("/large", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(200000, 'x'), "text/plain");
        });
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.status = 202;
            res.set_content(req.get_param_value("player") + ":" + req.body, "text/plain");
        });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            entered.store(true);
            for (int i = 0; i < 1000 && !release.load(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            answered.store(true);
            res.set_content("late", "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 500 && !server.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~TestServer() {
        release.store(true);
        server.stop();
        thread.join();
    }
};

// A loopback port bound and closed again: nothing listens there.
int ClosedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
        port = ntohs(a.sin_port);
    }
    close(s);
    return port;
}

BoardRequest RequestTo(int port, const std::string& path) {
    BoardRequest r;
    r.address.host = "127.0.0.1";
    r.address.port = port;
    r.path = path;
    return r;
}

// Polls for the next reply, as the game's tick does; false after ten seconds.
bool AwaitReply(BoardClient& client, BoardReply* reply) {
    for (int i = 0; i < 1000; ++i) {
        if (client.Receive(reply)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(BoardClientRequests, AnswersLimitsTimeoutsAndNoServer) {
    TestServer server;
    ASSERT_GT(server.port, 0);
    BoardClient client;
    BoardReply reply;

    BoardRequest small = RequestTo(server.port, "/small");
    small.tag = 7;
    ASSERT_TRUE(client.Send(small));
    ASSERT_TRUE(AwaitReply(client, &reply));
    EXPECT_EQ(reply.tag, 7u);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "hello");

    BoardRequest post = RequestTo(server.port, "/echo?player=" + EscapeQueryValue("a b"));
    post.method = BOARD_POST;
    post.body = "HALVEK2 DEMO 1\n";
    ASSERT_TRUE(client.Send(post));
    ASSERT_TRUE(AwaitReply(client, &reply));
    EXPECT_EQ(reply.status, 202);
    EXPECT_EQ(reply.body, "a b:HALVEK2 DEMO 1\n");

    BoardRequest large = RequestTo(server.port, "/large");
    large.answerLimit = 1000;
    ASSERT_TRUE(client.Send(large));
    ASSERT_TRUE(AwaitReply(client, &reply));
    EXPECT_EQ(reply.status, 0);
    EXPECT_TRUE(reply.body.empty());
    EXPECT_NE(reply.error.find("longer than 1000 bytes"), std::string::npos) << reply.error;

    // A board that holds its answer: the read gives up after its timeout, and until then
    // Receive has nothing without waiting.
    BoardRequest slow = RequestTo(server.port, "/slow");
    slow.readSeconds = 1;
    ASSERT_TRUE(client.Send(slow));
    EXPECT_FALSE(client.Receive(&reply));
    EXPECT_EQ(client.Pending(), 1u);
    ASSERT_TRUE(AwaitReply(client, &reply));
    EXPECT_EQ(reply.status, 0);
    EXPECT_FALSE(reply.error.empty());
    EXPECT_EQ(client.Pending(), 0u);
    // The server's side of it let go, so the next slow request is the only one held.
    server.release.store(true);
    for (int i = 0; i < 1000 && !server.answered.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(server.answered.load());
    server.release.store(false);
    server.answered.store(false);

    // Nothing listens on a port just closed.
    BoardRequest none = RequestTo(server.port, "/small");
    none.address.port = ClosedPort();
    ASSERT_TRUE(client.Send(none));
    ASSERT_TRUE(AwaitReply(client, &reply));
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.error, "cannot connect to it");

    // Stop while a slow answer is under way (with time to spare for it): the connection is cut
    // and Stop returns while the server still holds its answer; no reply of it is left.
    BoardRequest held = RequestTo(server.port, "/slow");
    held.readSeconds = 60;
    held.deadlineSeconds = 60;
    server.entered.store(false);
    ASSERT_TRUE(client.Send(held));
    for (int i = 0; i < 1000 && !server.entered.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(server.entered.load());
    client.Stop();
    EXPECT_FALSE(server.answered.load()) << "Stop waited for the answer";
    server.release.store(true);
    EXPECT_FALSE(client.Receive(&reply));
    EXPECT_EQ(client.Pending(), 0u);
    // And the client works again after it.
    ASSERT_TRUE(client.Send(RequestTo(server.port, "/small")));
    ASSERT_TRUE(AwaitReply(client, &reply));
    EXPECT_EQ(reply.body, "hello");
}

TEST(BoardClientRequests, TheQueueIsBounded) {
    BoardClient client;
    BoardRequest r = RequestTo(1, "/small");
    r.address.host = "127.0.0.1";
    size_t taken = 0;
    for (size_t i = 0; i < kBoardQueueLimit + 4; ++i) {
        taken += client.Send(r) ? 1 : 0;
    }
    EXPECT_LE(taken, kBoardQueueLimit + 1);  // the queue, and at most one under way
    EXPECT_GE(taken, kBoardQueueLimit);
    client.Stop();
}

}  // namespace
