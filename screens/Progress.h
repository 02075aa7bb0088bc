// SPDX-License-Identifier: GPL-3.0-or-later
// The player's saved progress: the furthest level reached, the high score and, per level, the
// best completion time (in ticks), the best score and the most air left, each with the date
// it was made. Only the live game played by the player writes it (NoteLiveProgress); demos,
// replays and other simulations never do.
//
// The file ("progress.txt", in the user's state folder or the game's own folder, chosen with
// the other user files) is text, one record per line, written aside and renamed with fsync:
//
//   HALVEK2-PROGRESS 1              identity and version (first line)
//   furthest 3                      the furthest level reached (1 = only the first)
//   highscore 12500
//   time 2 2811 2026-12-18          level, ticks, date   (best completion time)
//   score 2 4370 2026-12-18         level, score, date   (best score at the level's end)
//   air 2 41.25 2026-12-18          level, air, date     (most air left at the finish)
//   assisted 3 2026-12-18           level, date          (finished with an assist: no record)
//
// A record with no assisted line is written as version 1, as older games read it; one with
// them as version 2.
//
// A file that cannot be read as this version (damaged, or written by a newer game) is kept
// aside under a new name with a console line saying so, and a fresh record starts.
//
// Interface for the other screens (level select, time attack, records):
//   progress                        the record in memory, read at start-up
//   LevelRecordOf(progress, n)      the records of level n, or null beyond the table
//   NoteLevelFinished(...)          offers a finished level's results; true if any is a record
//   SaveProgress()                  writes the record to its file (after a change)
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kProgressVersion = 2;          // the newest read and written
constexpr int kProgressLevels = 100;         // levels 1 to 100 keep records
constexpr size_t kMaxProgressFileBytes = 64 * 1024;
constexpr int kProgressDateBytes = 11;       // "YYYY-MM-DD"
constexpr uint32_t kHighScoreSaveTicks = 50; // a rising high score is written at most once a second

struct LevelRecord {
    uint32_t bestTicks = 0;   // 0: not finished yet
    uint32_t bestScore = 0;
    float mostAir = 0.0f;
    char ticksDate[kProgressDateBytes] = "";
    char scoreDate[kProgressDateBytes] = "";
    char airDate[kProgressDateBytes] = "";
    char assistedDate[kProgressDateBytes] = "";  // "": never finished with an assist
};

struct Progress {
    uint32_t furthestLevel = 0;  // 0: no progress yet (Continue is not offered)
    uint32_t highScore = 0;
    LevelRecord levels[kProgressLevels];  // [0] is level 1
};

enum ProgressReadResult : int {
    PROGRESS_NONE = 0,     // no file: a fresh record
    PROGRESS_READ = 1,
    PROGRESS_DAMAGED = 2,  // kept aside, a fresh record
    PROGRESS_FUTURE = 3,   // a newer version: kept aside, a fresh record
    PROGRESS_UNREADABLE = 4,  // there but not readable (not a regular file, too large, denied)
};

extern Progress progress;
// Where the record is kept; "" when it cannot be kept (nothing is written).
extern char progressFile[4096];

LevelRecord* LevelRecordOf(Progress& p, uint32_t level);
const LevelRecord* LevelRecordOf(const Progress& p, uint32_t level);

// The text of a record; its length, or -1 when it does not fit.
int FormatProgress(const Progress& p, char* text, size_t capacity);
// Reads a record's text; PROGRESS_READ, PROGRESS_DAMAGED or PROGRESS_FUTURE (p is left fresh
// unless the whole text is good).
int ParseProgress(const char* text, size_t length, Progress* p);

// Reads the file into p. A damaged or newer file is renamed to "<path>.damaged-N" or
// "<path>.newer-N" (the first N free) with a console line; an unreadable one is named.
int LoadProgress(const char* path, Progress* p);
// Writes p to the file aside; false with a console line naming the file and the reason.
bool WriteProgress(const char* path, const Progress& p);
// The live record to its file, merged first with the record the file holds now (another copy
// of the game may have written it); does nothing when there is no file to keep it in.
bool SaveProgress();

// A level reached (its start): the furthest level rises. True when it did.
bool NoteLevelReached(Progress* p, uint32_t level);
// A finished level's results on the date; every result better than the record replaces it.
// True when any did.
bool NoteLevelFinished(Progress* p, uint32_t level, uint32_t ticks, uint32_t score, float air,
                       const char* date);
// Takes in another record: the furthest level, the high score and every level's bests, each
// the better of the two (with its date).
void MergeProgress(Progress* into, const Progress& other);
// A score; the high score rises to it. True when it did.
bool NoteScore(Progress* p, uint32_t score);
// Today's date as "YYYY-MM-DD" (local time).
void TodaysDate(char (&date)[kProgressDateBytes]);

// Start-up, after config.hbt has run: reads the record from path ("" keeps none), takes in a
// high score an old config.hbt gave, and gives the live game the record's high score.
void OpenLiveProgress(const char* path);

struct GameState;
// Once after every live tick: follows the state's level starts, finishes and score, and saves
// the record at a level's start and end and when the game ends. With record false (a demo
// plays the tick) it only follows, so nothing a demo does is ever recorded.
void NoteLiveProgress(const GameState& g, bool record);
// Forgets what the watcher saw (a new state, a test).
void ResetProgressWatch();
