// SPDX-License-Identifier: GPL-3.0-or-later
// Stored plays ("demos"). The game is tick-deterministic, so a play is stored as its start
// state and the keys held in every play tick; played back through the same ticks it gives the
// same game. A demo is a text file a person can read and write by hand:
//
//   HALVEK2 DEMO 1                         magic and version
//   level 1                                the level number
//   file levels\01.hlc 9ae16a3b2f90d3c1    the level's file and the FNV-1a 64 of its bytes
//   lives 3                                lives at the first tick
//   score 0                                score at the first tick
//   random 1                               the shared random generator's state, decimal
//   airdrain 75                            version 2 only, optional: the air drained a tick,
//                                          in percent of the rules' own (an assist), 50..100
//   input
//   50 -                                   a tick count and the keys held: - for none, or
//   24 U                                   U D L R (arrows), J (jump), P (pause); optionally
//   30 UR 40000 32767                      the stick's x and y axes, 0..65535 each
//   hash 100 5be1c2d3a4b5c6d7              the game state's hash after tick 100 (any number)
//   expect completed                       completed, life-lost or game-over (optional)
//   end 2961                               the demo's length in ticks: the sum of the counts
//
// A demo made with the rules' own air drain is written as version 1 (as every demo before the
// assists), so older games read it; one with the air assist is version 2 with its airdrain
// line. Version 1 demos play by the rules' own drain, as they were made.
//
// Ticks are play ticks counted from 1, the first tick after the level's start. "#" starts a
// comment line; blank lines are ignored. The header lines come once each, in any order,
// before "input"; after "input" come the tick lines, hash lines and at most one expect line,
// and "end" is the last line. Anything else is refused with its line number.
#pragma once

#include "base/BoundedRead.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kDemoVersion = 2;         // the newest version read and written
constexpr uint32_t kDemoFirstVersion = 1;    // the oldest read
constexpr uint8_t kMinAirDrain = 50;         // the air assist's range, percent
constexpr uint8_t kFullAirDrain = 100;
constexpr int kDemoFileNameBytes = 64;
// An hour of play. Longer counts and totals are refused, which also bounds the tables.
constexpr uint32_t kMaxDemoTicks = 50 * 60 * 60;
constexpr uint32_t kMaxDemoLevel = 999;
constexpr int32_t kMaxDemoLives = 999;
// Larger demo files are refused before they are parsed.
constexpr size_t kMaxDemoFileBytes = 16 * 1024 * 1024;

// The keys a tick line can hold, as bits.
enum DemoKey : uint8_t {
    DEMO_KEY_UP = 0x01,
    DEMO_KEY_DOWN = 0x02,
    DEMO_KEY_LEFT = 0x04,
    DEMO_KEY_RIGHT = 0x08,
    DEMO_KEY_JUMP = 0x10,
    DEMO_KEY_PAUSE = 0x20,
};

// The flow event a demo must end with. Stored by name; the numbers are the table's order.
enum DemoExpect : uint8_t {
    DEMO_EXPECT_NONE = 0,
    DEMO_EXPECT_COMPLETED = 1,
    DEMO_EXPECT_LIFE_LOST = 2,
    DEMO_EXPECT_GAME_OVER = 3,
};

// "completed", "life-lost", "game-over"; "" for none or an unknown value.
const char* DemoExpectName(uint8_t expect);

// What is held during one tick.
struct DemoInput {
    uint8_t keys = 0;      // DemoKey bits
    uint8_t hasStick = 0;  // the stick's axes below are given
    uint16_t stickX = 0;   // 0..65535, 32767 about the middle
    uint16_t stickY = 0;
};

// `ticks` ticks in a row with the same input.
struct DemoRun {
    uint32_t ticks = 0;
    DemoInput input;
};

struct DemoHash {
    uint32_t tick = 0;  // after this tick, 1..end
    uint64_t hash = 0;
};

struct Demo {
    uint32_t level = 0;
    char file[kDemoFileNameBytes] = {};  // "levels\01.hlc"
    uint64_t fileHash = 0;
    int32_t lives = 0;
    uint32_t score = 0;
    uint32_t random = 0;
    uint8_t airDrain = kFullAirDrain;  // percent of the rules' air drain (version 2's airdrain)
    std::vector<DemoRun> runs;      // in tick order; their counts add up to end
    std::vector<DemoHash> hashes;   // in rising tick order
    uint8_t expect = DEMO_EXPECT_NONE;
    uint32_t end = 0;               // length in ticks

    void Clear();
    // Appends one tick of input: the last run grows when it holds the same input.
    void AppendTick(const DemoInput& input);
    // The input of tick t (1..end); none for a tick outside the demo.
    DemoInput InputAt(uint32_t tick) const;
};

// Why a demo was refused: the 1-based line (the line after the last one for something
// missing at the end) and what was wrong with it.
struct DemoError {
    int line = 0;
    char message[160] = {};
};

// Reads demo text. On failure returns false with the error filled in; `out` is then cleared.
bool ParseDemo(const char* text, size_t length, Demo* out, DemoError* error);
// Reads a demo file through the bounded reader (base/BoundedRead.h): a file that is missing,
// not a regular file, larger than kMaxDemoFileBytes or unreadable is refused with line 0 and
// the reason ("is not a regular file") as the message. The game's own demos are read with
// FILE_NO_LINKS (a link at the name is refused); the tools, given a path by a person, pass 0.
bool LoadDemo(const char* path, Demo* out, DemoError* error, unsigned readFlags = FILE_NO_LINKS);

// The demo as text: runs of the same input merged, and split where a hash line falls inside
// one, so each hash line follows the tick it was taken after.
std::string FormatDemo(const Demo& demo);
// Writes the text to path aside (base/AsideWriter.h: a new file made exclusively beside it,
// synced and renamed over it, never written through a link); false when that fails, with the
// errno in *error when given.
bool SaveDemo(const char* path, const Demo& demo, int* error = nullptr);

// The 64-bit FNV-1a hash (offset basis 0xcbf29ce484222325, prime 0x100000001b3).
uint64_t Fnv1a64(const uint8_t* bytes, size_t size);
// Continues a hash over more bytes.
uint64_t Fnv1a64Add(uint64_t hash, const void* bytes, size_t size);
constexpr uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ull;
