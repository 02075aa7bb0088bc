// SPDX-License-Identifier: GPL-3.0-or-later
// The board's web pages: plain HTML with one stylesheet, readable with scripts off, on a
// phone's width and a desktop's. Every text that comes from a player, a level or a verdict is
// escaped on its way into the page. The pages are made from plain records; the board reads the
// store and hands them over.
//
//   /                    the levels in order: picture, name, best time and player
//   /levels/<hash>       a level's top 50 verified runs and its proof's time
//   /runs/<id>.html      a run: state, time, splits against the level's best, its demo
#pragma once

#include "server/Store.h"
#include "server/Verifier.h"

#include <string>
#include <vector>

constexpr int kLevelPageRuns = 50;

// A level on the front page with its best run (hasBest false when it has none yet).
struct IndexLine {
    const BoardLevel* level = nullptr;
    bool hasBest = false;
    BoardEntry best;
};

// One split as stored: its name ("key 1", "door") and tick.
struct SplitTime {
    std::string name;
    uint32_t tick = 0;
};

std::string IndexPage(const std::vector<IndexLine>& lines);
std::string LevelPage(const BoardLevel& level, const std::vector<BoardEntry>& top);
// level may be null (a run still queued or refused names no level yet); best is the level's
// best run, compared split by split when it has the same split.
std::string RunPage(const StoredRun& run, const BoardLevel* level, const std::vector<SplitTime>& splits,
                    const StoredRun* best, const std::vector<SplitTime>& bestSplits);
std::string ErrorPage(int status, const std::string& message);

// The splits of a stored run's JSON; none for text that is not a list of them.
std::vector<SplitTime> ParseSplits(const std::string& json);

// & < > " ' as character references.
std::string HtmlEscape(const std::string& text);
// "2026-12-18" (UTC) for a time in milliseconds.
std::string FormatDate(int64_t ms);
// "+1.10" / "-0.42" / "0.00": a difference in ticks as seconds.
std::string FormatDifference(int64_t ticks);

extern const char* const kStyleSheet;
