// SPDX-License-Identifier: GPL-3.0-or-later
// The verifier over the headless core: every verification plays in a simulation of its own
// (a game state with its own locations, a demo session and a package system on the board's
// data folder, one set per thread), so any number of worker threads verify side by side.
//
// Sections: the level list - judging a play - VerifyRun.
#include "server/Verifier.h"

#include "base/Console.h"
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/LevelLoad.h"
#include "game/TimeAttack.h"
#include "resources/PackageSystem.h"
#include "server/LevelPicture.h"
#include "world/Location.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// The board's levels and data folder, set once by VerifierStart before any worker runs.
std::vector<BoardLevel> levels;
std::string dataFolder;

// What one thread verifies with: the files read through a package system of its own (its
// read buffer is its own), a simulation and a quiet demo session.
struct Verifying {
    PackageSystem files;
    Simulation sim{&files};
    DemoSession session;

    Verifying() {
        std::snprintf(files.folder, sizeof files.folder, "%s", dataFolder.c_str());
        session.quiet = 1;
    }
};

Verifying& ThisThreadsVerifying() {
    thread_local std::unique_ptr<Verifying> verifying;
    if (!verifying) {
        verifying = std::make_unique<Verifying>();
    }
    return *verifying;
}

// ---- the level list ----

// The location's name ("Level N" when it has none or cannot be read) and its picture.
void DescribeLevel(BoardLevel* level) {
    level->name = "Level " + std::to_string(level->number);
    auto location = std::make_unique<Location>();
    if (!location->Load(&packageSystem, level->file.c_str())) {
        return;
    }
    if (location->name[0] != '\0') {
        level->name = location->name;
    }
    level->picture = DrawLevelPicture(*location, &packageSystem);
}

std::string ReadText(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    *ok = in.good() || in.eof();
    return text.str();
}

// The proof's finish tick as the verifier measures it; 0 when there is none or it fails.
uint32_t ProofTicks(const std::string& proofsFolder, const BoardLevel& level) {
    if (proofsFolder.empty()) {
        return 0;
    }
    char name[16];
    std::snprintf(name, sizeof name, "%02u.hdm", level.number);
    bool ok = false;
    const std::string text = ReadText(proofsFolder + "/" + name, &ok);
    if (!ok || text.empty()) {
        return 0;
    }
    const Verdict verdict = VerifyRun(text, kDefaultVerifyTimeLimit, VERIFY_ANY_START);
    if (verdict.state != VERDICT_VERIFIED) {
        std::fprintf(stderr, "halvek2-board: the proof %s of level %u is refused: %s\n", name, level.number,
                     verdict.reason.c_str());
        return 0;
    }
    return verdict.timing.finishTick;
}

// ---- judging a play ----

struct Deadline {
    std::chrono::steady_clock::time_point at;
    const DemoSession* session = nullptr;
    bool passed = false;
};

bool BeforeDeadline(void* context) {
    Deadline* deadline = static_cast<Deadline*>(context);
    // The clock is read every 64 ticks: a tick takes microseconds.
    if ((deadline->session->tick & 63u) == 0 && std::chrono::steady_clock::now() > deadline->at) {
        deadline->passed = true;
    }
    return !deadline->passed;
}

Verdict Refused(const std::string& reason, int line = 0) {
    Verdict verdict;
    verdict.state = VERDICT_REFUSED;
    verdict.reason = reason;
    verdict.line = line;
    return verdict;
}

// The level the demo names, by its file's hash and number; null with the reason when none.
const BoardLevel* DemoLevel(const Demo& demo, std::string* reason) {
    const BoardLevel* byNumber = nullptr;
    for (const BoardLevel& level : levels) {
        if (level.hash == demo.fileHash) {
            if (level.number != demo.level || level.file != demo.file) {
                *reason = "unknown level: the demo names level " + std::to_string(demo.level) + " (" + demo.file +
                          ") with the file of level " + std::to_string(level.number);
                return nullptr;
            }
            return &level;
        }
        if (level.number == demo.level) {
            byNumber = &level;
        }
    }
    if (byNumber == nullptr) {
        *reason = "unknown level: the board has no level " + std::to_string(demo.level);
    } else {
        *reason = "level hash not one the board knows: " + HashText(demo.fileHash) + " is not the file of level " +
                  std::to_string(demo.level) + " (" + byNumber->hashText + ")";
    }
    return nullptr;
}

