// SPDX-License-Identifier: GPL-3.0-or-later
// The console: the drop-down log every subsystem reports to, and the command line typed into
// it. The log keeps the newest 256 lines, line 0 the newest, each at most 83 characters (the
// width of the console band in the console font); longer texts wrap onto further lines. Every
// text printed is also written whole to standard output as one line, so a person who starts
// the game from a terminal sees the log and scripts can follow it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kConsoleLines = 256;
constexpr int kConsoleLineBytes = 256;
constexpr int kConsoleWrap = 83;          // characters per log line
constexpr int kConsolePrintMax = 256;     // longest text Print takes
constexpr int kConsoleFormatBytes = 4096; // Printf's formatting buffer
constexpr float kConsoleHidden = -240.0f; // slide offset of the fully hidden band

struct Console {
    uint8_t open = 0;                     // takes keyboard input and slides down while 1
    float slideOffset = kConsoleHidden;   // -240 hidden ... 0 fully shown
    char inputLine[kConsoleLineBytes] = {};
    char previousLine[kConsoleLineBytes] = {};  // last executed line (one line of history)
    char log[kConsoleLines][kConsoleLineBytes] = {};
    uint8_t echo = 1;                     // also write each printed text to standard output

    // Appends a text of at most 256 characters; a null or longer text adds nothing.
    void Print(const char* text);
    // Formats into a 4096-byte buffer (an over-long result is cut) and appends all of it.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Printf, unless quiet (the lines of a simulation nobody watches: a verifier, a ghost).
    void PrintfUnless(bool quiet, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Empties the log and the input line; history and the open flag stay.
    void Clear();
    // While held, texts go into the log as ever, but their echo to standard output waits for
    // ReleaseEcho, which writes them in order (show) or drops them: what a step prints before
    // it is known whether the step counts.
    void HoldEcho();
    void ReleaseEcho(bool show);

private:
    std::vector<std::string> heldEcho;
    bool holding = false;
    void Append(const char* text, int length);
    void Echo(const char* text);
};

extern Console console;

struct CommandTable;
// CLS, which clears the console.
extern const CommandTable consoleCommands;
