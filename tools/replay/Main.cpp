// SPDX-License-Identifier: GPL-3.0-or-later
// replay: plays a demo through the game's own tick code with no window, no GL and no sound.
//
//   replay [--data DIR] [--record-hashes] [--quiet] [--time] DEMO.hdm
//
// It prints the game's flow lines, the demo's end line and, when the player reached the
// finish, the tick and the air left then. Exit status: 0 when the demo reached its end with
// every hash matching and its expect met; 1 when it did not (the reason is printed); 2 for a
// demo file that cannot be read, a missing level or a level file other than the one the demo
// was made on. --record-hashes plays it without comparing and writes the demo back with fresh
// hash lines taken every 50 ticks (and the level file's hash as it is now), for a level maker
// after a deliberate change; comment lines are not kept. --quiet prints only why a demo fails.
// --time also prints the run's time to the finish (m:ss.cc, ticks x 20 ms) and its splits
// (each key taken, the door opening), measured as the leaderboard server measures a run:
//
//   replay: time 0:59.22 (2961 ticks)
//   replay: split key 1 0:12.34 (617 ticks)
//   replay: split door 0:40.00 (2000 ticks)
//
// A custom level's demo (its file line "level.hlc", a proof made in the level editor) plays on
// the level.hlc beside the demo file, with the models and textures of the data folder.
#include "base/BoundedRead.h"
#include "base/Console.h"
#include "game/CustomLevels.h"
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/GameFlow.h"
#include "game/GameState.h"
#include "game/RunTiming.h"
#include "resources/DataFiles.h"
#include "resources/PackageSystem.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kExitPassed = 0;
constexpr int kExitFailed = 1;
constexpr int kExitRefused = 2;

struct Options {
    std::string data = "data";
    std::string demo;
    bool recordHashes = false;
    bool quiet = false;
    bool time = false;
};

bool quiet = false;

// The one demo this program plays, in a simulation of its own.
DemoSession session;

// After every tick: its flow lines printed; the playback goes on.
bool PrintLines(void* state) {
    PrintFlowLines(*static_cast<GameState*>(state));
    return true;
}

void PrintUsage(FILE* out) {
    std::fprintf(out, "usage: replay [--data DIR] [--record-hashes] [--quiet] [--time] DEMO.hdm\n");
}

// False (with the usage) for anything but the options and one demo file.
bool ParseOptions(int argc, char** argv, Options* options, bool* help) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0) {
            *help = true;
            return true;
        }
        if (std::strcmp(arg, "--data") == 0 && i + 1 < argc) {
            options->data = argv[++i];
        } else if (std::strcmp(arg, "--record-hashes") == 0) {
            options->recordHashes = true;
        } else if (std::strcmp(arg, "--quiet") == 0) {
            options->quiet = true;
        } else if (std::strcmp(arg, "--time") == 0) {
            options->time = true;
        } else if (arg[0] == '-' || !options->demo.empty()) {
            return false;
        } else {
            options->demo = arg;
        }
    }
    return !options->demo.empty();
}

// The demo's name in the game's lines: its file name without folder and extension.
std::string DemoName(const std::string& path) {
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    const size_t dot = name.rfind(".hdm");
    if (dot != std::string::npos && dot + 4 == name.size()) {
        name.resize(dot);
    }
    return name;
}

int Refuse(const std::string& what) {
    std::fprintf(stderr, "replay: %s\n", what.c_str());
    return kExitRefused;
}

// A failed demo: why, after the demo's file when only failures are printed.
int Failed(const std::string& path, const std::string& why) {
    std::printf("replay: %s%sfailed: %s\n", quiet ? path.c_str() : "", quiet ? ": " : "", why.c_str());
    return kExitFailed;
}

// The verdict on the playback that just ended.
int Verdict(const Demo& demo, const std::string& path) {
    const DemoSession& s = session;
    if (s.finishTick != 0 && !quiet) {
        std::printf("replay: finish at tick %u with air %.1f\n", s.finishTick, static_cast<double>(s.finishAir));
    }
    if (s.result == DEMO_RESULT_DIFFERS) {
        return Failed(path, "the game differs from the demo at tick " + std::to_string(s.differsAt));
    }
    if (s.result != DEMO_RESULT_ENDED) {
        return Failed(path, "the playback stopped at tick " + std::to_string(s.tick) + " before its end");
    }
    if (demo.expect != DEMO_EXPECT_NONE && s.outcome != demo.expect) {
        return Failed(path, std::string("expected ") + DemoExpectName(demo.expect) + ", but it ended with " +
                                (s.outcome != DEMO_EXPECT_NONE ? DemoExpectName(s.outcome) : "nothing"));
    }
    if (!quiet) {
        if (demo.expect != DEMO_EXPECT_NONE) {
            std::printf("replay: passed, %s\n", DemoExpectName(s.outcome));
        } else {
            std::printf("replay: passed\n");
        }
    }
    return kExitPassed;
}

