// SPDX-License-Identifier: GPL-3.0-or-later
// The board's API through the real program, once on SQLite and once on a real PostgreSQL:
// every shipped proof's keys, played as a time-attack run, verified with the time the replay
// player gives, hostile and broken demos (and a run that starts any other way than time attack
// starts it) refused with their reason, requests outside the limits rejected, each player's best on
// the board, and a new best shown at once despite the page cache.
#include "BoardProcess.h"
#include "TimeAttackRuns.h"

#include "game/Demo.h"

#include <nlohmann/json.hpp>

#include <map>

using namespace board_test;
using nlohmann::json;

namespace {

// The parameter each BoardApiTest runs with: SetUp turns it into either a --data folder or a
// --database URL, and the naming function at the end of the suite turns it into the test's suffix.
enum Backend { SQLITE, POSTGRES };

// The replay player's --time lines: the finish tick and each split's name and tick.
struct ReplayTime {
    // Stays 0 when the output holds no finish line, which the caller checks for before it compares
    // anything.
    uint32_t ticks = 0;
    std::string time;
    std::vector<std::pair<std::string, uint32_t>> splits;
};

// Plays the demo with the replay player and reads its printed lines. Each pattern must match a
// whole line, so other output is passed over. A split's name may hold spaces: the greedy (.+)
// gives back only the last word before the bracket, so "replay: split Gate 2 0:05.10 (255 ticks)"
// yields the name "Gate 2" and the tick 255.
ReplayTime ReplayTimeOf(const std::string& demo, const std::string& log) {
    const Ran ran = RunCommand({kReplayProgram, "--quiet", "--time", "--data", kLevels, demo}, log);
    ReplayTime t;
    const std::regex time(R"(replay: time (\S+) \((\d+) ticks\))");
    const std::regex split(R"(replay: split (.+) \S+ \((\d+) ticks\))");
    std::stringstream lines(ran.output);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, time)) {
            t.time = m[1];
            t.ticks = static_cast<uint32_t>(std::stoul(m[2]));
        } else if (std::regex_match(line, m, split)) {
            t.splits.emplace_back(m[1], static_cast<uint32_t>(std::stoul(m[2])));
        }
    }
    return t;
}

// The demo with `wait` idle ticks before its input and no hash lines, ending where the game
// then leaves the level: a slower run of the same route.
std::string SlowerRun(const std::string& proofPath, uint32_t wait, const Scratch& scratch) {
    const std::string text = ReadText(proofPath);
    Demo demo;
    DemoError error;
    EXPECT_TRUE(ParseDemo(text.data(), text.size(), &demo, &error)) << error.message;
    DemoRun idle;
    idle.ticks = wait;
    // The idle run goes in front of the recorded input, so every key comes `wait` ticks later and
    // the end has to move by the same amount. The hash lines belong to the ticks of the original
    // play, which no longer hold the same state, so they are dropped.
    demo.runs.insert(demo.runs.begin(), idle);
    demo.hashes.clear();
    demo.end += wait;
    const std::string path = scratch / ("slower" + std::to_string(wait) + ".hdm");
    WriteText(path, FormatDemo(demo));
    // The shifted demo is played once to learn at which tick the game leaves the level. If the
    // output names no such tick, the demo is returned with its end simply moved by `wait`.
    const Ran ran = RunCommand({kReplayProgram, "--quiet", "--data", kLevels, path}, path + ".log");
    std::smatch m;
    if (std::regex_search(ran.output, m, std::regex(R"(left the level at tick (\d+))"))) {
        const uint32_t left = static_cast<uint32_t>(std::stoul(m[1]));
        // Takes the surplus ticks off the back, run by run, keeping the end equal to the sum of
        // the cuts made. With the end at 1030, the level left at 1020 and last runs of 20 and 4
        // ticks, the first pass removes the 4 and drops that run (end 1026), and the second takes
        // 6 from the 20 (end 1020).
        while (demo.end > left && !demo.runs.empty()) {
            const uint32_t cut = std::min(demo.end - left, demo.runs.back().ticks);
            demo.runs.back().ticks -= cut;
            demo.end -= cut;
            if (demo.runs.back().ticks == 0) {
                demo.runs.pop_back();
            }
        }
    }
    return FormatDemo(demo);
}

