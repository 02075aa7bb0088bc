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
#include "tools/forge/ModelFile.h"
#include "tools/forge/SceneShapes.h"
#include "tools/forge/StepKinds.h"
#include "world/Model.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr float kDefaultQuality = 0.1f;

struct FlagName {
    const char* name;
    uint8_t flag;
};
constexpr FlagName kFlags[] = {
    {"no_receive_shadows", MF_NO_RECEIVE_SHADOWS}, {"no_cast_shadows", MF_NO_CAST_SHADOWS},
    {"no_lightmap", MF_NO_LIGHTMAP},               {"two_sided", MF_TWO_SIDED},
    {"hidden", MF_HIDDEN},                         {"solid", MF_SOLID},
};

bool ParseFlags(const json& list, uint8_t* flags, std::string* error) {
    *flags = 0;
    for (const json& item : list) {
        bool known = false;
        for (const FlagName& f : kFlags) {
            if (item.is_string() && item.get<std::string>() == f.name) {
                *flags |= f.flag;
                known = true;
            }
        }
        if (!known) {
            *error = "unknown flag " + item.dump();
            return false;
        }
    }
    return true;
}

std::string FormatNumber(float v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
    return text;
}

// The property text of an entity: its light settings and any raw lines, CR LF separated.
std::string EntityProperties(const json& e) {
    std::vector<std::string> lines;
    if (e.contains("color")) {
        const json& c = e["color"];
        lines.push_back("color=" + FormatNumber(c[0].get<float>()) + "," + FormatNumber(c[1].get<float>()) +
                        "," + FormatNumber(c[2].get<float>()));
    }
    if (e.contains("dist")) {
        lines.push_back("dist=" + FormatNumber(e["dist"].get<float>()));
    }
    if (e.contains("shadows")) {
        lines.push_back(std::string("shadows=") + (e["shadows"].get<bool>() ? "1" : "0"));
    }
    if (e.contains("properties")) {
        for (const json& line : e["properties"]) {
            lines.push_back(line.get<std::string>());
        }
    }
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += (i > 0 ? "\r\n" : "") + lines[i];
    }
    return text;
}

Vec3 JsonVec3(const json& e, const char* key) {
    if (!e.contains(key)) {
        return Vec3{};
    }
    return Vec3{e[key][0].get<float>(), e[key][1].get<float>(), e[key][2].get<float>()};
}

bool CompileScene(const json& scene, LocationData* out, float* quality, std::string* error) {
    out->name = scene.value("name", "");
    *quality = scene.value("quality", kDefaultQuality);
    for (const json& o : scene.value("objects", json::array())) {
        LocationObjectData object;
        object.name = o.value("name", "");
        object.textureName = o.value("texture", "");
        ForgeModel model;
        std::string why;
        if (!BuildSceneShape(o, &model.mesh, &why) ||
            !ParseFlags(o.value("flags", json::array()), &model.flags, &why) ||
            !ToModelData(model, object.name, &object.model, &why)) {
            *error = "object \"" + object.name + "\": " + why;
            return false;
        }
        out->objects.push_back(std::move(object));
    }
    for (const json& e : scene.value("entities", json::array())) {
        LocationEntityData entity;
        entity.name = e.value("name", "");
        entity.position = JsonVec3(e, "position");
        entity.rotation = JsonVec3(e, "rotation");
        entity.properties = EntityProperties(e);
        out->entities.push_back(std::move(entity));
    }
    return true;
}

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