// The play that just ended, judged as the replay player judges it; a verified run also has
// to reach the finish.
std::string PlayFault(const Demo& demo, const Deadline& deadline) {
    const DemoSession& s = *deadline.session;
    if (deadline.passed) {
        return "the demo does not complete: its verification took longer than the board allows";
    }
    if (s.result == DEMO_RESULT_DIFFERS) {
        return "the demo does not complete: the game differs from the demo at tick " + std::to_string(s.differsAt);
    }
    if (s.result != DEMO_RESULT_ENDED) {
        return "the demo does not complete: the game left the level at tick " + std::to_string(s.tick) +
               ", before the demo's end at " + std::to_string(demo.end);
    }
    if (demo.expect != DEMO_EXPECT_NONE && s.outcome != demo.expect) {
        return std::string("the demo does not complete: it expects ") + DemoExpectName(demo.expect) +
               ", but it ended with " + (s.outcome != DEMO_EXPECT_NONE ? DemoExpectName(s.outcome) : "nothing");
    }
    if (s.outcome != DEMO_EXPECT_COMPLETED || s.finishTick == 0) {
        return std::string("the demo does not complete the level: it ended with ") +
               (s.outcome != DEMO_EXPECT_NONE ? DemoExpectName(s.outcome) : "nothing") + " at tick " +
               std::to_string(s.tick);
    }
    return "";
}

Verdict Judge(const std::string& demoText, double timeLimitSeconds, uint8_t startRule) {
    Demo demo;
    DemoError error;
    if (!ParseDemo(demoText.data(), demoText.size(), &demo, &error)) {
        return Refused("malformed: line " + std::to_string(error.line) + ": " + error.message, error.line);
    }
    std::string reason;
    const BoardLevel* level = DemoLevel(demo, &reason);
    if (level == nullptr) {
        return Refused(reason);
    }
    Verifying& v = ThisThreadsVerifying();
    char why[160];
    if (!CheckDemoLevel(&v.files, demo, why, sizeof why)) {
        return Refused(std::string("level hash not one the board knows: ") + why);
    }
    GameState& g = v.sim.state;
    g.Reset();
    const bool started = StartDemoPlayback(v.session, g, demo, "run");
    g.events.Clear();
    if (!started) {
        return Refused("unknown level: level " + std::to_string(demo.level) + " cannot be loaded");
    }
    Deadline deadline;
    deadline.session = &v.session;
    deadline.at = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(timeLimitSeconds));
    Verdict verdict;
    PlayDemoTimed(&verdict.timing, v.session, g, BeforeDeadline, &deadline);
    reason = PlayFault(demo, deadline);
    if (!reason.empty()) {
        return Refused(reason);
    }
    // Checked after the play, so a run is refused for its start only when it played well:
    // a seed chosen to suit the run is what it would have gained.
    char start[320];
    if (startRule == VERIFY_TIME_ATTACK_START && !StartsAsTimeAttack(demo, start, sizeof start)) {
        return Refused(start);
    }
    verdict.state = VERDICT_VERIFIED;
    verdict.levelHash = level->hashText;
    return verdict;
}

// The levels of the data folder, in number order, up to the first number with no file.
bool ListLevels(const std::string& levelsFolder, std::string* error) {
    console.echo = 0;  // the game's own lines stay in its console, not the board's log
    dataFolder = levelsFolder;
    std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "%s", levelsFolder.c_str());
    if (levelsFolder.size() >= sizeof packageSystem.folder || !packageSystem.FolderExists()) {
        *error = "the levels folder " + levelsFolder + " does not exist";
        return false;
    }
    levels.clear();
    for (uint32_t number = 1; number <= kMaxDemoLevel; ++number) {
        BoardLevel level;
        level.number = number;
        char file[kLevelPathBytes];
        LevelPath(number, file, sizeof file);
        level.file = file;
        if (!LevelFileHash(&packageSystem, number, &level.hash)) {
            break;
        }
        level.hashText = HashText(level.hash);
        DescribeLevel(&level);
        levels.push_back(level);
    }
    if (levels.empty()) {
        *error = "the levels folder " + levelsFolder + " holds no level (levels\\01.hlc)";
        return false;
    }
    return true;
}

}  // namespace

std::string HashText(uint64_t hash) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

bool VerifierStart(const std::string& levelsFolder, const std::string& proofsFolder, std::string* error) {
    if (!ListLevels(levelsFolder, error)) {
        return false;
    }
    for (BoardLevel& level : levels) {
        level.proofTicks = ProofTicks(proofsFolder, level);
    }
    return true;
}

const std::vector<BoardLevel>& VerifierLevels() {
    return levels;
}

const BoardLevel* VerifierLevel(const std::string& hashText) {
    for (const BoardLevel& level : levels) {
        if (level.hashText == hashText) {
            return &level;
        }
    }
    return nullptr;
}

Verdict VerifyRun(const std::string& demoText, double timeLimitSeconds, uint8_t startRule) {
    return Judge(demoText, timeLimitSeconds, startRule);
}
