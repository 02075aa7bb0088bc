// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP routes over cpp-httplib. Every handler answers from the store and the verifier's
// level list; nothing from a request is run, opened as a file or put into SQL text.
//
// Sections: responses - the page cache - the checks before routing - the API - the pages -
// binding and serving.
#include "server/Board.h"

#include "server/Pages.h"
#include "server/RateLimit.h"
#include "server/Requests.h"
#include "server/Verifier.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>

namespace {

// A cached answer is dropped when the board version moves on or when this much time has passed,
// whichever comes first. The age limit bounds how long a change that leaves the version alone can
// stay unseen.
constexpr int64_t kCacheMs = 1000;        // pages are at most this old
constexpr size_t kMaxCachedPages = 2000;  // the cache is emptied past this many
constexpr int kDefaultTop = 10;
constexpr int kMaxTop = 100;
// Bind uses this one value for reading a request, for writing a response and for how long an idle
// kept-alive connection may hold its thread.
constexpr time_t kReadTimeoutSeconds = 5;
constexpr size_t kKeepAliveRequests = 100;

const char* const kContentPolicy = "default-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
const char* const kJsonType = "application/json; charset=utf-8";
const char* const kHtmlType = "text/html; charset=utf-8";

// Milliseconds for measuring ages and rates only. The steady clock never steps back when the
// system time is set, so a cache entry cannot look younger than it is. Its zero point is
// arbitrary, which is why Submit stores NowMs() with a run and not this.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- responses ----

std::string Json(const nlohmann::json& value) {
    // Stored text is checked UTF-8, but a reason cut to its buffer may end inside a character.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool WantsHtml(const httplib::Request& req) {
    return req.get_header_value("Accept").find("text/html") != std::string::npos;
}

// The one way handlers refuse a request directly: it sets the status and gives the same message as
// a page or as {"error": ...}, depending on what the client accepts. It does not end the handler,
// so callers return right after it.
void Fail(const httplib::Request& req, httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    if (WantsHtml(req)) {
        res.set_content(ErrorPage(status, message), kHtmlType);
    } else {
        res.set_content(Json({{"error", message}}), kJsonType);
    }
}

// A run as the API shows it.
nlohmann::json RunJson(const StoredRun& run) {
    nlohmann::json out = {{"id", run.id}, {"player", run.player}, {"state", run.state}};
    // The fields depend on the state: times and splits appear only once the run is verified, the
    // reason only once it is refused. In other states a client sees just id, player and state, and
    // asks again later.
    if (run.state == kRunVerified) {
        nlohmann::json splits = nlohmann::json::array();
        for (const SplitTime& split : ParseSplits(run.splits)) {
            splits.push_back({{"split", split.name}, {"tick", split.tick}, {"time", FormatRunTime(split.tick)}});
        }
        out["level"] = run.levelHash;
        out["ticks"] = run.ticks;
        out["time"] = FormatRunTime(run.ticks);
        out["splits"] = splits;
    } else if (run.state == kRunRefused) {
        out["reason"] = run.reason;
    }
    return out;
}

// "17" as a run id; false for anything else (the routes allow 1 to 18 digits).
bool RunId(const std::string& text, int64_t* id) {
    // Eighteen digits at most reach 999999999999999999, which fits in an int64_t, so stoll cannot
    // overflow. The digits themselves are not checked here: the caller's route pattern has to
    // guarantee them, since stoll throws on text with no number.
    if (text.empty() || text.size() > 18) {
        return false;
    }
    *id = std::stoll(text);
    return true;
}

// ---- the page cache ----

struct Made {
    int status = 200;
    std::string body;
    std::string type;
};

// Finished answers by key, shared by the server's threads. Both methods take the mutex for their
// whole body and copy the answer in or out, so no caller holds a reference into the map that
// another thread's Keep could invalidate.
struct PageCache {
    struct Entry {
        int64_t version = 0;
        int64_t madeMs = 0;
        Made made;
    };
    std::mutex mutex;
    std::map<std::string, Entry> entries;

    bool Find(const std::string& key, int64_t version, int64_t nowMs, Made* made) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = entries.find(key);
        // The version must be equal, not merely newer, and the age strictly below the limit: an
        // entry made at 5000 ms still serves at 5999 and is made again at 6000.
        if (found == entries.end() || found->second.version != version || nowMs - found->second.madeMs >= kCacheMs) {
            return false;
        }
        *made = found->second.made;
        return true;
    }

