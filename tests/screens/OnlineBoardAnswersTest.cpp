// SPDX-License-Identifier: GPL-3.0-or-later
// The game's reading of a board's answers, against a fake board of the test's own on a loopback
// port: a top list read, and answers that are not what a board says (not JSON, the wrong
// types, an error with its reason, a level the board does not know) each ending in a defined
// state with its text; a submission followed from "queued" to the verdict, a refusal's reason
// shown, a failed submission named; and in a real window, level 1's proof keys played as the
// player's to a new record, S at the finish sending it and the verdict coming back. Every wait
// polls PumpOnlineBoard as the game's tick does.
#include "screens/ScreenFixture.h"

#include "base/Console.h"
#include "game/Demo.h"
#include "game/TimeAttack.h"
#include "resources/PackageSystem.h"
#include "platform/Input.h"
#include "screens/GameScreens.h"
#include "screens/LiveGame.h"
#include "screens/Menus.h"
#include "screens/OnlineBoard.h"
#include "screens/TimeAttackPlay.h"
#include "tests/game/GameFixture.h"

#include <unistd.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace {

struct FakeBoard {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    int topStatus = 200;
    std::string topBody;
    int postStatus = 202;
    std::string postBody = R"({"id": 5, "state": "queued"})";
    std::string postedPlayer;
    std::string postedBody;
    std::atomic<int> polls{0};
    std::atomic<int> posts{0};
    int queuedPolls = 2;         // "queued" this many times, then the verdict
    std::string verdict;

    FakeBoard() {
        server.Get(R"(/levels/([0-9a-f]{16})/top)", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            res.status = topStatus;
            res.set_content(topBody, "application/json");
        });
        server.Post("/runs", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            ++posts;
            postedPlayer = req.get_param_value("player");
            postedBody = req.body;
            res.status = postStatus;
            res.set_content(postBody, "application/json");
        });
        server.Get(R"(/runs/5)", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            const int n = ++polls;
            res.set_content(n <= queuedPolls ? R"({"id": 5, "state": "queued"})" : verdict, "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 500 && !server.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~FakeBoard() {
        server.stop();
        thread.join();
    }
};

class OnlineBoardAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        std::snprintf(previousFolder, sizeof previousFolder, "%s", packageSystem.folder);
        std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "data");
        ASSERT_GT(board.port, 0);
        std::string why;
        ASSERT_TRUE(SetBoardAddress("http://127.0.0.1:" + std::to_string(board.port), &why)) << why;
        ASSERT_TRUE(SetBoardPlayer("ann", &why)) << why;
    }
    void TearDown() override {
        ResetOnlineBoard();
        onlineBoard.address.clear();
        onlineBoard.player.clear();
        timeAttack = TimeAttack{};
        std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "%s", previousFolder);
    }

    // Pumps as the game's ticks do (a tick every 20 ms) until done; false after 20 seconds.
    template <typename F>
    bool PumpUntil(F done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            PumpOnlineBoard();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }

    FakeBoard board;
    char previousFolder[sizeof packageSystem.folder] = {};
};

