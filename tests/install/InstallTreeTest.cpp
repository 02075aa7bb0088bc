// SPDX-License-Identifier: GPL-3.0-or-later
// The build installed as a Linux game is installed: the standard tree under a prefix with a
// menu entry, icons, an AppStream file and a manual page that their own tools accept, and a
// program that finds its data from its own place; and the self-contained folder that ./play
// runs, as its own install component.
#include "tests/install/ProgramRun.h"
#include "tests/tools/ToolRun.h"
#include "tests/DisplayGuard.h"

#include "tests/PngFile.h"

#include <cstdlib>
#include <cstring>

namespace {

const std::string kCmake = HALVEK_CMAKE;
const char* const kAppId = HALVEK_APP_ID;
const std::string kSource = HALVEK_SOURCE_DIR;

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
        std::string("share/applications/") + kAppId + ".desktop",
        std::string("share/metainfo/") + kAppId + ".metainfo.xml",
        "share/man/man6/halvek2.6",
        "share/icons/hicolor/scalable/apps/halvek2.svg",
        "share/doc/halvek2/COPYING",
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
        RunTool("desktop-file-validate " + prefix + "/share/applications/" + kAppId + ".desktop");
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
    EXPECT_NE(page.find("GPL-3.0-or-later"), std::string::npos);
    EXPECT_EQ(ReadText(prefix + "/share/doc/halvek2/COPYING"), ReadText(kSource + "/COPYING"));

    const ToolRun version = RunTool(prefix + "/bin/halvek2 --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "halvek2 " HALVEK_VERSION "\n");
}

TEST(InstallTree, AppStreamFileNamesTheLicenceAddressesAndTheGamesScreenshotsWithCaptions) {
    Scratch scratch;
    const std::string prefix = scratch / "usr";
    ASSERT_EQ(Install(prefix, "").status, 0);
    const std::string xml =
        ReadText(prefix + "/share/metainfo/" + kAppId + ".metainfo.xml");
    EXPECT_NE(xml.find("<project_license>GPL-3.0-or-later</project_license>"), std::string::npos);
    EXPECT_NE(xml.find("<url type=\"homepage\">https://"), std::string::npos);
    EXPECT_NE(xml.find("<url type=\"bugtracker\">https://"), std::string::npos);
    EXPECT_NE(xml.find("<content_rating type=\"oars-1.1\">"), std::string::npos);
    EXPECT_NE(xml.find(std::string("<launchable type=\"desktop-id\">") + kAppId + ".desktop"),
              std::string::npos);
    // Every picture it names is one of docs/screenshots, named once, right after a caption of
    // its own; the game's main screens are among them. (The folder holds more, such as the
    // leaderboard's pages, which a software centre does not show for the game.)
    int shots = 0;
    const std::string tail = "</image>";
    for (size_t end = xml.find(tail); end != std::string::npos; end = xml.find(tail, end + 1)) {
        const size_t start = xml.rfind("/screenshots/", end);
        ASSERT_NE(start, std::string::npos);
        const std::string file = xml.substr(start + 13, end - start - 13);
        const std::string image = "/screenshots/" + file + tail;
        ++shots;
        EXPECT_TRUE(fs::exists(kSource + "/docs/screenshots/" + file)) << file;
        EXPECT_EQ(xml.find(image, xml.find(image) + 1), std::string::npos) << image;
        const size_t caption = xml.rfind("<caption>", end);
        const size_t opened = xml.rfind("<screenshot", end);
        ASSERT_NE(caption, std::string::npos) << image;
        EXPECT_GT(caption, opened) << image;
        EXPECT_GT(xml.find("</caption>", caption), caption + 9 + 10) << image;  // not empty
    }
    for (const char* file : {"title.png", "play.png", "pause.png", "ending_won.png", "ending_game_over.png"}) {
        EXPECT_NE(xml.find(std::string("/screenshots/") + file + tail), std::string::npos) << file;
    }
    EXPECT_GT(shots, 4);
}

// The SVG icon is the same drawing as the painted PNGs: drawn at 256 pixels it matches the
// 256-pixel icon within a small mean difference per channel.
TEST(InstallTree, SvgIconMatchesThePaintedIcon) {
    if (RunTool("command -v rsvg-convert").status != 0) {
        GTEST_SKIP() << "rsvg-convert is not installed (scripts/setup installs it)";
    }
    Scratch scratch;
    const std::string prefix = scratch / "usr";
    ASSERT_EQ(Install(prefix, "").status, 0);
    const std::string drawn = scratch / "svg.png";
    const ToolRun draw = RunTool("rsvg-convert -w 256 -h 256 -o " + drawn + " " + prefix +
                                 "/share/icons/hicolor/scalable/apps/halvek2.svg");
    ASSERT_EQ(draw.status, 0) << draw.output;
    // Both read as RGB over the same background.
    Picture svg;
    Picture png;
    ASSERT_TRUE(ReadPng(drawn, &svg));
    ASSERT_TRUE(ReadPng(prefix + "/share/icons/hicolor/256x256/apps/halvek2.png", &png));
    ASSERT_EQ(svg.width, 256);
    ASSERT_EQ(png.width, 256);
    ASSERT_EQ(svg.rgb.size(), png.rgb.size());
    double difference = 0.0;
    for (size_t i = 0; i < svg.rgb.size(); ++i) {
        difference += std::abs(static_cast<int>(svg.rgb[i]) - static_cast<int>(png.rgb[i]));
    }
    EXPECT_LT(difference / static_cast<double>(svg.rgb.size()), 2.0);  // of 255
}

TEST(InstallFolder, IsSelfContainedAndStartsFromItsOwnFolder) {
    REQUIRE_DISPLAY();
    Scratch scratch;
    const std::string folder = scratch / "dist";
    const ToolRun install = Install(folder, "--component folder");
    ASSERT_EQ(install.status, 0) << install.output;
    for (const char* file : {"halvek2", "run-halvek2", "data/levels/01.hlc", "COPYING"}) {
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
