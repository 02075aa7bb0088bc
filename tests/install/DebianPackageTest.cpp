// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian packages: CPack makes halvek2 (the program, in /usr/games) and halvek2-data (the
// data, architecture-independent, in /usr/share/games/halvek2) from one build; lintian finds
// nothing in either, even pedantic; unpacked together into a scratch root, the installed game
// finds its data, draws its first frame (a screenshot of it lands in the user's data folder),
// ends on SIGTERM the normal way and keeps its configuration in the user's folder.
#include "tests/install/ProgramRun.h"
#include "tests/tools/ToolRun.h"
#include "tests/DisplayGuard.h"

namespace {

const std::string kCpack = HALVEK_CPACK;
const std::string kProgramPackage = "halvek2_" HALVEK_DEB_VERSION "_amd64.deb";
const std::string kDataPackage = "halvek2-data_" HALVEK_DEB_VERSION "_all.deb";

// The two packages made into the scratch folder's out/; false when CPack failed.
bool MakePackages(const Scratch& scratch, std::string* log) {
    const ToolRun pack = RunTool(kCpack + " --config " + kBuild + "/CPackConfig.cmake -B " +
                                 scratch.path + "/out");
    *log = pack.output;
    return pack.status == 0 && fs::is_regular_file(scratch / ("out/" + kProgramPackage)) &&
           fs::is_regular_file(scratch / ("out/" + kDataPackage));
}

std::string Field(const std::string& deb, const std::string& field) {
    return RunTool("dpkg-deb -f " + deb + " " + field).output;
}

TEST(DebianPackage, AreTheProgramAndItsDataInDebiansPlacesAndLintianFindsNothing) {
    Scratch scratch;
    std::string log;
    ASSERT_TRUE(MakePackages(scratch, &log)) << log;
    const std::string program = scratch / ("out/" + kProgramPackage);
    const std::string data = scratch / ("out/" + kDataPackage);

    const std::string depends = Field(program, "Depends");
    for (const char* library : {"libsdl2-2.0-0", "libopenal1", "libvorbisfile3", "libc6"}) {
        EXPECT_NE(depends.find(library), std::string::npos) << depends;
    }
    EXPECT_NE(depends.find("halvek2-data (= " HALVEK_DEB_VERSION ")"), std::string::npos)
        << depends;
    EXPECT_EQ(Field(program, "Architecture"), "amd64\n");
    EXPECT_EQ(Field(data, "Architecture"), "all\n");
    for (const std::string& deb : {program, data}) {
        EXPECT_EQ(Field(deb, "Section"), "games\n") << deb;
        EXPECT_EQ(Field(deb, "Version"), HALVEK_DEB_VERSION "\n") << deb;
        // xz, as Debian compresses its packages.
        const ToolRun members = RunTool("ar t " + deb);
        EXPECT_NE(members.output.find("data.tar.xz"), std::string::npos) << members.output;
        // Every description line within 80 columns.
        for (const std::string& line : Lines(Field(deb, "Description"))) {
            EXPECT_LE(line.size(), 80u) << line;
        }
    }

    const ToolRun programFiles = RunTool("dpkg-deb -c " + program);
    const ToolRun dataFiles = RunTool("dpkg-deb -c " + data);
    for (const char* file :
         {"./usr/games/halvek2", "./usr/share/man/man6/halvek2.6.gz",
          "./usr/share/doc/halvek2/copyright", "./usr/share/doc/halvek2/changelog.Debian.gz",
          "./usr/share/applications/" HALVEK_APP_ID ".desktop",
          "./usr/share/icons/hicolor/scalable/apps/halvek2.svg"}) {
        EXPECT_NE(programFiles.output.find(file), std::string::npos) << file;
    }
    for (const char* file :
         {"./usr/share/games/halvek2/data/levels/01.hlc", "./usr/share/doc/halvek2-data/copyright",
          "./usr/share/doc/halvek2-data/changelog.Debian.gz"}) {
        EXPECT_NE(dataFiles.output.find(file), std::string::npos) << file;
    }
    // Nothing of one package in the other, nothing in /usr/bin.
    EXPECT_EQ(programFiles.output.find("/data/"), std::string::npos);
    EXPECT_EQ(dataFiles.output.find("usr/games"), std::string::npos);
    EXPECT_EQ(programFiles.output.find("usr/bin"), std::string::npos);

    // The copyright file names the game's licence and the fonts' (DEP-5).
    const std::string root = scratch / "root";
    ASSERT_EQ(RunTool("dpkg -x " + program + " " + root).status, 0);
    const std::string copyright = ReadText(root + "/usr/share/doc/halvek2/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/"
                              "copyright-format/1.0/\n", 0), 0u);
    EXPECT_NE(copyright.find("License: GPL-3+\n"), std::string::npos);
    EXPECT_NE(copyright.find("License: Bitstream-Vera\n"), std::string::npos);

    // lintian, pedantic: no error, no warning, no pedantic tag in either package (overridden
    // tags are not shown; each override says why).
    if (RunTool("command -v lintian").status != 0) {
        GTEST_SKIP() << "lintian is not installed (scripts/setup installs it)";
    }
    for (const std::string& deb : {program, data}) {
        const ToolRun lint = RunTool("(lintian --pedantic --no-tag-display-limit " + deb +
                                     " 2>/dev/null)");
        EXPECT_EQ(lint.status, 0) << deb << "\n" << lint.output;
        EXPECT_EQ(lint.output, "") << deb;
    }
}

TEST(DebianPackage, InstallsIntoAScratchRootAndRunsWithItsFilesInTheUsersFolders) {
    REQUIRE_DISPLAY();
    Scratch scratch;
    std::string log;
    ASSERT_TRUE(MakePackages(scratch, &log)) << log;
    const std::string root = scratch / "root";
    for (const std::string& deb : {kProgramPackage, kDataPackage}) {
        const ToolRun unpack = RunTool("dpkg -x " + scratch.path + "/out/" + deb + " " + root);
        ASSERT_EQ(unpack.status, 0) << unpack.output;
    }
    const std::string game = root + "/usr/games/halvek2";
    ASSERT_TRUE(fs::is_regular_file(game));
    ASSERT_TRUE(fs::is_regular_file(root + "/usr/share/games/halvek2/data/levels/01.hlc"));

    // A player's home with nothing in it yet; started from the home folder, as a menu would.
    const std::string home = scratch / "home";
    fs::create_directories(home);
    const pid_t pid = StartProgram({game, "+SCREENSHOT"}, home,
                                   {{"HOME", home.c_str()},
                                    {"XDG_CONFIG_HOME", nullptr},
                                    {"XDG_DATA_HOME", nullptr}},
                                   scratch / "log");
    ASSERT_GT(pid, 0);
    // Its first frame is drawn: the screenshot asked for on the command line is written.
    const std::string shot = home + "/.local/share/halvek2/screenshots/halvek2-0001.png";
    EXPECT_TRUE(WaitForFile(shot, 60000)) << ReadText(scratch / "log");
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid, 30000), 0) << ReadText(scratch / "log");

    const std::vector<std::string> config = Lines(ReadText(home + "/.config/halvek2/config.hbt"));
    ASSERT_EQ(config.size(), 9u);
    EXPECT_EQ(config[3], "VID_FULL 0");
    EXPECT_EQ(config[5], "VID_SIZE 640,480");
    // The installed tree and the folder it was started from stay as they were.
    EXPECT_FALSE(fs::exists(root + "/usr/share/games/halvek2/config.hbt"));
    EXPECT_FALSE(fs::exists(home + "/config.hbt"));
}

}  // namespace