TEST_F(OnlineBoardAnswers, TopListsAndAnswersThatAreNotABoards) {
    ASSERT_EQ(BoardLevelHash(1).size(), 16u);
    const struct {
        const char* what;
        int status;
        const char* body;
        uint8_t state;
        size_t runs;
        const char* text;  // part of topText
    } cases[] = {
        {"two runs", 200,
         R"({"level": "x", "runs": [{"rank": 1, "id": 9, "player": "ann", "ticks": 1071, "time": "0:21.42"},
                                    {"rank": 2, "id": 4, "player": "bob", "ticks": 1200, "time": "0:24.00"}]})",
         TOP_READY, 2, ""},
        {"no runs yet", 200, R"({"runs": []})", TOP_READY, 0, "no runs on the board yet"},
        {"not JSON", 200, "<html>hello</html>", TOP_FAILED, 0, "not a list of runs"},
        {"a run with a name that is a number", 200, R"({"runs": [{"id": 9, "player": 7, "ticks": 1}]})", TOP_FAILED, 0,
         "not one the game can read"},
        {"a negative time", 200, R"({"runs": [{"id": 9, "player": "x", "ticks": -5}]})", TOP_FAILED, 0,
         "not one the game can read"},
        {"an error with its reason", 503, R"({"error": "the board's database is not answering"})", TOP_FAILED, 0,
         "the board's database is not answering"},
        {"an error with no reason", 500, "", TOP_FAILED, 0, "it answered 500"},
        {"a level the board does not know", 404, R"({"error": "no such level"})", TOP_READY, 0,
         "the board does not know this level"},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard<std::mutex> lock(board.mutex);
            board.topStatus = c.status;
            board.topBody = c.body;
        }
        ASSERT_TRUE(FetchBoardTop(1)) << c.what;
        EXPECT_EQ(onlineBoard.topState, TOP_FETCHING) << c.what;
        ASSERT_TRUE(PumpUntil([] { return onlineBoard.topState != TOP_FETCHING; })) << c.what;
        EXPECT_EQ(onlineBoard.topState, c.state) << c.what;
        EXPECT_EQ(onlineBoard.top.size(), c.runs) << c.what;
        EXPECT_NE(onlineBoard.topText.find(c.text), std::string::npos) << c.what << ": " << onlineBoard.topText;
    }
    // The first case again: what the list holds.
    {
        std::lock_guard<std::mutex> lock(board.mutex);
        board.topStatus = 200;
        board.topBody = cases[0].body;
    }
    ASSERT_TRUE(FetchBoardTop(1));
    ASSERT_TRUE(PumpUntil([] { return onlineBoard.topState != TOP_FETCHING; }));
    ASSERT_EQ(onlineBoard.top.size(), 2u);
    EXPECT_EQ(onlineBoard.top[1].rank, 2);
    EXPECT_EQ(onlineBoard.top[1].id, 4u);
    EXPECT_EQ(onlineBoard.top[1].player, "bob");
    EXPECT_EQ(onlineBoard.top[1].time, "0:24.00");
    EXPECT_FALSE(FetchBoardTop(999));  // no such level: nothing asked

    // Another address while an answer is on its way: the old board's answer is dropped.
    ASSERT_TRUE(FetchBoardTop(1));
    std::string why;
    ASSERT_TRUE(SetBoardAddress("http://127.0.0.1:9", &why)) << why;
    EXPECT_EQ(onlineBoard.topState, TOP_NONE);
    for (int i = 0; i < 25; ++i) {
        PumpOnlineBoard();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(onlineBoard.topState, TOP_NONE);
    EXPECT_TRUE(onlineBoard.top.empty());
    // A refused address leaves the one set.
    EXPECT_FALSE(SetBoardAddress("ftp://127.0.0.1:9", &why));
    EXPECT_EQ(onlineBoard.address, "http://127.0.0.1:9");
}

