// SPDX-License-Identifier: GPL-3.0-or-later
// The board's pages in a real browser: a board with a few verified runs, one by a player whose
// name is markup, and every page loaded in headless Chromium. The pages render, the hostile
// name shows as text and runs nothing (the document's title stays, no script or image element
// comes from the data), every link leads where it says, tidy finds no error, and the headers
// forbid everything but the board's own stylesheet and pictures. Screenshots at a phone's width
// (390) and a desktop's (1280) are taken; with HALVEK_BOARD_SHOTS=DIR they are kept there
// (scripts/board-screenshots writes docs/screenshots so).
//
// Chromium runs as the `nobody` user when the tests run as root, so its sandbox stays on.
#include "BoardProcess.h"
#include "TimeAttackRuns.h"

#include "PngFile.h"

#include <nlohmann/json.hpp>

#include <set>

using namespace board_test;
using nlohmann::json;

namespace {

// Names of at most 32 characters, as the board takes them: a script element, and an element
// whose handler would change the page's title if it ever ran.
const std::string kScriptName = "<script>alert(1)</script>";
const std::string kImageName = "<svg onload=document.title=1>";

// Headless Chromium in a profile of its own inside the test's folder.
struct Browser {
    std::string home;

    explicit Browser(const std::string& folder) : home(folder) {
        fs::create_directories(home);
        chmod(home.c_str(), 0777);
    }

    std::vector<std::string> Command(const std::vector<std::string>& args) const {
        std::vector<std::string> command;
        if (geteuid() == 0) {
            command = {"runuser", "-u", "nobody", "--"};
        }
        command.insert(command.end(), {"env", "HOME=" + home, "chromium", "--headless=new", "--disable-gpu",
                                       "--no-first-run", "--disable-extensions", "--hide-scrollbars",
                                       "--user-data-dir=" + home + "/profile"});
        command.insert(command.end(), args.begin(), args.end());
        return command;
    }

    // The document after it has loaded (and after any script it ran).
    std::string Dom(const std::string& url) const {
        const Ran ran = RunCommand(Command({"--dump-dom", url}), home + "/dom.log", 120000);
        const size_t start = ran.output.find("<html");
        const size_t end = ran.output.rfind("</html>");
        EXPECT_EQ(ran.status, 0) << ran.output;
        return start == std::string::npos || end == std::string::npos ? "" : ran.output.substr(start, end + 7 - start);
    }

    bool Screenshot(const std::string& url, int width, int height, const std::string& path) const {
        const std::string shot = home + "/shot.png";
        std::error_code ignored;
        fs::remove(shot, ignored);
        const Ran ran = RunCommand(Command({"--screenshot=" + shot, "--window-size=" + std::to_string(width) + "," +
                                            std::to_string(height), url}),
                                   home + "/shot.log", 120000);
        EXPECT_EQ(ran.status, 0) << ran.output;
        return fs::exists(shot) && fs::copy_file(shot, path, fs::copy_options::overwrite_existing, ignored);
    }
};

// Every href and src of the HTML.
std::vector<std::string> Links(const std::string& html) {
    std::vector<std::string> links;
    const std::regex link(R"re((?:href|src)="([^"]*)")re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it) {
        links.push_back((*it)[1]);
    }
    return links;
}

class BoardPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_LE(kImageName.size(), 32u);
        chmod(scratch.path.c_str(), 0711);  // the browser's user reaches its own folder inside
        fs::create_directories(scratch / "db");
        ASSERT_TRUE(board.Start({"--levels", kLevels, "--proofs", kProofs, "--data", scratch / "db", "--listen",
                                 "127.0.0.1:0", "--rate", "0", "--submit-rate", "0"},
                                scratch / "board.log"))
            << board.Output();
        client = board.Client();
        const std::vector<std::string> proofs = TimeAttackRunFiles();
        ASSERT_GE(proofs.size(), 2u);
        scriptRun = Submit(kScriptName, ReadText(proofs[0]));
        imageRun = Submit(kImageName, ReadText(proofs[1]));
        Submit("ann", ReadText(proofs[1]));
        const auto levels = client->Get("/levels");
        ASSERT_TRUE(levels);
        levelOne = json::parse(levels->body)["levels"][0]["hash"];
        levelOneName = json::parse(levels->body)["levels"][0]["name"];
    }

    int64_t Submit(const std::string& player, const std::string& demo) {
        httplib::Params params = {{"player", player}};
        const auto res = client->Post(("/runs?" + httplib::detail::params_to_query_str(params)).c_str(), demo,
                                      "text/plain");
        EXPECT_TRUE(res && res->status == 202) << (res ? res->body : "no answer");
        const int64_t id = res && res->status == 202 ? json::parse(res->body).value("id", int64_t{0}) : 0;
        if (id == 0) {
            return 0;
        }
        EXPECT_TRUE(WaitUntil(
            [&] {
                const auto run = client->Get(("/runs/" + std::to_string(id)).c_str());
                return run && json::parse(run->body, nullptr, false).value("state", "") == "verified";
            },
            60000));
        return id;
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(board.port) + path;
    }

    // The three pages by name.
    std::vector<std::pair<std::string, std::string>> Pages() const {
        return {{"index", "/"}, {"level", "/levels/" + levelOne}, {"run", "/runs/" + std::to_string(scriptRun) + ".html"}};
    }

