// SPDX-License-Identifier: GPL-3.0-or-later
// The forge run as a program over a scratch copy of the content: the scenes it builds are the
// ones of the source tree it is pointed at (an extra level found, a changed level read from
// the copy), with the forge's own code, and a broken scene fails its step with one line.
#include "ToolRun.h"

#include "resources/PackageSystem.h"
#include "world/Location.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const kForge = "tools/forge/forge";

// A level of one floor and a player, named as given.
std::string SmallLevel(const std::string& name) {
    return R"({"name": ")" + name + R"(", "quality": 0.05,
  "objects": [{"name": "floor", "texture": "textures\\01\\stone.tga", "flags": ["solid"],
               "shape": "box", "min": [-100, -20, -100], "max": [100, 0, 100], "tile": 64}],
  "entities": [{"name": "player", "position": [0, 0, 0], "rotation": [0, 180, 0]},
               {"name": "light_sun", "position": [0, 300, 200], "color": [1, 1, 1], "dist": 900}]})";
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class ForgeSource : public testing::Test {
protected:
    // A copy of content/ in a folder of its own, removed however the test ends.
    void SetUp() override {
        root = fs::absolute("forgetest_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(fs::path(HALVEK_SOURCE_DIR) / "content", root / "content", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root); }

    ToolRun Forge(const std::string& arguments) const {
        return RunTool(std::string(kForge) + " --source " + root.string() + " --data " + (root / "data").string() +
                       " --state " + (root / "state").string() + " " + arguments);
    }

    // The name of a built level, or "" when it does not load.
    std::string BuiltLevelName(const char* dataName) const {
        PackageSystem packages;
        std::snprintf(packages.folder, sizeof packages.folder, "%s", (root / "data").string().c_str());
        auto location = std::make_unique<Location>();
        return location->Load(&packages, dataName) ? location->name : "";
    }

    fs::path root;
};

TEST_F(ForgeSource, ScenesAreFoundInTheSourceTreeGiven) {
    WriteText(root / "content/levels/11.json", SmallLevel("LEVEL 11 - A SCRATCH FLOOR"));
    WriteText(root / "content/levels/01.json", SmallLevel("LEVEL 1 - CHANGED IN THE COPY"));

    const ToolRun listed = Forge("--list");
    ASSERT_EQ(listed.status, 0) << listed.output;
    EXPECT_NE(listed.output.find("scene-levels-11: levels\\11.hlc\n"), std::string::npos) << listed.output;

    const ToolRun built = Forge("scene-levels-11 scene-levels-01");
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_NE(built.output.find("scene-levels-11 ("), std::string::npos) << built.output;
    EXPECT_EQ(BuiltLevelName("levels\\11.hlc"), "LEVEL 11 - A SCRATCH FLOOR");
    EXPECT_EQ(BuiltLevelName("levels\\01.hlc"), "LEVEL 1 - CHANGED IN THE COPY");

    // Nothing changed: nothing built again.
    const ToolRun again = Forge("scene-levels-11");
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("0 built, 1 up to date"), std::string::npos) << again.output;
}

TEST_F(ForgeSource, ABrokenSceneFailsItsStepWithOneLine) {
    WriteText(root / "content/levels/11.json", "{\"name\": \"cut short\", \"objects\": [");
    const ToolRun built = Forge("scene-levels-11");
    EXPECT_EQ(built.status, 1) << built.output;
    EXPECT_NE(built.output.find("scene-levels-11 FAILED: content/levels/11.json is not valid JSON\n"),
              std::string::npos)
        << built.output;
    EXPECT_FALSE(fs::exists(root / "data/levels/11.hlc"));
}

}  // namespace
