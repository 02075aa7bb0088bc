// SPDX-License-Identifier: GPL-3.0-or-later
// The scene compiler: a level's JSON description (the format is described in SceneSteps.cpp)
// made into a location's objects and entities. The forge's scene steps and the game's level
// editor both compile through it, so an edited level is the location the forge would make.
#include "tools/forge/SceneCompile.h"

#include "tools/forge/ModelFile.h"
#include "tools/forge/SceneShapes.h"
#include "world/Model.h"

#include <cstdio>

namespace {

using nlohmann::json;

// Turns a scene's JSON into a location's objects and entities. CompileScene takes each object
// through a shape builder, the flag parser and the model conversion, which share one ForgeModel,
// and stops at the first failure. Entities follow once the objects have passed; small helpers make
// their vectors and property text, and absent keys fall back to defaults or are left out.
struct FlagName {
    const char* name;
    uint8_t flag;
};
constexpr FlagName kFlags[] = {
    {"no_receive_shadows", MF_NO_RECEIVE_SHADOWS}, {"no_cast_shadows", MF_NO_CAST_SHADOWS},
    {"no_lightmap", MF_NO_LIGHTMAP},               {"two_sided", MF_TWO_SIDED},
    {"hidden", MF_HIDDEN},                         {"solid", MF_SOLID},
};

// Ors the bits together, so order and repeats don't matter and an empty list gives 0. On failure
// *flags keeps the bits found before the bad item.
bool ParseFlags(const json& list, uint8_t* flags, std::string* error) {
    *flags = 0;
    for (const json& item : list) {
        bool known = false;
        for (const FlagName& f : kFlags) {
            // The type is tested first because get would throw on a non-string; an item 5 ends as
            // "unknown flag 5" instead.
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

// %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", but 1234567 gives
// "1.23457e+06".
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
        // The separator precedes each line but the first, so color [1, 0.5, 0] with dist 300 gives
        // color=1,0.5,0 then CR LF then dist=300, with nothing after it.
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

}  // namespace

// Appends to *out without clearing it, so after a false return it still holds the name and the
// objects compiled before the bad one.
bool CompileScene(const json& scene, LocationData* out, float* quality, std::string* error) {
    out->name = scene.value("name", "");
    *quality = scene.value("quality", kDefaultSceneQuality);
    for (const json& o : scene.value("objects", json::array())) {
        LocationObjectData object;
        object.name = o.value("name", "");
        object.textureName = o.value("texture", "");
        ForgeModel model;
        std::string why;
        // The order matters: the conversion reads the mesh and flags the first two steps fill in,
        // and || leaves the failing step's reason in why.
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


