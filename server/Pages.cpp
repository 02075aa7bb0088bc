// SPDX-License-Identifier: GPL-3.0-or-later
// The pages' HTML and the stylesheet. Colours follow the game's HUD: the parchment level band
// with dark lettering, the black panel, the blue of the air bar; the game's own font is
// DejaVu Sans, which most Linux systems have, with close fallbacks.
//
// Sections: text helpers - the frame of a page - the pages - the stylesheet.
#include "server/Pages.h"

#include "game/RunTiming.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>

// ---- text helpers ----

std::string HtmlEscape(const std::string& text) {
    // One pass over the input, so an ampersand that an escape brings in is not escaped again. Both
    // kinds of quote are replaced, which makes the result fit for attribute values as well as
    // text. Other bytes, including those of multi-byte UTF-8 characters, pass unchanged.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Takes milliseconds since the Unix epoch and gives the UTC day, the same for every reader
// whatever the server's time zone. 86400000 ms are 86400 s, the second day of the epoch.
std::string FormatDate(int64_t ms) {
    const time_t seconds = static_cast<time_t>(ms / 1000);
    struct tm utc = {};
    // The _r form writes into a local struct, so threads that build pages at the same time do not
    // share a buffer. It fails when the year does not fit, and the date is then left empty.
    if (gmtime_r(&seconds, &utc) == nullptr) {
        return "";
    }
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

std::string FormatDifference(int64_t ticks) {
    // A tick is 2 centiseconds, 50 to the second. The size is worked out without the sign: 75
    // ticks are 150, shown as +1.50.
    const int64_t centiseconds = (ticks < 0 ? -ticks : ticks) * 2;
    char text[32];
    if (ticks == 0) {
        return "0.00";
    }
    // The sign is printed from ticks, not from the quotient: -3 ticks are 6 centiseconds, whose
    // whole seconds are 0 and would lose the minus. The result is -0.06.
    std::snprintf(text, sizeof text, "%c%lld.%02lld", ticks < 0 ? '-' : '+', static_cast<long long>(centiseconds / 100),
                  static_cast<long long>(centiseconds % 100));
    return text;
}

// Reads a list of objects with a "split" name and a "tick" count, keeping their order. Text that
// is not such a list gives an empty result, not an error, and RunPage then leaves out the table.
std::vector<SplitTime> ParseSplits(const std::string& json) {
    std::vector<SplitTime> splits;
    // With the last argument false the parser does not throw on bad text but returns a discarded
    // value, which fails the array test below.
    const nlohmann::json list = nlohmann::json::parse(json, nullptr, false);
    if (!list.is_array()) {
        return splits;
    }
    for (const nlohmann::json& item : list) {
        // Entries of another shape are skipped and the rest kept. The contains tests have to come
        // first, since looking up a missing key in a const object is not allowed. The parser
        // stores integers without a minus sign as unsigned, so a tick of -1 or 1.5 is passed over.
        if (item.is_object() && item.contains("split") && item["split"].is_string() && item.contains("tick") &&
            item["tick"].is_number_unsigned()) {
            splits.push_back(SplitTime{item["split"].get<std::string>(), item["tick"].get<uint32_t>()});
        }
    }
    return splits;
}

namespace {

std::string E(const std::string& text) {
    return HtmlEscape(text);
}

std::string LevelTitle(const BoardLevel& level) {
    // The name as it is, unescaped: callers put it through E before it enters HTML, except where
    // they hand it to Page as the title.
    return level.name;
}

// ---- the frame of a page ----

std::string Page(const std::string& title, const std::string& body) {
    // The title is plain text and escaped here, so a caller that escaped it first would show the
    // entities to the reader. The body is ready HTML and goes in as it is: whatever builds it has
    // to escape its own text.
    return "<!DOCTYPE html>\n"
           "<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" + E(title) + " - Halvek2 leaderboard</title>\n"
           "<link rel=\"stylesheet\" href=\"/style.css\">\n</head>\n<body>\n"
           "<header><a class=\"home\" href=\"/\">Halvek2 leaderboard</a></header>\n"
           "<main>\n" + body + "</main>\n"
           "<footer><p>Every time on this board was measured by the board itself, playing the run again "
           "through the game's own rules.</p></footer>\n"
           "</body>\n</html>\n";
}

std::string Picture(const BoardLevel& level, const char* css) {
    // The width and height repeat kPictureWidth and kPictureHeight as text and have to change with
    // them. They let the browser keep room in the right proportion before the image arrives, while
    // the stylesheet sets the size shown. The css argument is not escaped and is meant for a fixed
    // class name.
    return "<img class=\"" + std::string(css) + "\" src=\"/levels/" + level.hashText +
           "/picture.png\" width=\"320\" height=\"180\" alt=\"" + E(LevelTitle(level)) + "\">";
}

std::string RunLink(int64_t id, const std::string& text) {
    // The text goes in as HTML, so a player's name has to be escaped by the caller, as LevelPage
    // does.
    return "<a href=\"/runs/" + std::to_string(id) + ".html\">" + text + "</a>";
}

}  // namespace

// ---- the pages ----

std::string IndexPage(const std::vector<IndexLine>& lines) {
    std::string body = "<h1>Best times</h1>\n<ol class=\"levels\">\n";
    for (const IndexLine& line : lines) {
        // The level pointer is followed without a test, so each line has to carry one, also when
        // it has no best run.
        const BoardLevel& level = *line.level;
        const std::string link = "/levels/" + level.hashText;
        body += "<li>\n<a class=\"level\" href=\"" + link + "\">" + Picture(level, "thumb") +
                "<span class=\"title\">" + E(LevelTitle(level)) + "</span></a>\n";
        // The best entry is read only when this flag is set; otherwise the level still gets its
        // place in the list, with a note.
        if (line.hasBest) {
            body += "<p class=\"best\">" + RunLink(line.best.id, FormatRunTime(line.best.ticks)) + " by <span class=\"player\">" +
                    E(line.best.player) + "</span></p>\n";
        } else {
            body += "<p class=\"best none\">No verified run yet</p>\n";
        }
        body += "</li>\n";
    }
    body += "</ol>\n";
    return Page("Best times", body);
}

std::string LevelPage(const BoardLevel& level, const std::vector<BoardEntry>& top) {
    std::string body = "<h1>" + E(LevelTitle(level)) + "</h1>\n<div class=\"intro\">" + Picture(level, "wide");
    body += "<p class=\"proof\">";
    // A proof of 0 ticks stands for no proof.
    body += level.proofTicks != 0 ? "The level's proof: <strong>" + FormatRunTime(level.proofTicks) + "</strong>"
                                  : "The level has no proof on this board";
    body += "</p></div>\n";
    // With no runs the page ends after the picture and proof, without an empty table.
    if (top.empty()) {
        body += "<p class=\"none\">No verified run yet.</p>\n";
        return Page(LevelTitle(level), body);
    }
    body += "<table class=\"board\">\n<thead><tr><th>Rank</th><th>Player</th><th>Time</th><th>Date</th></tr></thead>\n"
            "<tbody>\n";
    for (size_t i = 0; i < top.size(); ++i) {
        const BoardEntry& entry = top[i];
        // The rank is the place in the list, so the caller has to pass the runs best first. Equal
        // times still get different ranks: two runs tied at the top are shown as 1 and 2.
        body += "<tr><td class=\"rank\">" + std::to_string(i + 1) + "</td><td class=\"player\">" +
                RunLink(entry.id, E(entry.player)) + "</td><td class=\"time\">" + FormatRunTime(entry.ticks) +
                "</td><td class=\"date\">" + FormatDate(entry.verifiedAt) + "</td></tr>\n";
    }
    body += "</tbody>\n</table>\n";
    return Page(LevelTitle(level), body);
}

namespace {

std::string SplitTable(const std::vector<SplitTime>& splits, const StoredRun* best,
                       const std::vector<SplitTime>& bestSplits) {
    std::string table = "<table class=\"splits\">\n<thead><tr><th>Split</th><th>Time</th><th>Best run</th>"
                        "<th>Difference</th></tr></thead>\n<tbody>\n";
    // The run's own splits make the rows, in their order. A split that only the best run has is
    // not shown.
    for (const SplitTime& split : splits) {
        const SplitTime* theirs = nullptr;
        for (const SplitTime& b : bestSplits) {
            // Splits are matched by name, not by position, as the two runs may have passed
            // different ones. Once a match is found it is kept, so of two with the same name the
            // first counts.
            theirs = theirs == nullptr && b.name == split.name ? &b : theirs;
        }
        // Stays in place when there is no best run or it lacks this split, so that the row keeps
        // its four columns.
        std::string other = "<td>-</td><td>-</td>";
        if (best != nullptr && theirs != nullptr) {
            // Widened to signed 64 bits before subtracting, because unsigned ticks would wrap: 100
            // against 150 has to give -50, shown as -1.00 and ahead, not a number above four
            // billion.
            const int64_t d = static_cast<int64_t>(split.tick) - static_cast<int64_t>(theirs->tick);
            // The class names are tied to the stylesheet, which colours ahead and behind; even has
            // no rule and keeps the normal text colour.
            other = "<td class=\"time\">" + FormatRunTime(theirs->tick) + "</td><td class=\"" +
                    std::string(d < 0 ? "ahead" : d > 0 ? "behind" : "even") + "\">" + FormatDifference(d) + "</td>";
        }
        table += "<tr><td>" + E(split.name) + "</td><td class=\"time\">" + FormatRunTime(split.tick) + "</td>" +
                 other + "</tr>\n";
    }
    table += "</tbody>\n</table>\n";
    return table;
}

}  // namespace

std::string RunPage(const StoredRun& run, const BoardLevel* level, const std::vector<SplitTime>& splits,
                    const StoredRun* best, const std::vector<SplitTime>& bestSplits) {
    const std::string title = "Run " + std::to_string(run.id);
    std::string body = "<h1>" + E(title) + " by <span class=\"player\">" + E(run.player) + "</span></h1>\n";
    // The stored state serves as a class name too, and the stylesheet colours .state.verified and
    // .state.refused, so a renamed state would lose its colour.
    body += "<dl class=\"run\">\n<dt>State</dt><dd class=\"state " + E(run.state) + "\">" + E(run.state) + "</dd>\n";
    // Without a known level the row is left out and the rest of the page still stands.
    if (level != nullptr) {
        body += "<dt>Level</dt><dd><a href=\"/levels/" + level->hashText + "\">" + E(LevelTitle(*level)) + "</a></dd>\n";
    }
    body += "<dt>Submitted</dt><dd>" + FormatDate(run.submittedAt) + "</dd>\n";
    // The time is shown for verified runs alone: the database lets ticks be null, and a run still
    // in the queue has no measured time.
    if (run.state == kRunVerified) {
        body += "<dt>Time</dt><dd class=\"time\"><strong>" + FormatRunTime(run.ticks) + "</strong> (" +
                std::to_string(run.ticks) + " ticks)</dd>\n";
        if (best != nullptr) {
            // When the run is itself the level's best, the difference reads 0.00.
            body += "<dt>Level's best</dt><dd>" + RunLink(best->id, FormatRunTime(best->ticks)) + " by " +
                    E(best->player) + " (" + FormatDifference(static_cast<int64_t>(run.ticks) - best->ticks) +
                    ")</dd>\n";
        }
    } else if (run.state == kRunRefused) {
        body += "<dt>Reason</dt><dd class=\"reason\">" + E(run.reason) + "</dd>\n";
    } else {
        // Any state other than the two above is shown as waiting, not just the queued one.
        body += "<dt>Verdict</dt><dd>Waiting for the board to play it again.</dd>\n";
    }
    body += "</dl>\n";
    // The best run may still be null here; SplitTable then fills its columns with dashes.
    if (run.state == kRunVerified && !splits.empty()) {
        body += "<h2>Splits</h2>\n" + SplitTable(splits, best, bestSplits);
    }
    // Offered in every state, since the demo is stored when the run is submitted and does not
    // depend on the verdict.
    body += "<p class=\"download\"><a href=\"/runs/" + std::to_string(run.id) + "/demo\" download=\"run-" +
            std::to_string(run.id) + ".hdm\">Download the demo</a> to race it as a ghost.</p>\n";
    return Page(title, body);
}

std::string ErrorPage(int status, const std::string& message) {
    // The message is escaped here, so callers pass plain text. Only the HTML is made: the number
    // appears in the text, and the response's own status is left to the caller.
    return Page("Error " + std::to_string(status),
                "<h1>Error " + std::to_string(status) + "</h1>\n<p>" + E(message) + "</p>\n<p><a href=\"/\">All levels</a></p>\n");
}

// ---- the stylesheet ----

const char* const kStyleSheet = R"CSS(/* Halvek2 leaderboard: the game's HUD colours, one sheet for every page. */
:root {
  --band: #e9d39a;
  --band-edge: #b8934c;
  --ink: #1b1408;
  --panel: #0b0b0f;
  --text: #f4f1e8;
  --air: #4f9fe8;
  --ahead: #6fdc6f;
  --behind: #ff7b6b;
}
* { box-sizing: border-box; }
html { font-family: "DejaVu Sans", Verdana, "Bitstream Vera Sans", Geneva, sans-serif; }
body { margin: 0; background: var(--panel); color: var(--text); line-height: 1.45; }
header { background: var(--band); border-bottom: 3px solid var(--band-edge); padding: 0.6rem 1rem; }
header .home { color: var(--ink); font-weight: bold; text-transform: uppercase; letter-spacing: 0.12em;
  text-decoration: none; font-size: 1.1rem; }
main { max-width: 64rem; margin: 0 auto; padding: 1rem; }
footer { max-width: 64rem; margin: 0 auto; padding: 0 1rem 2rem; color: #a9a499; font-size: 0.85rem; }
h1 { font-size: 1.5rem; margin: 0.4rem 0 1rem; overflow-wrap: anywhere; }
h2 { font-size: 1.2rem; }
a { color: var(--air); }
.player { overflow-wrap: anywhere; }
ol.levels { list-style: none; margin: 0; padding: 0; display: grid; gap: 1rem;
  grid-template-columns: repeat(auto-fill, minmax(16rem, 1fr)); }
ol.levels li { background: #17171f; border: 1px solid #2c2c38; border-radius: 6px; overflow: hidden; }
a.level { display: block; color: var(--text); text-decoration: none; }
a.level .title { display: block; background: var(--band); color: var(--ink); font-weight: bold;
  padding: 0.3rem 0.6rem; text-transform: uppercase; font-size: 0.9rem; }
img.thumb, img.wide { display: block; width: 100%; height: auto; background: #26314a; }
img.wide { max-width: 32rem; border-radius: 6px; }
.best { margin: 0.5rem 0.6rem 0.7rem; }
.none { color: #a9a499; }
.intro { display: flex; flex-wrap: wrap; gap: 1rem; align-items: flex-end; margin-bottom: 1rem; }
.proof { margin: 0; }
table { border-collapse: collapse; width: 100%; max-width: 40rem; }
th, td { text-align: left; padding: 0.35rem 0.6rem; border-bottom: 1px solid #2c2c38; }
th { background: var(--band); color: var(--ink); }
td.rank, td.time, td.ahead, td.behind { font-variant-numeric: tabular-nums; white-space: nowrap; }
td.ahead { color: var(--ahead); }
td.behind { color: var(--behind); }
dl.run { display: grid; grid-template-columns: max-content 1fr; gap: 0.3rem 1rem; }
dl.run dt { color: #a9a499; }
dl.run dd { margin: 0; overflow-wrap: anywhere; }
.state.verified { color: var(--ahead); }
.state.refused { color: var(--behind); }
@media (max-width: 30rem) {
  main { padding: 0.6rem; }
  th, td { padding: 0.3rem 0.35rem; font-size: 0.9rem; }
  td.date { white-space: nowrap; }
}
)CSS";
