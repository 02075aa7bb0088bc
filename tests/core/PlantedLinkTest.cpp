// SPDX-License-Identifier: GPL-3.0-or-later
// A link planted at every name a writer of the game uses (its target, and the fixed aside
// names writers once used: "<target>.tmp", "<target>.new") never lets a write through to
// the file it points at: the settings, a demo, a screenshot, a format writer's file and a
// tool's picture are each written, the victim stays as it was, the links at the aside names
// stay links, and a link at the target is replaced by the new file (a screenshot, which never
// replaces a file, takes the next free number instead).
#include "base/ByteWriter.h"
#include "core/ConfigWriter.h"
#include "game/Demo.h"
#include "platform/Png.h"
#include "platform/Screenshot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kPrecious = "the victim's own text";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct WriterCase {
    const char* label;
    const char* target;  // in the scratch folder
    std::function<bool(const fs::path& target)> write;
    bool replacesTarget;  // false: a file at the target is never replaced
    const char* written;  // where the new file ends up
};

Demo SmallDemo() {
    Demo demo;
    demo.level = 1;
    std::snprintf(demo.file, sizeof demo.file, "levels\\01.hlc");
    demo.lives = 3;
    demo.AppendTick(DemoInput{});
    return demo;
}

const uint8_t kPixels[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

TEST(PlantedLinks, NoWriteGoesThroughALink) {
    const WriterCase cases[] = {
        {"the settings", "config.hbt",
         [](const fs::path& t) { return WriteConfigFile(t.c_str()) == 1; }, true, "config.hbt"},
        {"a demo", "x.hdm", [](const fs::path& t) { return SaveDemo(t.c_str(), SmallDemo()); },
         true, "x.hdm"},
        {"a screenshot", "halvek2-0001.png",
         [](const fs::path& t) {
             char path[kScreenshotPathBytes];
             const std::string folder = t.parent_path().string() + "/";
             return WriteScreenshot(folder.c_str(), 2, 2, kPixels, path) == 1;
         },
         false, "halvek2-0002.png"},
        {"a format writer's file", "level.hlc",
         [](const fs::path& t) { return WriteFileBytes(t.string(), {1, 2, 3}); }, true,
         "level.hlc"},
        {"a tool's picture", "shot.png",
         [](const fs::path& t) {
             return WritePng(t.string(), 2, 2, 3, std::vector<uint8_t>(kPixels, kPixels + 12));
         },
         true, "shot.png"},
    };
    for (const WriterCase& c : cases) {
        char name[] = "/tmp/halvek2_links_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        const fs::path root = name;
        struct Remove {
            fs::path path;
            ~Remove() {
                std::error_code ignored;
                fs::remove_all(path, ignored);
            }
        } remove{root};
        const fs::path victim = root / "victim";
        std::ofstream(victim, std::ios::binary) << kPrecious;
        const fs::path target = root / c.target;
        const std::vector<fs::path> planted = {target, target.string() + ".tmp",
                                               target.string() + ".new"};
        for (const fs::path& link : planted) {
            fs::create_symlink(victim, link);
        }

        ASSERT_TRUE(c.write(target)) << c.label;
        EXPECT_EQ(ReadAll(victim), kPrecious) << c.label;
        struct stat info;
        ASSERT_EQ(lstat(victim.c_str(), &info), 0);
        EXPECT_EQ(info.st_size, static_cast<off_t>(std::strlen(kPrecious))) << c.label;
        for (size_t i = 1; i < planted.size(); ++i) {
            EXPECT_TRUE(fs::is_symlink(planted[i])) << c.label << ": " << planted[i];
        }
        EXPECT_EQ(fs::is_symlink(target), !c.replacesTarget) << c.label;
        const fs::path written = root / c.written;
        ASSERT_EQ(lstat(written.c_str(), &info), 0) << c.label;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.label;
        EXPECT_GT(info.st_size, 0) << c.label;
    }
}

}  // namespace
