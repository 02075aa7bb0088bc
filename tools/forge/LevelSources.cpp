// SPDX-License-Identifier: GPL-3.0-or-later
// The numbered levels' sources: content/levels/NN.json is copied as it is to the data file
// "levels\NN.json", so the game's level editor can open a shipped level as the very JSON the
// forge compiled it from. Only numbered levels are copied (the end scenes are not levels a
// player edits).
#include "tools/forge/StepKinds.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

bool NumberedStem(const std::string& stem) {
    return !stem.empty() && std::all_of(stem.begin(), stem.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

bool BuildLevelSource(StepContext& context) {
    const std::string& content = context.step->inputs[0];
    std::vector<uint8_t> bytes;
    if (!context.ReadSource(content, &bytes)) {
        return context.Fail("cannot read " + content);
    }
    return context.Write(context.step->outputs[0], bytes);
}

std::vector<ForgeStep> LevelSourceSteps(const std::string& sourceRoot) {
    std::vector<std::string> stems;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(sourceRoot) / "content" / "levels", ec)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".json" && NumberedStem(stem)) {
            stems.push_back(stem);
        }
    }
    std::sort(stems.begin(), stems.end());
    std::vector<ForgeStep> steps;
    for (const std::string& stem : stems) {
        steps.push_back(ForgeStep{.name = "level-source-" + stem,
                                  .outputs = {"levels\\" + stem + ".json"},
                                  .inputs = {"content/levels/" + stem + ".json"}});
    }
    return steps;
}
