// SPDX-License-Identifier: GPL-3.0-or-later
// The board's HTTP side: the JSON API, the web pages and the checks every request passes
// first (its size, the rate limit of its address). Responses carry a content security policy
// that allows nothing but the board's own stylesheet and pictures, nosniff and exact content
// types.
//
//   POST /runs?player=NAME          the demo as the body: 202 {"id": N, "state": "queued"}
//   GET  /runs/<id>                 JSON: state, ticks, time, splits or reason (HTML for a
//                                   browser, whose Accept asks for text/html)
//   GET  /runs/<id>.html            the run's page
//   GET  /runs/<id>/demo            the demo as it was submitted
//   GET  /levels                    JSON: the levels the board knows
//   GET  /levels/<hash>/top?n=10    JSON: the best verified time of each player, fastest first
//   GET  /levels/<hash>             the level's page
//   GET  /levels/<hash>/picture.png the level's picture
//   GET  /                          the front page
//   GET  /style.css                 the one stylesheet
//
// Pages and board lists are cached for at most a second, and only while no verdict has been
// recorded since (the store's board version), so a new best shows on the next request.
#pragma once

#include "server/Store.h"
#include "server/Worker.h"

#include <memory>
#include <string>

struct BoardOptions {
    std::string host = "127.0.0.1";  // loopback unless the operator says otherwise
    int port = 8642;                 // 0: any free port (the one taken is printed)
    double requestsPerSecond = 50.0;  // per address; 0 for no limit
    double requestBurst = 100.0;
    double submitsPerMinute = 30.0;   // POST /runs per address; 0 for no limit
    double submitBurst = 10.0;
    int threads = 8;                  // requests served at once
};

struct Board {
    Board();
    ~Board();
    // Binds the address: false with why. The port taken is in `port` afterwards.
    bool Bind(Store* store, WorkerWake* wake, const BoardOptions& options, std::string* error);
    // Serves until Stop (from any thread).
    void Serve();
    void Stop();

    int port = 0;

    struct Impl;
    std::unique_ptr<Impl> impl;
};
