// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's folders form layers: a file reaches only files of its own folder and of the
// folders below it, and the headless core (base, resources, world, game) reaches neither GL,
// SDL, OpenAL, Vorbis nor X11. Every #include of every engine file is read and followed
// through the files it names, so a game/ file that reaches an OpenAL header through an audio/
// header is refused as surely as one that names it. At link level, the core's library uses no
// symbol that only the layers above define, and the replay tools link none of those libraries.
#include "tests/tools/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each folder with the folders it may include (besides itself).
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"base", {}},
    {"platform", {"base"}},
    {"resources", {"base"}},
    {"world", {"base", "resources"}},
    {"game", {"base", "resources", "world"}},
    {"audio", {"base", "resources"}},
    {"render", {"base", "platform", "resources", "world"}},
    {"screens", {"base", "platform", "resources", "world", "audio", "render", "game"}},
    // The level editor compiles levels with the location writer (formats/) and draws with
    // the screens' helpers.
    {"editor", {"base", "platform", "resources", "world", "audio", "render", "game", "screens", "formats"}},
    {"core", {"base", "platform", "resources", "world", "audio", "render", "game", "screens", "editor"}},
    // The writers share each format's header with its reader: resources/ (packages, TGA),
    // world/ (models, locations, lightmaps, flare lists), audio/ (WAV, the piano roll).
    {"formats", {"base", "resources", "world", "audio"}},
    // The leaderboard server plays runs through the headless core only.
    {"server", {"base", "resources", "world", "game"}},
};

// The headless core, and the server built on it: no window, GL, sound or X11 headers,
// directly or through another file.
const std::set<std::string> kHeadless = {"base", "resources", "world", "game", "server"};

bool IsPlatformHeader(const std::string& header) {
    for (const char* prefix : {"GL/", "SDL", "AL/", "vorbis/", "ogg/", "X11/"}) {
        if (header.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

struct Include {
    std::string header;  // as written
    int line = 0;
};

// Every engine file of the layered folders, by its path from the root ("game/Player.cpp").
std::map<std::string, std::vector<Include>> ReadIncludes(const fs::path& root) {
    const std::regex include(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
    std::map<std::string, std::vector<Include>> files;
    for (const auto& [folder, allowed] : kAllowed) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir)) {
            continue;  // a layer not made yet
        }
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const fs::path& p = entry.path();
            if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) {
                continue;
            }
            std::vector<Include>& list = files[fs::relative(p, root).generic_string()];
            std::ifstream in(p);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch m;
                if (std::regex_search(line, m, include)) {
                    list.push_back({m[1], number});
                }
            }
        }
    }
    return files;
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find('/'));
}

// The faults of one file: every header it reaches, directly or through engine headers, that
// its folder may not reach. Each fault names the chain that leads there.
void CheckReach(const std::string& start, const std::map<std::string, std::vector<Include>>& files,
                std::vector<std::string>* faults) {
    const std::string folder = FolderOf(start);
    const std::set<std::string>& allowed = kAllowed.at(folder);
    std::set<std::string> seen{start};
    std::vector<std::pair<std::string, std::string>> todo{{start, start}};  // file, chain
    while (!todo.empty()) {
        const auto [file, chain] = todo.back();
        todo.pop_back();
        for (const Include& inc : files.at(file)) {
            const std::string top = inc.header.substr(0, inc.header.find('/'));
            const std::string via = chain + ":" + std::to_string(inc.line) + " -> " + inc.header;
            if (kAllowed.count(top) != 0 && top != folder && allowed.count(top) == 0) {
                faults->push_back(via + " (a layer above " + folder + ")");
                continue;
            }
            if (kHeadless.count(folder) != 0 && IsPlatformHeader(inc.header)) {
                faults->push_back(via + " (no window, GL or sound in the headless core)");
                continue;
            }
            if (files.count(inc.header) != 0 && seen.insert(inc.header).second) {
                todo.push_back({inc.header, via});
            }
        }
    }
}

