// SPDX-License-Identifier: GPL-3.0-or-later
// Where the player's files go: the working folder under plain names when it is writable and
// the copy is not installed; otherwise the XDG folders (absolute variables only, else the
// home's defaults); and at start-up the user's configuration folder is made, a script left in
// the game's folder runs while the user's folder has none of its own, and the first console
// lines name the folders.
#include "core/UserFiles.h"

#include "base/Console.h"
#include "core/ConfigWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct FolderCase {
    const char* label;
    bool writable;
    bool installed;
    const char* configHome;
    const char* dataHome;
    const char* home;
    int result;
    bool inWorkingFolder;
    const char* configScript;
    const char* autoexec;
    const char* demos;
    const char* screenshots;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.label; }

class UserFolderChoice : public ::testing::TestWithParam<FolderCase> {};

TEST_P(UserFolderChoice, PutsEachFileWhereItBelongs) {
    const FolderCase& c = GetParam();
    UserFolderInputs in;
    in.workingFolderWritable = c.writable;
    in.installedCopy = c.installed;
    in.configHome = c.configHome;
    in.dataHome = c.dataHome;
    in.home = c.home;
    UserFiles files;
    std::snprintf(files.configScript, sizeof(files.configScript), "left over");
    EXPECT_EQ(ChooseUserFolders(in, &files), c.result);
    EXPECT_EQ(files.inWorkingFolder, c.inWorkingFolder ? 1 : 0);
    EXPECT_STREQ(files.configScript, c.configScript);
    EXPECT_STREQ(files.autoexecScript, c.autoexec);
    // Without a folder to write to, the scripts left in the working folder still run.
    EXPECT_STREQ(files.configToRun, c.result != 0 ? c.configScript : "config.hbt");
    EXPECT_STREQ(files.autoexecToRun, c.result != 0 ? c.autoexec : "autoexec.hbt");
    EXPECT_STREQ(files.demoFolder, c.demos);
    EXPECT_STREQ(files.screenshotFolder, c.screenshots);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserFolderChoice,
    ::testing::Values(
        FolderCase{"WritableFolder", true, false, "/x/cfg", "/x/data", "/home/p", 1, true,
                   "config.hbt", "autoexec.hbt", "demos/", "screenshots/"},
        FolderCase{"UnwritableUsesTheHomeDefaults", false, false, nullptr, nullptr, "/home/p", 1,
                   false, "/home/p/.config/halvek2/config.hbt",
                   "/home/p/.config/halvek2/autoexec.hbt", "/home/p/.local/share/halvek2/demos/",
                   "/home/p/.local/share/halvek2/screenshots/"},
        FolderCase{"InstalledEvenWhenWritable", true, true, nullptr, nullptr, "/root", 1, false,
                   "/root/.config/halvek2/config.hbt", "/root/.config/halvek2/autoexec.hbt",
                   "/root/.local/share/halvek2/demos/", "/root/.local/share/halvek2/screenshots/"},
        FolderCase{"XdgVariables", false, true, "/x/cfg", "/x/data/", "/home/p", 1, false,
                   "/x/cfg/halvek2/config.hbt", "/x/cfg/halvek2/autoexec.hbt",
                   "/x/data/halvek2/demos/", "/x/data/halvek2/screenshots/"},
        FolderCase{"RelativeAndEmptyVariablesAreIgnored", false, true, "cfg", "", "/home/p", 1,
                   false, "/home/p/.config/halvek2/config.hbt",
                   "/home/p/.config/halvek2/autoexec.hbt", "/home/p/.local/share/halvek2/demos/",
                   "/home/p/.local/share/halvek2/screenshots/"},
        FolderCase{"VariablesWithoutAHome", false, true, "/x/cfg", "/x/data", nullptr, 1, false,
                   "/x/cfg/halvek2/config.hbt", "/x/cfg/halvek2/autoexec.hbt",
                   "/x/data/halvek2/demos/", "/x/data/halvek2/screenshots/"},
        // Without a folder of the user's nothing is to be written, least of all beside the
        // program: the names to write are empty.
        FolderCase{"NoHomeSavesNothing", false, true, nullptr, "/x/data", nullptr, 0, false, "",
                   "", "", ""},
        FolderCase{"UnwritableWithoutAHomeSavesNothing", false, false, nullptr, nullptr, nullptr,
                   0, false, "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// An XDG folder too long for the path buffers (over 4 KB) is no folder at all: nothing is to
// be written, neither there nor in the working folder (an installed copy's install tree).
TEST(UserFolderChoice, AFolderTooLongForAPathSavesNothing) {
    const std::string deep = "/" + std::string(kUserPathBytes - 10, 'd');
    const std::string deeper = "/" + std::string(kUserPathBytes + 100, 'd');
    for (const std::string* configHome : {&deep, &deeper}) {
        for (bool installed : {false, true}) {
            UserFolderInputs in;
            in.workingFolderWritable = installed;
            in.installedCopy = installed;
            in.configHome = configHome->c_str();
            in.home = "/home/p";
            UserFiles files;
            EXPECT_EQ(ChooseUserFolders(in, &files), 0);
            EXPECT_EQ(files.inWorkingFolder, 0);
            EXPECT_STREQ(files.configScript, "");
            EXPECT_STREQ(files.demoFolder, "");
            EXPECT_STREQ(files.screenshotFolder, "");
        }
    }
}

bool LogHas(const std::string& text) {
    for (const auto& line : console.log) {
        if (text == line) {
            return true;
        }
    }
    return false;
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A start-up as an installed copy, in a game folder of a scratch folder, with the XDG
// variables pointing inside it; everything is put back at the end.
class InstalledStart : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/halvek2_userfiles_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        fs::create_directories(root + "/game");
        ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
        ASSERT_EQ(chdir((root + "/game").c_str()), 0);
        setenv("XDG_CONFIG_HOME", (root + "/cfg").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
        userFiles.installedCopy = 1;
        console.Clear();
    }
    void TearDown() override {
        userFiles = UserFiles();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(chdir(previous), 0);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string root;
    char previous[4096] = {};
};

TEST_F(InstalledStart, MakesTheConfigFolderAndNamesTheFolders) {
    SetUpUserFiles();
    EXPECT_TRUE(fs::is_directory(root + "/cfg/halvek2"));
    struct stat info;
    ASSERT_EQ(stat((root + "/cfg/halvek2").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(std::string(userFiles.configToRun), root + "/cfg/halvek2/config.hbt");
    EXPECT_EQ(std::string(userFiles.autoexecToRun), root + "/cfg/halvek2/autoexec.hbt");
    EXPECT_TRUE(LogHas("Settings and scripts in " + root + "/cfg/halvek2/"));
    EXPECT_TRUE(LogHas("Screenshots in " + root + "/share/halvek2/screenshots/"));
    // The screenshots folder is made by the first screenshot, not at start-up.
    EXPECT_FALSE(fs::exists(root + "/share"));
}

TEST_F(InstalledStart, RunsScriptsLeftInTheGameFolderUntilTheUserHasTheirOwn) {
    Write("config.hbt", "VID_SIZE 800,600\r\n");
    Write("autoexec.hbt", "DEBUG 1\r\n");
    SetUpUserFiles();
    EXPECT_STREQ(userFiles.configToRun, "config.hbt");
    EXPECT_STREQ(userFiles.autoexecToRun, "autoexec.hbt");
    // The configuration is still written to the user's folder.
    EXPECT_EQ(std::string(userFiles.configScript), root + "/cfg/halvek2/config.hbt");
    EXPECT_TRUE(LogHas(
        "No config.hbt in the user's folder yet: running the one in the game's folder"));

    Write(root + "/cfg/halvek2/config.hbt", "VID_SIZE 1024,768\r\n");
    SetUpUserFiles();
    EXPECT_EQ(std::string(userFiles.configToRun), root + "/cfg/halvek2/config.hbt");
    EXPECT_STREQ(userFiles.autoexecToRun, "autoexec.hbt");
    // Nothing in the game's folder was touched.
    EXPECT_TRUE(fs::is_regular_file("config.hbt"));
}

// An installed copy whose XDG_CONFIG_HOME is longer than a path can be: start-up says the
// settings will not be saved, and the exit's save writes nothing, least of all into the
// install tree it runs in.
TEST_F(InstalledStart, AnOverlongConfigHomeWritesNothingBesideTheProgram) {
    const std::string deep = "/" + std::string(kUserPathBytes + 100, 'd');
    setenv("XDG_CONFIG_HOME", deep.c_str(), 1);
    SetUpUserFiles();
    EXPECT_TRUE(LogHas("No usable folder for the player's files: settings will not be saved"));
    EXPECT_EQ(SaveConfiguration(), 0);
    EXPECT_TRUE(fs::is_empty(root + "/game"));
}

}  // namespace
