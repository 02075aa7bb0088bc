// SPDX-License-Identifier: GPL-3.0-or-later
// The progress record: its text form, reading and writing its file, the rules of a record,
// and the watcher that follows the live game.
//
// Sections: records; text; file; the live watcher.
#include "screens/Progress.h"

#include "base/AsideWriter.h"
#include "base/BoundedRead.h"
#include "base/Console.h"
#include "game/GameState.h"
#include "screens/Assists.h"
#include "screens/LiveGame.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include <sys/stat.h>

Progress progress;
char progressFile[4096] = "";

// ---- records -------------------------------------------------------------------------------

LevelRecord* LevelRecordOf(Progress& p, uint32_t level) {
    return level >= 1 && level <= kProgressLevels ? &p.levels[level - 1] : nullptr;
}

const LevelRecord* LevelRecordOf(const Progress& p, uint32_t level) {
    return level >= 1 && level <= kProgressLevels ? &p.levels[level - 1] : nullptr;
}

bool NoteLevelReached(Progress* p, uint32_t level) {
    if (level <= p->furthestLevel || LevelRecordOf(*p, level) == nullptr) {
        return false;
    }
    p->furthestLevel = level;
    return true;
}

namespace {

void SetDate(char (&to)[kProgressDateBytes], const char* date) {
    std::snprintf(to, sizeof to, "%s", date != nullptr ? date : "");
}

}  // namespace

bool NoteLevelFinished(Progress* p, uint32_t level, uint32_t ticks, uint32_t score, float air,
                       const char* date) {
    LevelRecord* r = LevelRecordOf(*p, level);
    if (r == nullptr) {
        return false;
    }
    bool better = false;
    if (ticks > 0 && (r->bestTicks == 0 || ticks < r->bestTicks)) {
        r->bestTicks = ticks;
        SetDate(r->ticksDate, date);
        better = true;
    }
    if (score > r->bestScore) {
        r->bestScore = score;
        SetDate(r->scoreDate, date);
        better = true;
    }
    if (air > r->mostAir) {
        r->mostAir = air;
        SetDate(r->airDate, date);
        better = true;
    }
    return better;
}

void MergeProgress(Progress* into, const Progress& other) {
    NoteLevelReached(into, other.furthestLevel);
    NoteScore(into, other.highScore);
    for (int i = 0; i < kProgressLevels; ++i) {
        LevelRecord& r = into->levels[i];
        const LevelRecord& o = other.levels[i];
        if (o.bestTicks > 0 && (r.bestTicks == 0 || o.bestTicks < r.bestTicks)) {
            r.bestTicks = o.bestTicks;
            SetDate(r.ticksDate, o.ticksDate);
        }
        if (o.bestScore > r.bestScore) {
            r.bestScore = o.bestScore;
            SetDate(r.scoreDate, o.scoreDate);
        }
        if (o.mostAir > r.mostAir) {
            r.mostAir = o.mostAir;
            SetDate(r.airDate, o.airDate);
        }
        if (r.assistedDate[0] == '\0') {
            SetDate(r.assistedDate, o.assistedDate);
        }
    }
}

bool NoteScore(Progress* p, uint32_t score) {
    if (score <= p->highScore) {
        return false;
    }
    p->highScore = score;
    return true;
}

void TodaysDate(char (&date)[kProgressDateBytes]) {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    if (localtime_r(&now, &local) == nullptr ||
        std::strftime(date, sizeof date, "%Y-%m-%d", &local) == 0) {
        date[0] = '\0';
    }
}

// ---- text ----------------------------------------------------------------------------------

namespace {

constexpr const char* kProgressMagic = "HALVEK2-PROGRESS";

bool Append(char* text, size_t capacity, size_t* used, const char* line) {
    const size_t length = std::strlen(line);
    if (*used + length + 1 > capacity) {
        return false;
    }
    std::memcpy(text + *used, line, length + 1);
    *used += length;
    return true;
}

// A date as the file keeps it: ten characters "YYYY-MM-DD", digits and dashes.
bool IsDate(const char* s) {
    if (std::strlen(s) != 10) {
        return false;
    }
    for (int i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? s[i] != '-' : (s[i] < '0' || s[i] > '9')) {
            return false;
        }
    }
    return true;
}