TEST_F(OnlineBoardAnswers, ASubmissionIsFollowedToItsVerdict) {
    timeAttack.level = 1;
    timeAttack.record.present = 1;
    timeAttack.record.demo.level = 1;
    timeAttack.record.demo.end = 1;
    timeAttack.record.demo.AppendTick(DemoInput{});
    const std::string sent = FormatDemo(timeAttack.record.demo);

    board.verdict = R"({"id": 5, "state": "refused", "reason": "the demo does not complete the level"})";
    ASSERT_TRUE(SubmitRecord(1));
    EXPECT_EQ(onlineBoard.submitState, SUBMIT_SENDING);
    EXPECT_FALSE(SubmitRecord(1));  // one at a time
    ASSERT_TRUE(PumpUntil([] { return onlineBoard.submitState > SUBMIT_QUEUED; }));
    EXPECT_EQ(onlineBoard.submitState, SUBMIT_REFUSED);
    EXPECT_EQ(onlineBoard.submitText, "Board: refused: the demo does not complete the level");
    EXPECT_EQ(board.polls.load(), 3);  // asked until the verdict, then no more
    EXPECT_EQ(board.postedPlayer, "ann");
    EXPECT_EQ(board.postedBody, sent);

    board.polls = 0;
    board.verdict = R"({"id": 5, "state": "verified", "ticks": 1071, "time": "0:21.42"})";
    ASSERT_TRUE(SubmitRecord(1));
    ASSERT_TRUE(PumpUntil([] { return onlineBoard.submitState > SUBMIT_QUEUED; }));
    EXPECT_EQ(onlineBoard.submitState, SUBMIT_VERIFIED);
    EXPECT_EQ(onlineBoard.submitText, "Board: verified 0:21.42");

    // A board that turns the run away, or says nothing a game can read.
    const struct {
        int status;
        const char* body;
        const char* text;
    } failures[] = {
        {429, R"({"error": "too many runs submitted from this address; try again later"})",
         "Board: not sent: too many runs submitted from this address; try again later"},
        {202, R"({"state": "queued"})", "Board: not sent: the board's answer has no run number"},
        {200, "ok", "Board: not sent: it answered 200"},
    };
    for (const auto& f : failures) {
        {
            std::lock_guard<std::mutex> lock(board.mutex);
            board.postStatus = f.status;
            board.postBody = f.body;
        }
        ASSERT_TRUE(SubmitRecord(1)) << f.body;
        ASSERT_TRUE(PumpUntil([] { return onlineBoard.submitState > SUBMIT_QUEUED; })) << f.body;
        EXPECT_EQ(onlineBoard.submitState, SUBMIT_FAILED) << f.body;
        EXPECT_EQ(onlineBoard.submitText, f.text);
    }
    EXPECT_FALSE(SubmitRecord(2));  // no record of level 2 anywhere

    // The board turned off while a verdict is awaited: nothing more is asked of it.
    {
        std::lock_guard<std::mutex> lock(board.mutex);
        board.postStatus = 202;
        board.postBody = R"({"id": 5, "state": "queued"})";
        board.queuedPolls = 1000;
    }
    ASSERT_TRUE(SubmitRecord(1));
    ASSERT_TRUE(PumpUntil([] { return onlineBoard.submitState == SUBMIT_QUEUED; }));
    std::string why;
    ASSERT_TRUE(SetBoardAddress("", &why));
    EXPECT_EQ(onlineBoard.submitState, SUBMIT_NONE);
    const int polls = board.polls.load();
    for (int i = 0; i < 60; ++i) {
        PumpOnlineBoard();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LE(board.polls.load(), polls + 1);  // at most the one already on its way
    EXPECT_EQ(std::string(console.log[0]).find("no board address"), std::string::npos);  // no line every half second
}

// The keys of a demo's tick held on the keyboard (and the stick), as the player would.
void HoldKeys(const DemoInput& d) {
    const struct {
        int key;
        uint8_t bit;
    } keys[] = {{0x26, DEMO_KEY_UP},   {0x28, DEMO_KEY_DOWN}, {0x25, DEMO_KEY_LEFT},
                {0x27, DEMO_KEY_RIGHT}, {0x20, DEMO_KEY_JUMP}, {0x50, DEMO_KEY_PAUSE}};
    for (const auto& k : keys) {
        inputState.keys[k.key] = (d.keys & k.bit) != 0 ? 1 : 0;
        inputState.pressed[k.key] = 0;
    }
    inputState.stickRead = d.hasStick;
    inputState.stickX = d.hasStick != 0 ? d.stickX : 32767;
    inputState.stickY = d.hasStick != 0 ? d.stickY : 32767;
}

class SubmitAtTheFinish : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        gamefixture::ResetLiveGame();
        controlSettings.style = CONTROL_CLASSIC;  // the proof's keys held as live arrows
        LoadLiveGameAssets();
        folder = std::filesystem::current_path() / ("online_submit_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        timeAttack = TimeAttack{};
        timeAttack.quiet = 1;
        timeAttack.recordsFolder = folder.string() + "/";
        std::string why;
        ASSERT_TRUE(SetBoardAddress("http://127.0.0.1:" + std::to_string(board.port), &why)) << why;
        board.queuedPolls = 1;
        board.verdict = R"({"id": 5, "state": "verified", "ticks": 1071, "time": "0:21.42"})";
    }
    void TearDown() override {
        ResetOnlineBoard();
        onlineBoard.address.clear();
        StopTimeAttack(timeAttack, liveGame, false);
        timeAttack = TimeAttack{};
        HoldKeys(DemoInput{});
        gamefixture::ResetLiveGame();
        controlSettings = ControlSettings();
        std::filesystem::remove_all(folder);
        ScreenFixture::TearDown();
    }

    FakeBoard board;
    std::filesystem::path folder;
};

