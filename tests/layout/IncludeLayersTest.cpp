// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's folders form layers: a file includes only files of its own folder and of the
// folders below it, and the folders that must run without a GL context or a window (base,
// world, game) include neither GL nor SDL. Every #include of every engine file is read and
// checked against the table of allowed directions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each folder with the folders it may include (besides itself).
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"base", {}},
    {"platform", {"base"}},
    {"resources", {"base", "platform"}},
    {"world", {"base", "resources"}},
    {"audio", {"base", "resources"}},
    {"render", {"base", "platform", "resources", "world"}},
    {"game", {"base", "resources", "world", "audio", "platform"}},
    {"screens", {"base", "platform", "resources", "world", "audio", "render", "game"}},
    {"core", {"base", "platform", "resources", "world", "audio", "render", "game", "screens"}},
    // The writers share each format's header with its reader: resources/ (packages, TGA),
    // world/ (models, locations, lightmaps, flare lists), audio/ (WAV, the piano roll).
    {"formats", {"base", "resources", "world", "audio"}},
};

// Folders whose code runs in headless programs: no GL, no SDL, no OpenAL headers.
const std::set<std::string> kNoWindow = {"base", "world", "game"};

bool IsWindowHeader(const std::string& header) {
    return header.rfind("GL/", 0) == 0 || header.rfind("SDL", 0) == 0 ||
           header.rfind("AL/", 0) == 0;
}

TEST(IncludeLayers, NoFileIncludesALayerAboveIt) {
    const fs::path root = HALVEK_SOURCE_DIR;
    const std::regex include(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
    std::vector<std::string> faults;
    int files = 0;
    for (const auto& [folder, allowed] : kAllowed) {
        const fs::path dir = root / folder;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() ||
                (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")) {
                continue;
            }
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) {
                    continue;
                }
                const std::string header = m[1];
                const std::string top = header.substr(0, header.find('/'));
                const std::string where = folder + "/" + name + ":" + std::to_string(number);
                if (kAllowed.count(top) != 0 && top != folder && allowed.count(top) == 0) {
                    faults.push_back(where + " includes " + header + " (a layer above)");
                }
                if (kNoWindow.count(folder) != 0 && IsWindowHeader(header)) {
                    faults.push_back(where + " includes " + header + " (no GL or SDL here)");
                }
            }
        }
    }
    EXPECT_GT(files, 50);
    for (const std::string& fault : faults) {
        ADD_FAILURE() << fault;
    }
}

}  // namespace