    void Keep(const std::string& key, int64_t version, int64_t nowMs, const Made& made) {
        std::lock_guard<std::mutex> lock(mutex);
        // Dropping everything keeps memory bounded without tracking which entries were used last;
        // the cost is that pages are made once more. Stale entries are not removed on their own,
        // so this is also what clears out old keys. It happens before the insert, so the map never
        // holds more than the limit.
        if (entries.size() >= kMaxCachedPages) {
            entries.clear();
        }
        entries[key] = Entry{version, nowMs, made};
    }
};

}  // namespace

// The state behind Board, kept out of the header so that its users need no httplib. The handlers
// capture this object's address, so it must stay in place while the server runs. The store and
// wake pointers are borrowed: nothing here frees them, and they have to outlive serving. wake may
// be null, store may not.
struct Board::Impl {
    httplib::Server http;
    Store* store = nullptr;
    WorkerWake* wake = nullptr;
    BoardOptions options;
    RateLimit requests;
    RateLimit submits;
    PageCache cache;

    // Answers from the cache while the board has not changed, else makes the response anew.
    void Cached(const httplib::Request& req, httplib::Response& res, const std::string& key,
                const std::function<Made()>& make) {
        // The version is read before the answer is made. If a verdict lands while make runs, the
        // answer is kept under the older version and the next request misses it. Read afterwards,
        // an old page could be filed as current.
        int64_t version = 0;
        if (!store->BoardVersion(&version)) {
            std::printf("halvek2-board: the database failed: %s\n", store->error.c_str());
            Fail(req, res, 503, "the board's database is not answering");
            return;
        }
        Made made;
        const int64_t now = SteadyMs();
        // The lock is not held while make runs, so a slow page does not hold up the others. Two
        // threads may miss on the same key and both make it; the later Keep simply replaces the
        // earlier one.
        if (!cache.Find(key, version, now, &made)) {
            made = make();
            // Only good answers are kept. A 404 or 503 is worked out again on each request, so a
            // run that has just appeared or a database that has recovered shows at once.
            if (made.status == 200) {
                cache.Keep(key, version, now, made);
            }
        }
        res.status = made.status;
        // The browser may store the answer but has to ask again before using it; otherwise its own
        // copy could outlast the board's version check.
        res.set_header("Cache-Control", "no-cache");
        res.set_content(made.body, made.type.c_str());
    }

    void Routes();
    void Checks();
    // The API.
    void Submit(const httplib::Request& req, httplib::Response& res);
    void ShowRun(const httplib::Request& req, httplib::Response& res, int64_t id, bool html);
    void Demo(const httplib::Request& req, httplib::Response& res, int64_t id);
    void Levels(const httplib::Request& req, httplib::Response& res);
    void Top(const httplib::Request& req, httplib::Response& res, const BoardLevel& level);
    // The pages.
    Made FrontPage();
    Made LevelPageFor(const BoardLevel& level);
    Made RunPageFor(int64_t id);
};

// ---- the checks before routing ----

void Board::Impl::Checks() {
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // The rate limit comes first so that a refused request costs no more than this lookup.
        // Returning Handled stops httplib from routing the request; Unhandled lets it go on to the
        // routes.
        if (!requests.Allow(req.remote_addr, SteadyMs())) {
            res.set_header("Retry-After", "1");
            Fail(req, res, 429, "too many requests from this address; try again in a moment");
            return httplib::Server::HandlerResponse::Handled;
        }
        // A body larger than any demo is refused before it is read, and the connection closed
        // so its bytes are never taken for a request.
        if (req.has_header("Content-Length")) {
            const std::string length = req.get_header_value("Content-Length");
            // Twelve digits fit easily in 64 bits, so stoull cannot overflow. The leading "0"
            // gives it a digit to read whatever the header holds: an empty value becomes "0" and
            // "abc" becomes "0abc", both read as 0 instead of throwing. A body that gets past this
            // is still measured in Submit.
            if (length.size() > 12 || std::stoull("0" + length) > kMaxRunBodyBytes) {
                res.set_header("Connection", "close");
                Fail(req, res, 413, "the body is larger than " + std::to_string(kMaxRunBodyBytes) + " bytes");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // httplib calls this for error statuses, including those set by the handlers here. A body
        // that is already there came from Fail or a page and must stay; only httplib's own bare
        // errors, such as an unmatched path, get a message.
        if (res.body.empty()) {
            Fail(req, res, res.status, res.status == 404 ? "no such page" : "the request cannot be served");
        }
    });
    // Catches what a handler throws, so one failed request does not end the server. The client
    // gets a fixed message, while the method and path go to the output for the operator.
    http.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        std::printf("halvek2-board: %s %s failed inside the board\n", req.method.c_str(), req.path.c_str());
        Fail(req, res, 500, "the board failed to answer");
    });
}

