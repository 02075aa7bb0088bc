// SPDX-License-Identifier: GPL-3.0-or-later
// Every source file of the checkout names its licence in an SPDX line near its top, so a file
// added later cannot ship without one: code, build files, scripts, the packaging templates and
// the tools' inputs that take comments. The AppStream template carries the licence of the
// metadata it declares instead. The licence text itself is COPYING.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = HALVEK_SOURCE_DIR;
const char* const kLicence = "GPL-3.0-or-later";

std::string Head(const fs::path& path, int lines) {
    std::ifstream in(path, std::ios::binary);
    std::string head;
    std::string line;
    for (int i = 0; i < lines && std::getline(in, line); ++i) {
        head += line + "\n";
    }
    return head;
}

bool HasShebang(const fs::path& path) { return Head(path, 1).rfind("#!", 0) == 0; }

// Templates of formats that have no comments: the Debian changelog and the DEP-5 copyright
// file (which names the licences itself).
const std::set<std::string> kNoComments = {"packaging/changelog.Debian.in",
                                           "packaging/copyright.in"};

// A file of source: by its name, or a script by its first line. Levels, routes, proofs,
// pictures and fuzz seeds are data (the copyright file covers them).
bool IsSource(const fs::path& relative) {
    static const std::set<std::string> kinds = {".cpp", ".h", ".c", ".cmake", ".in",
                                                ".desktop", ".svg", ".supp", ".sh"};
    const std::string name = relative.filename().string();
    if (kNoComments.count(relative.generic_string()) > 0) {
        return false;
    }
    if (name == "CMakeLists.txt" || name.rfind("lintian-overrides.", 0) == 0) {
        return true;
    }
    return kinds.count(relative.extension().string()) > 0 || HasShebang(kSource / relative);
}

// The files git tracks, or every file under the source folder when it is no git checkout.
std::vector<fs::path> TrackedFiles() {
    std::vector<fs::path> files;
    const std::string command = "git -C '" + kSource.string() + "' ls-files 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::string name = line;
            while (!name.empty() && name.back() == '\n') {
                name.pop_back();
            }
            if (!name.empty() && fs::is_regular_file(kSource / name)) {
                files.emplace_back(name);
            }
        }
        if (pclose(pipe) == 0 && !files.empty()) {
            return files;
        }
    }
    files.clear();
    for (auto it = fs::recursive_directory_iterator(kSource); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.rfind("build", 0) == 0 || name == "dist" ||
                                   name[0] == '.' || name == "data")) {
            it.disable_recursion_pending();
        } else if (it->is_regular_file()) {
            files.push_back(fs::relative(it->path(), kSource));
        }
    }
    return files;
}

TEST(LicenceLine, EverySourceFileNamesItsLicenceAtItsTop) {
    int checked = 0;
    for (const fs::path& file : TrackedFiles()) {
        if (!IsSource(file)) {
            continue;
        }
        ++checked;
        const std::string head = Head(kSource / file, 3);
        std::string wanted = kLicence;
        if (file.filename().string().find(".metainfo.xml") != std::string::npos) {
            // The metadata's own licence, as the file declares it.
            std::stringstream whole;
            whole << std::ifstream(kSource / file).rdbuf();
            const std::string text = whole.str();
            const size_t at = text.find("<metadata_license>");
            ASSERT_NE(at, std::string::npos) << file;
            const size_t from = at + std::string("<metadata_license>").size();
            wanted = text.substr(from, text.find('<', from) - from);
        }
        EXPECT_NE(head.find("SPDX-License-Identifier: " + wanted), std::string::npos)
            << file << " has no \"SPDX-License-Identifier: " << wanted
            << "\" line in its first three lines";
    }
    EXPECT_GT(checked, 100);
}

TEST(LicenceLine, TheLicenceTextIsInTheCheckout) {
    std::stringstream text;
    text << std::ifstream(kSource / "COPYING").rdbuf();
    EXPECT_EQ(text.str().find("GNU GENERAL PUBLIC LICENSE"), 20u);
    EXPECT_NE(text.str().find("Version 3, 29 June 2007"), std::string::npos);
}

}  // namespace