// An unsigned decimal of the whole word that fits in 32 bits.
bool ReadNumber(const char* word, uint32_t* out) {
    if (word[0] < '0' || word[0] > '9') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(word, &end, 10);
    if (errno != 0 || *end != '\0' || value > UINT32_MAX) {
        return false;
    }
    *out = static_cast<uint32_t>(value);
    return true;
}

bool ReadAir(const char* word, float* out) {
    if (word[0] < '0' || word[0] > '9') {
        return false;
    }
    char* end = nullptr;
    const float value = std::strtof(word, &end);
    if (*end != '\0' || !(value >= 0.0f && value <= 100.0f)) {
        return false;
    }
    *out = value;
    return true;
}

// Splits a line into at most four words; the count, or 5 when there are more.
int Words(char* line, char* (&words)[4]) {
    int count = 0;
    for (char* word = std::strtok(line, " "); word != nullptr; word = std::strtok(nullptr, " ")) {
        if (count == 4) {
            return 5;
        }
        words[count++] = word;
    }
    return count;
}

// One record line into p; false when it is not one.
bool ParseLine(char* line, Progress* p) {
    char* w[4] = {};
    const int count = Words(line, w);
    if (count == 0) {
        return true;  // an empty line
    }
    uint32_t number = 0;
    if (count == 2 && std::strcmp(w[0], "furthest") == 0) {
        return ReadNumber(w[1], &number) && number <= kProgressLevels &&
               ((p->furthestLevel = number), true);
    }
    if (count == 2 && std::strcmp(w[0], "highscore") == 0) {
        return ReadNumber(w[1], &p->highScore);
    }
    uint32_t level = 0;
    if (count == 3 && std::strcmp(w[0], "assisted") == 0) {
        LevelRecord* r = ReadNumber(w[1], &level) && IsDate(w[2]) ? LevelRecordOf(*p, level) : nullptr;
        return r != nullptr && ((SetDate(r->assistedDate, w[2])), true);
    }
    if (count != 4 || !ReadNumber(w[1], &level) || !IsDate(w[3])) {
        return false;
    }
    LevelRecord* r = LevelRecordOf(*p, level);
    if (r == nullptr) {
        return false;
    }
    if (std::strcmp(w[0], "time") == 0 && ReadNumber(w[2], &r->bestTicks) && r->bestTicks > 0) {
        SetDate(r->ticksDate, w[3]);
        return true;
    }
    if (std::strcmp(w[0], "score") == 0 && ReadNumber(w[2], &r->bestScore)) {
        SetDate(r->scoreDate, w[3]);
        return true;
    }
    if (std::strcmp(w[0], "air") == 0 && ReadAir(w[2], &r->mostAir)) {
        SetDate(r->airDate, w[3]);
        return true;
    }
    return false;
}

}  // namespace

int FormatProgress(const Progress& p, char* text, size_t capacity) {
    if (text == nullptr || capacity == 0) {
        return -1;
    }
    text[0] = '\0';
    size_t used = 0;
    char line[128];
    bool marks = false;
    for (const LevelRecord& r : p.levels) {
        marks = marks || r.assistedDate[0] != '\0';
    }
    std::snprintf(line, sizeof line, "%s %d\n", kProgressMagic, marks ? kProgressVersion : 1);
    bool ok = Append(text, capacity, &used, line);
    std::snprintf(line, sizeof line, "furthest %u\nhighscore %u\n", p.furthestLevel, p.highScore);
    ok = ok && Append(text, capacity, &used, line);
    for (uint32_t level = 1; ok && level <= kProgressLevels; ++level) {
        const LevelRecord& r = p.levels[level - 1];
        if (r.bestTicks > 0) {
            std::snprintf(line, sizeof line, "time %u %u %s\n", level, r.bestTicks, r.ticksDate);
            ok = ok && Append(text, capacity, &used, line);
        }
        if (r.bestScore > 0) {
            std::snprintf(line, sizeof line, "score %u %u %s\n", level, r.bestScore, r.scoreDate);
            ok = ok && Append(text, capacity, &used, line);
        }
        if (r.mostAir > 0.0f) {
            std::snprintf(line, sizeof line, "air %u %.2f %s\n", level, r.mostAir, r.airDate);
            ok = ok && Append(text, capacity, &used, line);
        }
        if (r.assistedDate[0] != '\0') {
            std::snprintf(line, sizeof line, "assisted %u %s\n", level, r.assistedDate);
            ok = ok && Append(text, capacity, &used, line);
        }
    }
    return ok ? static_cast<int>(used) : -1;
}