TEST_F(SubmitAtTheFinish, SPressedAfterANewRecordSendsItAndTheVerdictShows) {
    Demo proof;
    DemoError error;
    ASSERT_TRUE(LoadDemo((std::string(HALVEK_SOURCE_DIR) + "/content/levels/01.hdm").c_str(), &proof, &error, 0));
    ASSERT_TRUE(StartTimeAttack(1));
    // S while racing is the player's own key, not a submission.
    inputState.keys[timeAttackKeys.submit] = 1;
    TickGameScreen();
    inputState.keys[timeAttackKeys.submit] = 0;
    EXPECT_EQ(onlineBoard.submitState, SUBMIT_NONE);
    RetryLiveTimeAttack();
    for (uint32_t t = 1; t <= proof.end && timeAttack.phase == ATTACK_RACING; ++t) {
        HoldKeys(proof.InputAt(t));
        TickGameScreen();
    }
    ASSERT_EQ(timeAttack.phase, ATTACK_FINISHED);
    ASSERT_EQ(timeAttack.newRecord, 1);
    HoldKeys(DemoInput{});
    inputState.keys[timeAttackKeys.submit] = 1;
    TickGameScreen();
    EXPECT_EQ(inputState.keys[timeAttackKeys.submit], 0);  // taken
    EXPECT_EQ(onlineBoard.submitState, SUBMIT_SENDING);
    for (int i = 0; i < 1000 && onlineBoard.submitState <= SUBMIT_QUEUED; ++i) {
        TickGameScreen();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(onlineBoard.submitState, SUBMIT_VERIFIED) << onlineBoard.submitText;
    EXPECT_EQ(onlineBoard.submitText, "Board: verified 0:21.42");
    // What was sent is the record, as it starts: from the level's seed.
    Demo sent;
    {
        std::lock_guard<std::mutex> lock(board.mutex);
        ASSERT_TRUE(ParseDemo(board.postedBody.data(), board.postedBody.size(), &sent, &error)) << error.message;
        EXPECT_EQ(board.postedBody, FormatDemo(timeAttack.record.demo));
    }
    char why[320] = "";
    EXPECT_TRUE(StartsAsTimeAttack(sent, why, sizeof why)) << why;
    EXPECT_EQ(sent.expect, DEMO_EXPECT_COMPLETED);
    // Sent once: S again does nothing.
    inputState.keys[timeAttackKeys.submit] = 1;
    TickGameScreen();
    inputState.keys[timeAttackKeys.submit] = 0;
    EXPECT_EQ(board.posts.load(), 1);
    // The finish with the verdict's line under it: white letters on a dark band.
    const auto draw = [] {
        glViewport(0, 0, 800, 600);
        ClearToBlack();
        RenderGameScreen();
        glFinish();
        // Under the result's box: over the run's menu (Retry, Back) the box sits high.
        const int top = menus.page == MENU_RUN_OVER ? 154 : 440;
        return BrightPixels(150, top, 650, top + 20, 600);
    };
    const std::string verdict = onlineBoard.submitText;
    onlineBoard.submitText.clear();
    const int without = draw();
    onlineBoard.submitText = verdict;
    const int with = draw();
    EXPECT_GT(with, without + 20) << "the verdict's line under the finish";
    // A retry's finish is another run: the verdict of the one before is not shown under it.
    RetryLiveTimeAttack();
    for (uint32_t t = 1; t <= proof.end && timeAttack.phase == ATTACK_RACING; ++t) {
        HoldKeys(proof.InputAt(t));
        TickGameScreen();
    }
    ASSERT_EQ(timeAttack.phase, ATTACK_FINISHED);
    EXPECT_LT(draw(), with - 20);
}

}  // namespace