// ---- the API ----

void Board::Impl::Submit(const httplib::Request& req, httplib::Response& res) {
    // A second, tighter limit on top of the one in Checks, because each accepted run costs storage
    // and a verification. It is asked before validation, so refused names and demos count against
    // the address too.
    if (!submits.Allow(req.remote_addr, SteadyMs())) {
        res.set_header("Retry-After", "10");
        Fail(req, res, 429, "too many runs submitted from this address; try again later");
        return;
    }
    const std::string player = req.get_param_value("player");
    std::string why;
    if (!ValidPlayerName(player, &why)) {
        Fail(req, res, 400, why);
        return;
    }
    if (req.body.empty()) {
        Fail(req, res, 400, "the body must be the demo file");
        return;
    }
    if (req.body.size() > kMaxRunBodyBytes) {
        Fail(req, res, 413, "the body is larger than " + std::to_string(kMaxRunBodyBytes) + " bytes");
        return;
    }
    // The checks run from cheap to dear: name, empty body, size, then the text of the whole demo.
    // This one only judges the text; whether the run is real is decided later, which is why the
    // answer is 202 and not 200.
    if (!ValidDemoText(req.body, &why)) {
        Fail(req, res, 400, why);
        return;
    }
    int64_t id = 0;
    if (!store->AddRun(player, req.body, NowMs(), &id)) {
        std::printf("halvek2-board: a run cannot be stored: %s\n", store->error.c_str());
        Fail(req, res, 503, "the board's database is not answering");
        return;
    }
    // The run is notified only after it is stored, so a worker that wakes up can find it. Without
    // a wake object the run is still queued in the store.
    if (wake != nullptr) {
        wake->Notify();
    }
    res.status = 202;
    res.set_header("Location", "/runs/" + std::to_string(id));
    res.set_content(Json({{"id", id}, {"state", kRunQueued}}), kJsonType);
}

void Board::Impl::ShowRun(const httplib::Request& req, httplib::Response& res, int64_t id, bool html) {
    // Pages go through the cache, while JSON is read from the store each time, so a client polling
    // for its verdict sees the new state on its next request.
    if (html) {
        Cached(req, res, "run " + std::to_string(id), [&] { return RunPageFor(id); });
        return;
    }
    StoredRun run;
    const StoreFound found = store->FindRun(id, &run);
    if (found != STORE_FOUND) {
        // The store tells a missing run from a failed query, and the answers keep them apart: 404
        // means the id is unknown, 503 means it is worth trying again.
        Fail(req, res, found == STORE_NONE ? 404 : 503, found == STORE_NONE ? "no such run" : "the board's database is not answering");
        return;
    }
    res.set_header("Cache-Control", "no-cache");
    res.set_content(Json(RunJson(run)), kJsonType);
}

void Board::Impl::Demo(const httplib::Request& req, httplib::Response& res, int64_t id) {
    std::string demo;
    const StoreFound found = store->FindDemo(id, &demo);
    if (found != STORE_FOUND) {
        Fail(req, res, found == STORE_NONE ? 404 : 503, found == STORE_NONE ? "no such run" : "the board's database is not answering");
        return;
    }
    // The file name is built from the number alone, so no text from the submitter gets into the
    // header. "attachment" makes a browser save the demo instead of showing it.
    res.set_header("Content-Disposition", "attachment; filename=\"run-" + std::to_string(id) + ".hdm\"");
    res.set_content(demo, "text/plain; charset=utf-8");
}

void Board::Impl::Levels(const httplib::Request&, httplib::Response& res) {
    nlohmann::json list = nlohmann::json::array();
    for (const BoardLevel& level : VerifierLevels()) {
        nlohmann::json item = {{"level", level.number}, {"name", level.name}, {"hash", level.hashText},
                               {"file", level.file}};
        // Zero ticks means the level has no proof time; the two fields are then left out instead
        // of showing a time of zero.
        if (level.proofTicks != 0) {
            item["proof_ticks"] = level.proofTicks;
            item["proof_time"] = FormatRunTime(level.proofTicks);
        }
        list.push_back(item);
    }
    res.set_content(Json({{"levels", list}}), kJsonType);
}