int ParseProgress(const char* text, size_t length, Progress* p) {
    *p = Progress();
    if (std::memchr(text, '\0', length) != nullptr) {
        return PROGRESS_DAMAGED;
    }
    const std::string all(text, length);
    size_t at = 0;
    bool first = true;
    Progress read;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) {
            return PROGRESS_DAMAGED;  // every line ends: a cut file is damaged
        }
        std::string line = all.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (first) {
            first = false;
            int version = 0;
            char magic[32] = "";
            char rest = 0;
            if (std::sscanf(line.c_str(), "%31s %d%c", magic, &version, &rest) != 2 ||
                std::strcmp(magic, kProgressMagic) != 0 || version < 1) {
                return PROGRESS_DAMAGED;
            }
            if (version > kProgressVersion) {
                return PROGRESS_FUTURE;
            }
            continue;
        }
        if (!ParseLine(line.data(), &read)) {
            return PROGRESS_DAMAGED;
        }
    }
    if (first) {
        return PROGRESS_DAMAGED;  // empty
    }
    *p = read;
    return PROGRESS_READ;
}

// ---- file ----------------------------------------------------------------------------------

namespace {

// Renames the file to "<path>.<what>-N", the first N with no file; the new name, or "".
std::string KeepAside(const char* path, const char* what) {
    for (int n = 1; n < 1000; ++n) {
        const std::string name = std::string(path) + "." + what + "-" + std::to_string(n);
        struct stat info;
        if (lstat(name.c_str(), &info) == 0) {
            continue;
        }
        if (std::rename(path, name.c_str()) == 0) {
            return name;
        }
        return "";
    }
    return "";
}

}  // namespace

int LoadProgress(const char* path, Progress* p) {
    *p = Progress();
    if (path == nullptr || path[0] == '\0') {
        return PROGRESS_NONE;
    }
    std::vector<uint8_t> bytes;
    const FileReadResult read = ReadBoundedFile(path, kMaxProgressFileBytes, FILE_NO_LINKS, &bytes);
    if (read.status == FILE_READ_MISSING) {
        return PROGRESS_NONE;
    }
    if (!read.Ok()) {
        char why[256];
        console.Printf("The progress file %s %s: starting afresh, it is left as it is", path,
                       read.Text(why, sizeof why));
        return PROGRESS_UNREADABLE;
    }
    const int result =
        ParseProgress(reinterpret_cast<const char*>(bytes.data()), bytes.size(), p);
    if (result == PROGRESS_READ) {
        return result;
    }
    const bool newer = result == PROGRESS_FUTURE;
    const std::string aside = KeepAside(path, newer ? "newer" : "damaged");
    if (aside.empty()) {
        console.Printf("The progress file %s is %s and could not be kept aside: %s", path,
                       newer ? "from a newer game" : "damaged", std::strerror(errno));
    } else {
        console.Printf("The progress file %s is %s: kept as %s, starting afresh", path,
                       newer ? "from a newer game" : "damaged", aside.c_str());
    }
    return result;
}

bool WriteProgress(const char* path, const Progress& p) {
    static char text[kMaxProgressFileBytes];
    const int length = FormatProgress(p, text, sizeof text);
    AsideWriter file;
    bool ok = length >= 0 && file.Begin(path, kUserFileMode) &&
              file.Write(text, static_cast<size_t>(length)) && file.Commit();
    if (!ok) {
        console.Printf("Could not save the progress to %s: %s", path,
                       length < 0 ? "too many records" : file.Reason());
        file.Abandon();
    }
    return ok;
}

bool SaveProgress() {
    if (progressFile[0] == '\0') {
        return false;
    }
    // Another copy of the game may have written its own bests since this one read the file:
    // the record written is the better of the two, field by field, so neither loses any.
    // A file that does not read as a record now is written over (it was kept aside when this
    // game read it, or it is the torn write of nothing: the aside writer leaves none).
    std::vector<uint8_t> bytes;
    const FileReadResult read =
        ReadBoundedFile(progressFile, kMaxProgressFileBytes, FILE_NO_LINKS, &bytes);
    if (read.Ok()) {
        static Progress onDisk;
        onDisk = Progress();
        if (ParseProgress(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &onDisk) ==
            PROGRESS_READ) {
            MergeProgress(&progress, onDisk);
        }
    }
    return WriteProgress(progressFile, progress);
}