// Percent-encodes every byte but letters and digits, so any name reaches the board as it is.
std::string QueryValue(const std::string& text) {
    std::string out;
    // Room for the percent sign, two hex digits and the closing NUL.
    char hex[4];
    // The byte is read as unsigned: isalnum is undefined for negative values, and a byte such as
    // 0xFF must print as %FF rather than as a sign-extended number.
    for (unsigned char c : text) {
        if (std::isalnum(c) != 0) {
            out += static_cast<char>(c);
        } else {
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Each test gets a fresh board process with a database of its own, so runs submitted by one test
// never show in another. A test usually posts with Submit, waits with Verdict, and then looks at
// what the board serves.
class BoardApiTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // Port 0 lets the system pick a free port, so boards of several tests can run at the same
        // time.
        std::vector<std::string> args = {"--levels", kLevels, "--proofs", kProofs, "--listen", "127.0.0.1:0",
                                         "--rate", "0", "--submit-rate", "0"};
        std::vector<std::string> env;
        if (GetParam() == POSTGRES) {
            // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
            // runs with a null client.
            ASSERT_TRUE(cluster.Start(scratch.path)) << cluster.why;
            args.insert(args.end(), {"--database", cluster.url});
            env = cluster.Env();
        } else {
            // The folder must exist before the board starts: given a missing one, the program
            // stops with "cannot open the database".
            fs::create_directories(scratch / "db");
            args.insert(args.end(), {"--data", scratch / "db"});
        }
        ASSERT_TRUE(board.Start(args, scratch / "board.log", env)) << board.Output();
        client = board.Client();
    }

    // Submits the body as the player: the status and, when accepted, the id.
    std::pair<int, int64_t> Submit(const std::string& player, const std::string& body) {
        const auto res = client->Post(("/runs?player=" + QueryValue(player)).c_str(), body,
                                      "text/plain");
        // With no HTTP answer the status is -1, which matches no expected status, and lastAnswer
        // still holds the answer before.
        if (!res) {
            return {-1, 0};
        }
        // With exceptions turned off, a body that is not JSON becomes a discarded value instead of
        // ending the test with a throw.
        const json answer = json::parse(res->body, nullptr, false);
        lastAnswer = res->body;
        // The id is read only from an accepted answer, since value() throws on JSON that is not an
        // object. In all other cases the id is 0.
        return {res->status, res->status == 202 ? answer.value("id", int64_t{0}) : 0};
    }

    // The run's JSON once its state is no longer queued.
    json Verdict(int64_t id) {
        json run;
        // Polls until the answer is a JSON object whose state is not "queued". A missing answer
        // keeps the wait going, while an object without a state, such as an error, ends it at once
        // and is left for the caller's check of the state to catch.
        const bool done = WaitUntil(
            [&] {
                const auto res = client->Get(("/runs/" + std::to_string(id)).c_str());
                run = res ? json::parse(res->body, nullptr, false) : json();
                return run.is_object() && run.value("state", "") != "queued";
            },
            60000);
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function that
        // returns void. The last answer is returned even after a timeout.
        EXPECT_TRUE(done) << "run " << id << " still queued\n" << board.Output();
        return run;
    }

    // The board's paths and a run's "level" field name a level by its hash, so the tests look it
    // up by number. The result is empty when no level has that number.
    std::string LevelHash(int number) {
        const auto res = client->Get("/levels");
        const json levels = json::parse(res ? res->body : "", nullptr, false);
        for (const json& level : levels["levels"]) {
            if (level["level"] == number) {
                return level["hash"];
            }
        }
        return "";
    }

    // Members are destroyed in reverse order: the client goes first, then the board, then the
    // cluster, and the folder holding the database and the logs last. Keep this order when adding
    // members.
    Scratch scratch;
    PostgresCluster cluster;
    BoardProcess board;
    std::unique_ptr<httplib::Client> client;
    std::string lastAnswer;
};

// All proofs are submitted before the first verdict is awaited, so the board has several runs in
// hand at once. The expected values come from playing the same file locally, not from numbers
// written down here.
TEST_P(BoardApiTest, EveryProofIsVerifiedWithTheTimeTheReplayPlayerGives) {
    const std::vector<std::string> proofs = TimeAttackRunFiles();
    ASSERT_FALSE(proofs.empty());
    std::vector<int64_t> ids;
    for (const std::string& proof : proofs) {
        const auto [status, id] = Submit("prover", ReadText(proof));
        ASSERT_EQ(status, 202) << lastAnswer;
        EXPECT_EQ(json::parse(lastAnswer)["state"], "queued");
        ids.push_back(id);
    }
    for (size_t i = 0; i < proofs.size(); ++i) {
        SCOPED_TRACE(proofs[i]);
        const json run = Verdict(ids[i]);
        const ReplayTime replay = ReplayTimeOf(proofs[i], scratch / "replay.log");
        ASSERT_EQ(run["state"], "verified") << run.dump();
        ASSERT_NE(replay.ticks, 0u);
        EXPECT_EQ(run["ticks"], replay.ticks);
        EXPECT_EQ(run["time"], replay.time);
        // Relies on the files being in level order: index 0 is level 1.
        EXPECT_EQ(run["level"], LevelHash(static_cast<int>(i + 1)));
        ASSERT_EQ(run["splits"].size(), replay.splits.size());
        for (size_t s = 0; s < replay.splits.size(); ++s) {
            EXPECT_EQ(run["splits"][s]["split"], replay.splits[s].first);
            EXPECT_EQ(run["splits"][s]["tick"], replay.splits[s].second);
        }
        // The demo comes back as it was sent, to be raced as a ghost.
        const auto demo = client->Get(("/runs/" + std::to_string(ids[i]) + "/demo").c_str());
        ASSERT_TRUE(demo);
        EXPECT_EQ(demo->body, ReadText(proofs[i]));
        EXPECT_EQ(demo->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    }
}

// Each a demo made from level 1's proof, and the words its refusal must hold.
struct Hostile {
    const char* what;
    std::function<std::string(const std::string&)> edit;
    // Looked for anywhere in the refusal, so a case may give only the beginning, as "malformed:
    // line " does where the line number does not matter.
    const char* reason;
};

// Changes the first occurrence only and returns the text untouched when there is none. An edit
// that misses its target therefore sends the intact proof, and the case fails because that run is
// not refused.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The demo with the keys of its first tick line changed (to Down, or to none when it holds
// Down): the same length, another play.
std::string EditFirstInputLine(std::string text) {
    const size_t input = text.find("\ninput\n");
    if (input == std::string::npos) {
        return text;
    }
    // 7 is the length of "\ninput\n", so this is the start of the first line after it.
    const size_t start = input + 7;
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    const size_t space = line.find(' ');
    // When the keys end the line, the second find gives npos and substr clamps the huge count to
    // the line's end. For "12 R" the space is at 2, the keys are "R", and the line becomes "12 D".
    // Anything after the keys is dropped.
    const std::string keys = line.substr(space + 1, line.find(' ', space + 1) - space - 1);
    return text.replace(start, end - start, line.substr(0, space) + (keys == "D" ? " -" : " D"));
}

// Returns the first line that begins with `start`, with `start` included and the newline left out,
// or an empty string. The search needs a newline in front, so the text's very first line is never
// found.
std::string LineAfter(const std::string& text, const std::string& start) {
    const size_t at = text.find("\n" + start);
    return at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// Every case is accepted with 202 and refused only in its verdict, since the faults are found when
// the board checks the demo. The whole "end" and "file" lines are taken from the proof first, so
// that the edits can replace them exactly.
TEST_P(BoardApiTest, HostileAndBrokenDemosAreRefusedWithTheirReason) {
    const std::string proof = ReadText(TimeAttackRunFiles().at(0));
    const std::string end = LineAfter(proof, "end ");
    const std::string file = LineAfter(proof, "file ");
    const std::vector<Hostile> cases = {
        {"an unknown level", [&](const std::string& t) {
             // Both the level line and the file line change, so the demo speaks of level 42
             // throughout.
             return Replace(Replace(t, "level 1\n", "level 42\n"), file, "file levels\\42.hlc 0123456789abcdef");
         }, "unknown level: the board has no level 42"},
        {"a level file the board does not know", [&](const std::string& t) {
             return Replace(t, file, "file levels\\01.hlc 0123456789abcdef");
         }, "level hash not one the board knows"},
        {"a forged end", [&](const std::string& t) { return Replace(t, end, "end 300"); }, "malformed: line "},
        {"an edited input line", [&](const std::string& t) { return EditFirstInputLine(t); },
         "the demo does not complete"},
        {"an edited hash line", [&](const std::string& t) {
             // The last character becomes 0, or 1 if it was 0 already, so the line is sure to
             // differ while keeping its length and form.
             const std::string hash = LineAfter(t, "hash ");
             return Replace(t, hash, hash.substr(0, hash.size() - 1) + (hash.back() == '0' ? "1" : "0"));
         }, "the game differs from the demo at tick 50"},
        {"a truncated file", [&](const std::string& t) { return t.substr(0, t.size() / 2); }, "malformed: line "},
        // The shipped proof itself: a whole game's demo, from the random state the game before
        // it left, which a run may not choose.
        {"a run from a random state of its own", [&](const std::string&) { return ReadText(ProofFiles().at(0)); },
         "the run does not start as time attack starts level 1"},
        {"no demo at all", [&](const std::string&) { return std::string("GET / HTTP/1.0\n"); }, "malformed: line 1"},
        {"a run that stops before the finish", [&](const std::string& t) {
             // The input cut after 200 ticks, the end line saying so.
             Demo demo;
             DemoError error;
             ParseDemo(t.data(), t.size(), &demo, &error);
             // The copy keeps the demo's header, and only the input is rebuilt, tick by tick from
             // 1, so the cut need not fall on the edge of a run. The hash lines go too, which
             // leaves the unfinished level as the reason for the refusal.
             Demo cut = demo;
             cut.runs.clear();
             cut.hashes.clear();
             cut.end = 0;
             for (uint32_t tick = 1; tick <= 200; ++tick) {
                 cut.AppendTick(demo.InputAt(tick));
             }
             cut.end = 200;
             return FormatDemo(cut);
         }, "the demo does not complete"},
    };
    std::vector<int64_t> ids;
    for (const Hostile& c : cases) {
        const auto [status, id] = Submit("mallory", c.edit(proof));
        ASSERT_EQ(status, 202) << c.what << ": " << lastAnswer;
        ids.push_back(id);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const json run = Verdict(ids[i]);
        EXPECT_EQ(run["state"], "refused");
        // A missing reason reads as an empty string, in which none of the expected words are
        // found, so it fails here rather than throwing.
        EXPECT_NE(run.value("reason", "").find(cases[i].reason), std::string::npos) << run.dump();
        EXPECT_FALSE(run.contains("ticks"));
    }
    EXPECT_TRUE(board.Running());  // nothing of it brought the board down
}

// A raw request whose head says it brings `length` bytes; only `sent` of them are sent.
std::string RawPost(int port, size_t length, size_t sent) {
    // Written on a bare socket because the request has to announce more bytes than it sends, which
    // an HTTP client library would not do.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{10, 0};
    // A board that kept waiting for the rest of the body would never answer. After 10 seconds recv
    // fails, the loop ends, and the caller sees an empty answer instead of hanging.
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const std::string head = "POST /runs?player=big HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
                                 "Content-Length: " + std::to_string(length) + "\r\n\r\n";
        const std::string body(sent, 'x');
        // The board may close the connection as soon as it has refused the head. Without
        // MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE and end the whole test
        // program.
        send(s, head.data(), head.size(), MSG_NOSIGNAL);
        send(s, body.data(), body.size(), MSG_NOSIGNAL);
        char chunk[4096];
        ssize_t n = 0;
        // Reads until the blank line that closes the answer's head, or until the connection closes
        // or fails; a head may arrive in several pieces.
        while (answer.find("\r\n\r\n") == std::string::npos && (n = recv(s, chunk, sizeof chunk, 0)) > 0) {
            answer.append(chunk, static_cast<size_t>(n));
        }
    }
    close(s);
    return answer;
}

TEST_P(BoardApiTest, RequestsOutsideTheLimitsAreRejectedWithTheirReason) {
    // A 100 MB body is refused on its head alone: the answer comes with none of it sent.
    const std::string answer = RawPost(board.port, 100u * 1024 * 1024, 1024);
    // rfind with position 0 can match only at the start, so this tests for a prefix. Just 1024 of
    // the announced 104857600 bytes were sent, so the answer cannot have waited for the whole
    // body.
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);

    const std::string proof = ReadText(TimeAttackRunFiles().at(0));
    struct Case {
        const char* what;
        std::string player;
        std::string body;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a name of 500 characters", std::string(500, 'n'), proof, "longer than 32 characters"},
        {"no name", "", proof, "a player name is required"},
        {"a control character", "ann\tbob", proof, "control character"},
        {"a name that is not UTF-8", "\xff\xfe", proof, "not UTF-8"},
        {"no demo", "ann", "", "the body must be the demo file"},
        {"a demo that is not text", "ann", "HALVEK2 DEMO 1\nlevel 1\n\x80\x81\n", "malformed: line 3: the demo is not UTF-8"},
        {"a NUL byte", "ann", std::string("HALVEK2 DEMO 1\n\0", 16), "malformed: line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [status, id] = Submit(c.player, c.body);
        EXPECT_EQ(status, 400);
        EXPECT_NE(json::parse(lastAnswer, nullptr, false).value("error", "").find(c.reason), std::string::npos)
            << lastAnswer;
    }
    // A real level's hash, so that the bad values of n below get 400 for n and not 404 for the
    // level.
    const std::string level = LevelHash(1);
    for (const char* path : {"/runs/0", "/runs/999999", "/runs/999999/demo", "/levels/0123456789abcdef/top",
                             "/levels/0123456789abcdef", "/nothing"}) {
        const auto res = client->Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404) << path;
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8") << path;
    }
    // "1e3" tests that the whole value has to be a number: a parser that stops at the first odd
    // character would read it as 1 and answer.
    for (const char* n : {"0", "101", "-1", "ten", "1e3"}) {
        const auto res = client->Get(("/levels/" + level + "/top?n=" + n).c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << n;
    }
    EXPECT_TRUE(board.Running());
}

TEST_P(BoardApiTest, TheTopListsEachPlayersBestFastestFirst) {
    const std::string proof = TimeAttackRunFiles().at(0);
    const std::string fast = ReadText(proof);
    // The same route with 30 and 60 idle ticks in front gives three distinct finish times from one
    // proof.
    const std::string slow = SlowerRun(proof, 30, scratch);
    const std::string slower = SlowerRun(proof, 60, scratch);
    // ann: slow then fast (her best is the fast one); bob: slower only; cy: slow.
    const std::vector<std::pair<std::string, std::string>> runs = {
        {"ann", slow}, {"bob", slower}, {"ann", fast}, {"cy", slow}, {"ann", slower}};
    std::vector<int64_t> ids;
    for (const auto& [player, body] : runs) {
        const auto [status, id] = Submit(player, body);
        ASSERT_EQ(status, 202) << lastAnswer;
        ids.push_back(id);
    }
    std::vector<uint32_t> ticks;
    for (int64_t id : ids) {
        const json run = Verdict(id);
        ASSERT_EQ(run["state"], "verified") << run.dump();
        ticks.push_back(run["ticks"]);
    }
    // Checks with the board's own ticks that fast, slow and slower really finish in that order;
    // without this the ranking expected below would prove nothing. Index 2 is ann's fast run, 0
    // her slow one and 1 bob's.
    ASSERT_LT(ticks[2], ticks[0]);
    ASSERT_LT(ticks[0], ticks[1]);
    const auto res = client->Get(("/levels/" + LevelHash(1) + "/top?n=10").c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const json top = json::parse(res->body);
    ASSERT_EQ(top["runs"].size(), 3u) << res->body;
    // Five runs make three rows. Ann's best is the second of her three runs, so a board that kept
    // each player's first or latest run would fail here.
    const std::vector<std::pair<std::string, int64_t>> expected = {{"ann", ids[2]}, {"cy", ids[3]}, {"bob", ids[1]}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(top["runs"][i]["rank"], i + 1);
        EXPECT_EQ(top["runs"][i]["player"], expected[i].first);
        EXPECT_EQ(top["runs"][i]["id"], expected[i].second);
    }
    const auto two = client->Get(("/levels/" + LevelHash(1) + "/top?n=2").c_str());
    ASSERT_TRUE(two);
    EXPECT_EQ(json::parse(two->body)["runs"].size(), 2u);
}

// The front page is cached, but a verdict recorded since is never hidden by it.
TEST_P(BoardApiTest, ANewBestShowsOnTheNextRequestDespiteTheCache) {
    // This request comes first so that the page has been served, and may be cached, before the run
    // exists. Checking that the name is absent gives the later check its meaning.
    const auto before = client->Get("/");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->body.find("speedy"), std::string::npos);
    const auto [status, id] = Submit("speedy", ReadText(TimeAttackRunFiles().at(0)));
    ASSERT_EQ(status, 202);
    // Waits for the verdict, so the next request is made after the result was recorded.
    ASSERT_EQ(Verdict(id)["state"], "verified");
    const auto after = client->Get("/");
    ASSERT_TRUE(after);
    EXPECT_NE(after->body.find("speedy"), std::string::npos);
    const auto top = client->Get(("/levels/" + LevelHash(1) + "/top").c_str());
    ASSERT_TRUE(top);
    EXPECT_NE(top->body.find("speedy"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Backends, BoardApiTest, ::testing::Values(SQLITE, POSTGRES),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and each must be unique.
                             return std::string(info.param == SQLITE ? "SQLite" : "PostgreSQL");
                         });

// The rate limit of an address: a burst answered, then 429 with a time to come back.
TEST(BoardLimits, AnAddressOverItsRateIsToldToWait) {
    Scratch scratch;
    fs::create_directories(scratch / "db");
    BoardProcess board;
    ASSERT_TRUE(board.Start({"--levels", kLevels, "--data", scratch / "db", "--listen", "127.0.0.1:0", "--rate", "5",
                             "--submit-rate", "2"},
                            scratch / "board.log"))
        << board.Output();
    const auto client = board.Client();
    std::map<int, int> statuses;
    // Requests follow one another without a pause, far faster than 5 a second could be refilled.
    // How many get through depends on the machine's speed, so the checks below set only lower
    // bounds. A status that never came counts as 0, because the map creates missing entries.
    for (int i = 0; i < 40; ++i) {
        const auto res = client->Get("/style.css");
        ASSERT_TRUE(res);
        ++statuses[res->status];
        if (res->status == 429) {
            EXPECT_EQ(res->get_header_value("Retry-After"), "1");
        }
    }
    EXPECT_GE(statuses[200], 10);  // the burst
    EXPECT_GE(statuses[429], 1);
    EXPECT_TRUE(board.Running());
}

// The board starts only with what it needs, and says what is missing in one line.
TEST(BoardLimits, ABadCommandLineIsRefusedWithItsReason) {
    Scratch scratch;
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Status 2 goes with a command line that is wrong in itself, status 1 with one that reads well
    // but names a folder the board cannot use. The scratch folder exists but has no level files,
    // which separates "holds no level" from "does not exist".
    const std::vector<Case> cases = {
        {{"--data", scratch.path}, 2, "--levels is required"},
        {{"--levels", kLevels}, 2, "--data or --database is required"},
        {{"--levels", kLevels, "--data", scratch.path, "--listen", "nowhere"}, 2, "bad value for --listen"},
        {{"--levels", kLevels, "--data", scratch.path, "--database", "mysql://x"}, 2, "bad value for --database"},
        {{"--levels", kLevels, "--data", scratch.path, "--frobnicate"}, 2, "unknown option --frobnicate"},
        {{"--levels", scratch / "none", "--data", scratch.path}, 1, "does not exist"},
        {{"--levels", scratch.path, "--data", scratch.path}, 1, "holds no level"},
        {{"--levels", kLevels, "--data", scratch / "none"}, 1, "cannot open the database"},
    };
    for (const Case& c : cases) {
        // The program's path comes first, as RunCommand takes the whole command, and the case's
        // arguments follow.
        std::vector<std::string> args = {kBoardProgram};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Ran ran = RunCommand(args, scratch / "run.log");
        EXPECT_EQ(ran.status, c.status) << ran.output;
        EXPECT_NE(ran.output.find(c.says), std::string::npos) << ran.output;
    }
}

}  // namespace