// The run's time and splits; a run that never reached the finish has no time.
void PrintTiming(const RunTiming& timing) {
    if (timing.finishTick == 0) {
        std::printf("replay: no time: the run did not reach the finish\n");
        return;
    }
    std::printf("replay: time %s (%u ticks)\n", FormatRunTime(timing.finishTick).c_str(), timing.finishTick);
    for (size_t i = 0; i < timing.splits.size(); ++i) {
        const uint32_t tick = timing.splits[i].tick;
        std::printf("replay: split %s %s (%u ticks)\n", RunSplitName(timing, i).c_str(), FormatRunTime(tick).c_str(),
                    tick);
    }
}

// Writes the demo back with the hashes of this play and the level file's hash.
int WriteFreshHashes(const Options& options, Demo demo, int verdict) {
    if (session.result != DEMO_RESULT_ENDED) {
        std::printf("replay: the demo did not play to its end: %s is left as it was\n", options.demo.c_str());
        return kExitFailed;
    }
    demo.hashes = session.collected;
    if (!SaveDemo(options.demo.c_str(), demo)) {
        return Refuse("cannot write " + options.demo);
    }
    std::printf("replay: wrote %zu hash lines to %s\n", demo.hashes.size(), options.demo.c_str());
    return verdict;
}

// The play of a demo whose level is the level.hlc beside it, as the editor's proofs are.
int PlayCustomLevelDemo(const Options& options, Demo& demo, const std::string& name, GameState& g) {
    const size_t slash = options.demo.find_last_of('/');
    const std::string levelPath =
        (slash == std::string::npos ? std::string() : options.demo.substr(0, slash + 1)) + kCustomLevelDemoFile;
    std::vector<uint8_t> bytes;
    const FileReadResult read = ReadBoundedFile(levelPath.c_str(), kMaxLocationFileBytes, 0, &bytes);
    if (!read.Ok()) {
        char why[128];
        return Refuse(options.demo + ": " + levelPath + " " +
                      (read.status == FILE_READ_MISSING ? "is missing" : read.Text(why, sizeof why)));
    }
    if (Fnv1a64(bytes.data(), bytes.size()) != demo.fileHash) {
        if (!options.recordHashes) {
            return Refuse(options.demo + ": " + levelPath + " differs from the file it was made on");
        }
        demo.fileHash = Fnv1a64(bytes.data(), bytes.size());
    }
    std::string error;
    const bool started = StartCustomLevel(g, bytes, nullptr, &error) && ContinueWithDemo(session, g, demo, name.c_str());
    PrintLines(&g);
    g.events.Clear();
    if (!started) {
        return Refuse(options.demo + ": its level cannot be started" + (error.empty() ? "" : ": " + error));
    }
    RunTiming timing;
    PlayDemoTimed(&timing, session, g, PrintLines, &g);
    const int verdict = Verdict(demo, options.demo);
    if (options.time) {
        PrintTiming(timing);
    }
    return options.recordHashes ? WriteFreshHashes(options, demo, verdict) : verdict;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool help = false;
    if (!ParseOptions(argc, argv, &options, &help)) {
        PrintUsage(stderr);
        return kExitRefused;
    }
    if (help) {
        PrintUsage(stdout);
        return kExitPassed;
    }
    quiet = options.quiet;
    console.echo = quiet ? 0 : 1;
    std::snprintf(packageSystem.folder, sizeof packageSystem.folder, "%s", options.data.c_str());
    if (!packageSystem.FolderExists()) {
        return Refuse("the data folder " + options.data + " does not exist");
    }
    Demo demo;
    DemoError error;
    if (!LoadDemo(options.demo.c_str(), &demo, &error, 0)) {
        return Refuse(options.demo + (error.line > 0 ? ": line " + std::to_string(error.line) + ": " : ": ") +
                      error.message);
    }
    static Simulation sim(&packageSystem);
    GameState& g = sim.state;
    const std::string name = DemoName(options.demo);
    session.freshHashes = options.recordHashes ? 1 : 0;
    if (std::strcmp(demo.file, kCustomLevelDemoFile) == 0) {
        return PlayCustomLevelDemo(options, demo, name, g);
    }
    // The level file is checked against the demo while the level loads.
    char why[160];
    DemoStart start = StartCheckedDemoPlayback(session, g, demo, name.c_str(), why, sizeof why);
    if (start == DEMO_START_REFUSED) {
        if (!options.recordHashes || std::strstr(why, "missing") != nullptr) {
            return Refuse(options.demo + ": " + why);
        }
        // A deliberate change of the level: the demo takes the file as it is now.
        LevelFileHash(&packageSystem, demo.level, &demo.fileHash);
        g.events.Clear();
        start = StartDemoPlayback(session, g, demo, name.c_str()) ? DEMO_START_PLAYING : DEMO_START_NOT_LOADED;
    }
    PrintLines(&g);
    g.events.Clear();
    if (start != DEMO_START_PLAYING) {
        return Refuse(options.demo + ": its level cannot be loaded");
    }
    RunTiming timing;
    PlayDemoTimed(&timing, session, g, PrintLines, &g);
    const int verdict = Verdict(demo, options.demo);
    if (options.time) {
        PrintTiming(timing);
    }
    if (options.recordHashes) {
        return WriteFreshHashes(options, demo, verdict);
    }
    return verdict;
}
