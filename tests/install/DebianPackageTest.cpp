// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian package: CPack makes halvek2_<version>_amd64.deb with its library dependencies
// worked out from the program; unpacked into a scratch root, the installed game draws its
// first frame (a screenshot of it lands in the user's data folder), ends on SIGTERM the normal
// way and keeps its configuration in the user's folder.
#include "tests/install/ProgramRun.h"
#include "tests/tools/ToolRun.h"
#include "tests/DisplayGuard.h"

namespace {

const std::string kCpack = HALVEK_CPACK;
const std::string kPackageName = "halvek2_" HALVEK_VERSION "_amd64.deb";

TEST(DebianPackage, InstallsIntoAScratchRootAndRunsWithItsFilesInTheUsersFolders) {
    REQUIRE_DISPLAY();
    Scratch scratch;
    const ToolRun pack = RunTool(kCpack + " --config " + kBuild + "/CPackConfig.cmake -B " +
                                 scratch.path + "/out");
    ASSERT_EQ(pack.status, 0) << pack.output;
    const std::string deb = scratch / ("out/" + kPackageName);
    ASSERT_TRUE(fs::is_regular_file(deb)) << pack.output;

    const ToolRun depends = RunTool("dpkg-deb -f " + deb + " Depends");
    EXPECT_EQ(depends.status, 0);
    for (const char* library : {"libsdl2-2.0-0", "libopenal1", "libvorbisfile3", "libc6"}) {
        EXPECT_NE(depends.output.find(library), std::string::npos) << depends.output;
    }
    const ToolRun section = RunTool("dpkg-deb -f " + deb + " Section");
    EXPECT_EQ(section.output, "games\n");

    const std::string root = scratch / "root";
    const ToolRun unpack = RunTool("dpkg -x " + deb + " " + root);
    ASSERT_EQ(unpack.status, 0) << unpack.output;
    const std::string game = root + "/usr/bin/halvek2";
    ASSERT_TRUE(fs::is_regular_file(game));
    ASSERT_TRUE(fs::is_regular_file(root + "/usr/share/halvek2/data/levels/01.hlc"));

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
    EXPECT_FALSE(fs::exists(root + "/usr/share/halvek2/config.hbt"));
    EXPECT_FALSE(fs::exists(home + "/config.hbt"));
}

}  // namespace