void Board::Impl::Top(const httplib::Request& req, httplib::Response& res, const BoardLevel& level) {
    int n = kDefaultTop;
    if (req.has_param("n")) {
        const std::string text = req.get_param_value("n");
        // The order matters: stoi runs only once the text is known to be one to three digits, so
        // it can neither throw nor overflow. "0" and "101" are then refused by range, and "abc" by
        // the digit test.
        if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(text) < 1 || std::stoi(text) > kMaxTop) {
            Fail(req, res, 400, "n is a number from 1 to " + std::to_string(kMaxTop));
            return;
        }
        n = std::stoi(text);
    }
    // The key uses the parsed number, so n=7 and n=007 share one entry. The first word keeps these
    // keys apart from the "run", "level" and "front" ones. The lambda may capture by reference
    // because Cached calls it before returning.
    Cached(req, res, "top " + level.hashText + " " + std::to_string(n), [&] {
        std::vector<BoardEntry> top;
        if (!store->Top(level.hashText, n, &top)) {
            return Made{503, Json({{"error", "the board's database is not answering"}}), kJsonType};
        }
        nlohmann::json runs = nlohmann::json::array();
        for (size_t i = 0; i < top.size(); ++i) {
            runs.push_back({{"rank", i + 1}, {"id", top[i].id}, {"player", top[i].player}, {"ticks", top[i].ticks},
                            {"time", FormatRunTime(top[i].ticks)}, {"date", FormatDate(top[i].verifiedAt)}});
        }
        return Made{200, Json({{"level", level.hashText}, {"name", level.name}, {"runs", runs}}), kJsonType};
    });
}

// ---- the pages ----

Made Board::Impl::FrontPage() {
    std::vector<IndexLine> lines;
    for (const BoardLevel& level : VerifierLevels()) {
        IndexLine line;
        line.level = &level;
        std::vector<BoardEntry> best;
        // One query per level for its fastest run. If one of them fails the whole page becomes a
        // 503, so a level is not shown as having no runs just because the database did not answer.
        if (!store->Top(level.hashText, 1, &best)) {
            return Made{503, ErrorPage(503, "the board's database is not answering"), kHtmlType};
        }
        line.hasBest = !best.empty();
        line.best = line.hasBest ? best[0] : BoardEntry{};
        lines.push_back(line);
    }
    return Made{200, IndexPage(lines), kHtmlType};
}

Made Board::Impl::LevelPageFor(const BoardLevel& level) {
    std::vector<BoardEntry> top;
    if (!store->Top(level.hashText, kLevelPageRuns, &top)) {
        return Made{503, ErrorPage(503, "the board's database is not answering"), kHtmlType};
    }
    return Made{200, LevelPage(level, top), kHtmlType};
}

Made Board::Impl::RunPageFor(int64_t id) {
    StoredRun run;
    const StoreFound found = store->FindRun(id, &run);
    if (found != STORE_FOUND) {
        return found == STORE_NONE ? Made{404, ErrorPage(404, "no such run"), kHtmlType}
                                   : Made{503, ErrorPage(503, "the board's database is not answering"), kHtmlType};
    }
    // This is null when the board does not know the run's level, and the page is then made without
    // a level or a best run to compare with.
    const BoardLevel* level = VerifierLevel(run.levelHash);
    StoredRun best;
    bool hasBest = false;
    std::vector<BoardEntry> top;
    // The list entry carries no splits, so the best run is looked up again in full. If that fails
    // the page is still served, only without the comparison. The best run may be this very run.
    if (level != nullptr && store->Top(level->hashText, 1, &top) && !top.empty()) {
        hasBest = store->FindRun(top[0].id, &best) == STORE_FOUND;
    }
    return Made{200,
                RunPage(run, level, ParseSplits(run.splits), hasBest ? &best : nullptr,
                        hasBest ? ParseSplits(best.splits) : std::vector<SplitTime>{}),
                kHtmlType};
}

// ---- binding and serving ----