void OpenLiveProgress(const char* path) {
    std::snprintf(progressFile, sizeof progressFile, "%s", path != nullptr ? path : "");
    LoadProgress(progressFile, &progress);
    // A high score an older game kept in config.hbt (its HIGHSCORE line has run by now) moves
    // into the record, which keeps the higher of the two.
    if (NoteScore(&progress, liveGame.highScore)) {
        SaveProgress();
    }
    liveGame.highScore = progress.highScore;
    liveGame.highScoreAtGameStart = progress.highScore;
    ResetProgressWatch();
}

// ---- the live watcher ------------------------------------------------------------------------

namespace {

// What the watcher saw of the live game after the last tick.
struct ProgressWatch {
    uint32_t levelStarts = 0;
    uint32_t levelNumber = 0;
    uint32_t levelTicks = 0;     // play ticks of the level's current attempt (not paused)
    uint32_t finishTicks = 0;    // its ticks when the finish was touched
    float finishAir = 0.0f;
    uint8_t finished = 0;        // the finish was touched in this attempt
    uint8_t assisted = 0;        // ... with an assist on
    uint8_t gameState = GAME_TITLE;
    uint8_t dirty = 0;           // the record changed since it was last written
    uint32_t ticks = 0;          // live ticks followed
    uint32_t scoreSavedAt = 0;   // the tick the last high score was written
    uint8_t scoreSaved = 0;      // a high score was written in this watch
};
ProgressWatch watch;

}  // namespace

void ResetProgressWatch() {
    watch = ProgressWatch();
}

void NoteLiveProgress(const GameState& g, bool record) {
    if (!record) {
        // A demo plays: the watcher only follows, so nothing of it counts later.
        ResetProgressWatch();
        watch.levelStarts = g.levelStarts;
        watch.levelNumber = g.levelNumber;
        watch.gameState = g.gameState;
        return;
    }
    bool save = false;
    if (g.levelNumber == watch.levelNumber + 1 && watch.finished) {
        // The finished level's count-down is over: its score is final.
        char date[kProgressDateBytes];
        TodaysDate(date);
        LevelRecord* r = LevelRecordOf(progress, watch.levelNumber);
        if (watch.assisted != 0 && r != nullptr) {
            SetDate(r->assistedDate, date);  // marked so, and no record of it
        } else {
            NoteLevelFinished(&progress, watch.levelNumber, watch.finishTicks, g.score,
                              watch.finishAir, date);
        }
        watch.finished = 0;
        save = true;
    }
    if (g.levelStarts != watch.levelStarts) {
        watch.levelStarts = g.levelStarts;
        watch.levelTicks = 0;
        watch.finished = 0;
        if (g.gameState == GAME_PLAY) {
            NoteLevelReached(&progress, g.levelNumber);
        }
        save = true;
    }
    watch.levelNumber = g.levelNumber;
    if (g.gameState == GAME_PLAY && g.orbitMode == 0 && watch.finished == 0) {
        ++watch.levelTicks;
        if (g.levelComplete != 0) {
            watch.finished = 1;
            watch.finishTicks = watch.levelTicks;
            watch.finishAir = g.air;
            watch.assisted = g.airDrain < 100 || AssistsMarkRuns() ? 1 : 0;
        }
    }
    // The high score is written the moment it is beaten; while it goes on rising (tick by
    // tick in a count-down) at most once a second, and the last rise with the next save.
    ++watch.ticks;
    watch.dirty = NoteScore(&progress, g.highScore) || watch.dirty;
    if (watch.dirty != 0 &&
        (watch.scoreSaved == 0 || watch.ticks - watch.scoreSavedAt >= kHighScoreSaveTicks)) {
        save = true;
    }
    if (g.gameState != watch.gameState) {
        watch.gameState = g.gameState;
        save = true;  // a game over or the end: the high score is kept
    }
    if (save) {
        if (watch.dirty != 0) {
            watch.scoreSaved = 1;
            watch.scoreSavedAt = watch.ticks;
        }
        watch.dirty = 0;
        SaveProgress();
    }
}
