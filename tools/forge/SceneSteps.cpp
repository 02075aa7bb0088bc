// SPDX-License-Identifier: GPL-3.0-or-later
// Scenes and levels: every content/<folder>/<name>.json of the source tree (levels and logo)
// becomes the data file "<folder>\<name>.hlc", its lightmaps baked by the engine's own
// lightmap builder.
//
//   {
//     "name": "shown in the level bar",
//     "quality": 0.12,                       lightmap texels per world unit
//     "objects": [ {"name": "...", "texture": "textures\\01\\stone.tga",
//                   "flags": ["solid", "two_sided", "no_lightmap", "no_cast_shadows",
//                             "no_receive_shadows", "hidden"],
//                   "shape": "box", ...shape parameters (SceneShapes.cpp)} ],
//     "entities": [ {"name": "player", "position": [x, y, z], "rotation": [rx, ry, rz]},
//                   {"name": "light_sun", "position": [...], "color": [r, g, b], "dist": 900,
//                    "shadows": true} ]
//   }
//
// Coordinates are the engine's: y up; levels are built round the vertical axis.
#include "formats/LocationWriter.h"
#include "tools/forge/SceneCompile.h"
#include "tools/forge/StepKinds.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr float kDefaultQuality = kDefaultSceneQuality;

}  // namespace

bool BuildScene(StepContext& context) {
    const std::string& content = context.step->inputs[0];
    const std::string& dataName = context.step->outputs[0];
    std::string text;
    if (!context.ReadSourceText(content, &text)) {
        return context.Fail("cannot read " + content);
    }
    const json scene = json::parse(text, nullptr, false);
    if (scene.is_discarded()) {
        return context.Fail(content + " is not valid JSON");
    }
    LocationData location;
    float quality = kDefaultQuality;
    std::string error;
    try {
        if (!CompileScene(scene, &location, &quality, &error)) {
            return context.Fail(content + ": " + error);
        }
    } catch (const json::exception& e) {
        return context.Fail(content + ": " + e.what());
    }
    const std::vector<uint8_t> bytes = EncodeBakedLocation(location, quality);
    if (bytes.empty()) {
        return context.Fail(content + ": the baked location does not read back");
    }
    return context.Write(dataName, bytes);
}

// The scenes of the source tree: every JSON file in content/levels and content/logo becomes
// "<folder>\<name>.hlc" (step "scene-<folder>-<name>"), found in name order.
std::vector<ForgeStep> SceneSteps(const std::string& sourceRoot) {
    std::vector<ForgeStep> steps;
    for (const char* folder : {"levels", "logo"}) {
        const fs::path dir = fs::path(sourceRoot) / "content" / folder;
        std::vector<std::string> stems;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
            if (entry.path().extension() == ".json") {
                stems.push_back(entry.path().stem().string());
            }
        }
        std::sort(stems.begin(), stems.end());
        for (const std::string& stem : stems) {
            steps.push_back(ForgeStep{.name = std::string("scene-") + folder + "-" + stem,
                                      .outputs = {std::string(folder) + "\\" + stem + ".hlc"},
                                      .inputs = {std::string("content/") + folder + "/" + stem + ".json"}});
        }
    }
    return steps;
}
