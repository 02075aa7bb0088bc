// SPDX-License-Identifier: GPL-3.0-or-later
// The build installed as a Linux game is installed: the standard tree under a prefix with a
// menu entry, icons, an AppStream file and a manual page that their own tools accept, and a
// program that finds its data from its own place; and the self-contained folder that ./play
// runs, as its own install component.
#include "tests/install/ProgramRun.h"
#include "tests/tools/ToolRun.h"
#include "tests/DisplayGuard.h"

#include "tests/PngFile.h"

#include <cstring>

namespace {

const std::string kCmake = HALVEK_CMAKE;
const char* const kAppId = "io.github.zadazevoz.halvek2";

ToolRun Install(const std::string& prefix, const std::string& extra) {
    return RunTool(kCmake + " --install " + kBuild + " --prefix " + prefix + " " + extra);
}

TEST(InstallTree, HoldsTheGameItsMenuEntryIconsMetadataAndManualPage) {
    Scratch scratch;
    const std::string prefix = scratch / "usr";
    const ToolRun install = Install(prefix, "");
    ASSERT_EQ(install.status, 0) << install.output;

    const std::string files[] = {
        "bin/halvek2",
        "share/halvek2/data/levels/01.hlc",
        "share/halvek2/data/gui_font.tga",
        "share/applications/halvek2.desktop",
        std::string("share/metainfo/") + kAppId + ".metainfo.xml",
        "share/man/man6/halvek2.6",
    };
    for (const std::string& file : files) {
        EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;
    }
    // Nothing of the self-contained folder comes along.
    EXPECT_FALSE(fs::exists(prefix + "/run-halvek2"));
    EXPECT_FALSE(fs::exists(prefix + "/data"));
    EXPECT_FALSE(fs::exists(prefix + "/halvek2"));

    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::string icon = prefix + "/share/icons/hicolor/" + name + "/apps/halvek2.png";
        int width = 0;
        int height = 0;
        bool alpha = false;
        ASSERT_TRUE(PngSize(icon, &width, &height, &alpha)) << icon;
        EXPECT_EQ(width, size) << icon;
        EXPECT_EQ(height, size) << icon;
        EXPECT_TRUE(alpha) << icon;
    }

    const ToolRun desktop =
        RunTool("desktop-file-validate " + prefix + "/share/applications/halvek2.desktop");
    EXPECT_EQ(desktop.status, 0) << desktop.output;
    EXPECT_EQ(desktop.output, "");
    const ToolRun metainfo = RunTool("appstreamcli validate --no-net --pedantic " + prefix +
                                     "/share/metainfo/" + kAppId + ".metainfo.xml");
    EXPECT_EQ(metainfo.status, 0) << metainfo.output;
    // The manual page formats without a single warning.
    const ToolRun manual =
        RunTool("groff -man -ww -z -Tutf8 " + prefix + "/share/man/man6/halvek2.6");
    EXPECT_EQ(manual.status, 0) << manual.output;
    EXPECT_EQ(manual.output, "");
    const std::string page = ReadText(prefix + "/share/man/man6/halvek2.6");
    EXPECT_NE(page.find("\"halvek2 " HALVEK_VERSION "\""), std::string::npos);

    const ToolRun version = RunTool(prefix + "/bin/halvek2 --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "halvek2 " HALVEK_VERSION "\n");
}

TEST(InstallFolder, IsSelfContainedAndStartsFromItsOwnFolder) {
    REQUIRE_DISPLAY();
    Scratch scratch;
    const std::string folder = scratch / "dist";
    const ToolRun install = Install(folder, "--component folder");
    ASSERT_EQ(install.status, 0) << install.output;
    for (const char* file : {"halvek2", "run-halvek2", "data/levels/01.hlc"}) {
        EXPECT_TRUE(fs::is_regular_file(folder + "/" + file)) << file;
    }
    EXPECT_FALSE(fs::exists(folder + "/bin"));
    EXPECT_FALSE(fs::exists(folder + "/share"));
    // The start script runs the game in its folder from anywhere: the configuration lands
    // beside it.
    const int status = RunProgram({folder + "/run-halvek2", "+QUIT"}, scratch.path,
                                  {{"HOME", scratch.path.c_str()}}, scratch / "log");
    EXPECT_EQ(status, 0) << ReadText(scratch / "log");
    EXPECT_TRUE(fs::is_regular_file(folder + "/config.hbt"));
    EXPECT_FALSE(fs::exists(scratch / ".config"));
}

}  // namespace