void Board::Impl::Routes() {
    http.Post("/runs", [this](const httplib::Request& req, httplib::Response& res) { Submit(req, res); });
    // httplib matches the pattern against the whole path, so "/runs/17.html" and "/runs/17/demo"
    // do not end up here. The limit of 18 digits is the one RunId relies on; a longer id matches
    // no route and gets a 404.
    http.Get(R"(/runs/(\d{1,18}))", [this](const httplib::Request& req, httplib::Response& res) {
        int64_t id = 0;
        RunId(req.matches[1], &id);
        ShowRun(req, res, id, WantsHtml(req));
    });
    http.Get(R"(/runs/(\d{1,18})\.html)", [this](const httplib::Request& req, httplib::Response& res) {
        int64_t id = 0;
        RunId(req.matches[1], &id);
        ShowRun(req, res, id, true);
    });
    http.Get(R"(/runs/(\d{1,18})/demo)", [this](const httplib::Request& req, httplib::Response& res) {
        int64_t id = 0;
        RunId(req.matches[1], &id);
        Demo(req, res, id);
    });
    http.Get("/levels", [this](const httplib::Request& req, httplib::Response& res) { Levels(req, res); });
    // One pattern serves three addresses. The second group is empty when the path ends after the
    // hash, which selects the level's page; the level is looked up once for all three.
    http.Get(R"(/levels/([0-9a-f]{16})(/top|/picture\.png)?)", [this](const httplib::Request& req,
                                                                       httplib::Response& res) {
        const BoardLevel* level = VerifierLevel(req.matches[1]);
        if (level == nullptr) {
            Fail(req, res, 404, "the board knows no level with this hash");
            return;
        }
        const std::string part = req.matches[2];
        if (part == "/top") {
            Top(req, res, *level);
        } else if (part == "/picture.png") {
            // A browser may keep the picture for a day, unlike the pages: the address holds the
            // level's hash, and new runs do not change it.
            res.set_header("Cache-Control", "max-age=86400");
            res.set_content(level->picture, "image/png");
        } else {
            Cached(req, res, "level " + level->hashText, [&] { return LevelPageFor(*level); });
        }
    });
    http.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
        Cached(req, res, "front", [&] { return FrontPage(); });
    });
    http.Get("/style.css", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "max-age=3600");
        res.set_content(kStyleSheet, "text/css; charset=utf-8");
    });
}

// Constructor and destructor are defined here because Impl is complete only in this file, and
// unique_ptr needs the complete type to delete it.
Board::Board() = default;
Board::~Board() = default;

// Sets everything up before the port is opened: limits, threads, timeouts, checks and routes.
// Serve and Stop use impl, so they may be called only after this.
bool Board::Bind(Store* store, WorkerWake* wake, const BoardOptions& options, std::string* error) {
    impl = std::make_unique<Impl>();
    impl->store = store;
    impl->wake = wake;
    impl->options = options;
    impl->requests.perSecond = options.requestsPerSecond;
    impl->requests.burst = options.requestBurst;
    // The option counts per minute but the limiter per second: 30 a minute becomes 0.5 a second.
    impl->submits.perSecond = options.submitsPerMinute / 60.0;
    impl->submits.burst = options.submitBurst;
    httplib::Server& http = impl->http;
    const int threads = options.threads > 0 ? options.threads : 1;
    // httplib calls this when it starts to serve and owns the pool it gets back. At least one
    // thread is made, since a pool of none would accept connections and never answer.
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http.set_payload_max_length(kMaxRunBodyBytes);
    // A response's head and body go out in separate writes; without this the body waits for
    // the client's delayed acknowledgement (40 ms a request on a kept-alive connection).
    http.set_tcp_nodelay(true);
    http.set_read_timeout(kReadTimeoutSeconds, 0);
    http.set_write_timeout(kReadTimeoutSeconds, 0);
    http.set_keep_alive_max_count(kKeepAliveRequests);
    http.set_keep_alive_timeout(kReadTimeoutSeconds);
    http.set_default_headers({{"Content-Security-Policy", kContentPolicy},
                              {"X-Content-Type-Options", "nosniff"},
                              {"Referrer-Policy", "no-referrer"},
                              {"X-Frame-Options", "DENY"}});
    impl->Checks();
    impl->Routes();
    // Port 0 lets the system choose and yields the port taken; a fixed port yields itself. Either
    // way a failure is -1, which the next test turns into the error text.
    port = options.port == 0 ? http.bind_to_any_port(options.host) : (http.bind_to_port(options.host, options.port)
                                                                          ? options.port
                                                                          : -1);
    if (port <= 0) {
        *error = "cannot listen on " + options.host + ":" + std::to_string(options.port);
        return false;
    }
    return true;
}

// Blocks the calling thread until Stop is called from another one. The socket is already bound, so
// connections go to the port that Bind reported.
void Board::Serve() {
    impl->http.listen_after_bind();
}

void Board::Stop() {
    impl->http.stop();
}