TEST(IncludeLayers, NoFileReachesALayerAboveIt) {
    const auto files = ReadIncludes(HALVEK_SOURCE_DIR);
    EXPECT_GT(files.size(), 100u);
    std::vector<std::string> faults;
    for (const auto& [path, includes] : files) {
        CheckReach(path, files, &faults);
    }
    for (const std::string& fault : faults) {
        ADD_FAILURE() << fault;
    }
}

// The checker itself, on a made-up tree: a direct and a transitive climb are both caught.
TEST(IncludeLayers, AClimbThroughAnotherHeaderIsCaught) {
    std::map<std::string, std::vector<Include>> files = {
        {"game/A.cpp", {{"game/B.h", 3}}},
        {"game/B.h", {{"world/C.h", 5}}},
        {"world/C.h", {{"audio/D.h", 7}}},
        {"audio/D.h", {{"AL/al.h", 9}}},
        {"game/E.cpp", {{"platform/Renderer.h", 2}}},
        {"world/F.cpp", {{"base/G.h", 1}}},
        {"base/G.h", {}},
    };
    std::vector<std::string> faults;
    for (const auto& [path, includes] : files) {
        CheckReach(path, files, &faults);
    }
    std::string all;
    for (const std::string& f : faults) {
        all += f + "\n";
    }
    EXPECT_NE(all.find("game/A.cpp:3 -> game/B.h:5 -> world/C.h:7 -> audio/D.h (a layer above game)"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("game/E.cpp:2 -> platform/Renderer.h (a layer above game)"), std::string::npos) << all;
    EXPECT_NE(all.find("world/C.h:7 -> audio/D.h (a layer above world)"), std::string::npos) << all;
    EXPECT_EQ(all.find("world/F.cpp"), std::string::npos) << all;
}

// The symbols (mangled names) a static library defines, or those it leaves undefined.
std::set<std::string> Symbols(const std::string& library, bool defined) {
    const ToolRun run = RunTool(std::string("nm --format=posix ") + (defined ? "--defined-only '" : "--undefined-only '") +
                                library + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    std::set<std::string> names;
    std::istringstream in(run.output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        std::string type;
        // Archive member headers ("lib.a[File.o]:") carry no type.
        if (!(fields >> name >> type) || name.back() == ':' || type.size() != 1) {
            continue;
        }
        names.insert(name);
    }
    return names;
}

TEST(LinkLayers, TheHeadlessCoreUsesNothingTheLayersAboveDefine) {
    const std::string bin = HALVEK_BINARY_DIR;
    const std::set<std::string> above = Symbols(bin + "/libhalvek.a", true);
    const std::set<std::string> coreDefines = Symbols(bin + "/libhalvek_sim.a", true);
    const std::set<std::string> coreNeeds = Symbols(bin + "/libhalvek_sim.a", false);
    ASSERT_GT(above.size(), 100u);
    ASSERT_GT(coreNeeds.size(), 10u);
    int faults = 0;
    for (const std::string& name : coreNeeds) {
        if (coreDefines.count(name) == 0 && above.count(name) != 0) {
            ADD_FAILURE() << "the headless core uses " << name << ", defined above it";
            ++faults;
        }
    }
    EXPECT_EQ(faults, 0);
}

TEST(LinkLayers, TheReplayToolsLinkNoWindowSoundOrVorbisLibrary) {
    const std::string bin = HALVEK_BINARY_DIR;
    for (const char* tool : {"tools/replay/replay", "tools/prove/prove"}) {
        const ToolRun run = RunTool("ldd '" + bin + "/" + tool + "'");
        ASSERT_EQ(run.status, 0) << tool << ": " << run.output;
        ASSERT_NE(run.output.find("libc.so"), std::string::npos) << run.output;
        for (const char* library : {"libSDL2", "libGL", "libGLU", "libopenal", "libvorbis", "libogg", "libX11",
                                    "libpng"}) {
            EXPECT_EQ(run.output.find(library), std::string::npos) << tool << " links " << library << "\n"
                                                                    << run.output;
        }
    }
}

}  // namespace