    Scratch scratch;
    BoardProcess board;
    std::unique_ptr<httplib::Client> client;
    int64_t scriptRun = 0;
    int64_t imageRun = 0;
    std::string levelOne;
    std::string levelOneName;
};

TEST_F(BoardPagesTest, AHostileNameShowsAsTextAndRunsNothing) {
    Browser browser(scratch / "browser");
    std::vector<std::string> paths;
    for (const auto& page : Pages()) {
        paths.push_back(page.second);
    }
    paths.push_back("/runs/" + std::to_string(imageRun) + ".html");
    paths.push_back("/runs/" + std::to_string(scriptRun));  // a browser's Accept asks for the page
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::string dom = browser.Dom(Url(path));
        // The title is the board's own: no handler ran.
        EXPECT_NE(dom.find(" - Halvek2 leaderboard</title>"), std::string::npos) << dom;
        EXPECT_EQ(dom.find("<title>1</title>"), std::string::npos);
        EXPECT_EQ(dom.find("<script"), std::string::npos);
        EXPECT_EQ(dom.find("<svg"), std::string::npos);
    }
    // The names themselves are there, as text.
    const std::string run = browser.Dom(Url("/runs/" + std::to_string(scriptRun) + ".html"));
    EXPECT_NE(run.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << run;
    const std::string level = browser.Dom(Url("/levels/" + levelOne));
    EXPECT_NE(level.find("&lt;script&gt;"), std::string::npos);
    const std::string index = browser.Dom(Url("/"));
    EXPECT_NE(index.find("&lt;svg onload=document.title=1&gt;"), std::string::npos) << index;
}

TEST_F(BoardPagesTest, EveryPageIsValidSafeAndItsLinksLeadWhereTheySay) {
    std::set<std::string> followed;
    for (const auto& [name, path] : Pages()) {
        SCOPED_TRACE(path);
        const auto res = client->Get(path.c_str(), {{"Accept", "text/html"}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_NE(res->get_header_value("Content-Security-Policy").find("default-src 'self'"), std::string::npos);
        EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
        const std::string file = scratch / (name + ".html");
        WriteText(file, res->body);
        const Ran tidy = RunCommand({"tidy", "-errors", "-quiet", file}, scratch / "tidy.log");
        EXPECT_EQ(tidy.status, 0) << tidy.output;
        EXPECT_EQ(tidy.output, "");
        EXPECT_EQ(res->body.find("<script"), std::string::npos);
        EXPECT_EQ(res->body.find(" style="), std::string::npos);  // one stylesheet, no inline styles
        for (const std::string& link : Links(res->body)) {
            if (!followed.insert(link).second) {
                continue;
            }
            SCOPED_TRACE(link);
            ASSERT_EQ(link.rfind("/", 0), 0u);  // every link stays on the board
            const auto target = client->Get(link.c_str());
            ASSERT_TRUE(target);
            EXPECT_EQ(target->status, 200);
            const std::string type = target->get_header_value("Content-Type");
            if (link == "/style.css") {
                EXPECT_EQ(type, "text/css; charset=utf-8");
            } else if (link.find("/picture.png") != std::string::npos) {
                EXPECT_EQ(type, "image/png");
                EXPECT_EQ(target->body.rfind("\x89PNG", 0), 0u);
            } else if (link.find("/demo") != std::string::npos) {
                EXPECT_EQ(type, "text/plain; charset=utf-8");
                EXPECT_EQ(target->body.rfind("HALVEK2 DEMO 1", 0), 0u);
            } else {
                EXPECT_EQ(type, "text/html; charset=utf-8");
            }
        }
    }
    // The first level's link leads to its page, which names it; a run's link to that run.
    const auto level = client->Get(("/levels/" + levelOne).c_str());
    ASSERT_TRUE(level);
    EXPECT_NE(level->body.find("<h1>" + levelOneName + "</h1>"), std::string::npos);
    EXPECT_TRUE(followed.count("/levels/" + levelOne) == 1);
    EXPECT_TRUE(followed.count("/runs/" + std::to_string(scriptRun) + ".html") == 1);
    EXPECT_TRUE(followed.count("/runs/" + std::to_string(scriptRun) + "/demo") == 1);
}

TEST_F(BoardPagesTest, PagesRenderAtAPhonesWidthAndADesktops) {
    Browser browser(scratch / "browser");
    const char* keep = std::getenv("HALVEK_BOARD_SHOTS");
    for (const auto& [name, path] : Pages()) {
        for (const auto& [width, height] : {std::pair{390, 844}, std::pair{1280, 900}}) {
            SCOPED_TRACE(name + " at " + std::to_string(width));
            const std::string shot = scratch / ("board-" + name + "-" + std::to_string(width) + ".png");
            ASSERT_TRUE(browser.Screenshot(Url(path), width, height, shot));
            Picture picture;
            ASSERT_TRUE(ReadPng(shot, &picture));
            EXPECT_EQ(picture.width, width);
            EXPECT_EQ(picture.height, height);
            if (keep != nullptr) {
                std::error_code ec;
                fs::copy_file(shot, std::string(keep) + "/" + fs::path(shot).filename().string(),
                              fs::copy_options::overwrite_existing, ec);
                EXPECT_FALSE(ec) << ec.message();
            }
        }
    }
}

}  // namespace
