// SPDX-License-Identifier: GPL-3.0-or-later
// Generated scenes for comparing lightmap bakes: a floor with boxes standing on it, on each
// other and floating, on a grid of whole units so that faces touch and segments graze edges,
// lit by lights with and without shadows. Deterministic for a given seed.
#pragma once

#include <cstdint>
#include <string>

#include "formats/LocationWriter.h"
#include "formats/ModelWriter.h"
#include "world/Model.h"

struct SceneRecipe {
    uint32_t seed = 1;
    int boxes = 20;
    int lights = 4;
    float area = 200.0f;        // boxes stand within [-area, area] on x and z
    float lightRadius = 150.0f;
    bool mixedFlags = false;    // some boxes do not cast, do not receive or are hidden
    bool allShadows = true;     // false: every other light casts no shadows
};

inline LocationData GenerateScene(const SceneRecipe& scene) {
    uint32_t state = scene.seed;
    auto next = [&state](int range) {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF) % range;
    };
    LocationData d;
    d.name = "generated";
    d.objects.push_back(LocationObjectData{
        "floor", "textures\\floor.tga",
        BoxModel(Vec3{-scene.area - 20, -10, -scene.area - 20}, Vec3{scene.area + 20, 0, scene.area + 20},
                 MF_SOLID)});
    const int cells = static_cast<int>(scene.area / 5.0f);
    for (int i = 0; i < scene.boxes; ++i) {
        const float x = static_cast<float>((next(2 * cells) - cells) * 5);
        const float z = static_cast<float>((next(2 * cells) - cells) * 5);
        const float w = static_cast<float>(5 + 5 * next(6));
        const float h = static_cast<float>(5 + 5 * next(8));
        const float depth = static_cast<float>(5 + 5 * next(6));
        // Most stand on the floor; some float above it.
        const float y = next(4) == 0 ? static_cast<float>(10 + 5 * next(8)) : 0.0f;
        uint8_t flags = MF_SOLID;
        if (scene.mixedFlags) {
            const int pick = next(8);
            flags |= pick == 0 ? MF_NO_CAST_SHADOWS
                               : (pick == 1 ? MF_NO_RECEIVE_SHADOWS : (pick == 2 ? MF_HIDDEN : 0));
        }
        d.objects.push_back(LocationObjectData{"box" + std::to_string(i), "textures\\box.tga",
                                               BoxModel(Vec3{x, y, z}, Vec3{x + w, y + h, z + depth},
                                                        flags)});
    }
    for (int i = 0; i < scene.lights; ++i) {
        const float x = static_cast<float>((next(2 * cells) - cells) * 5);
        const float z = static_cast<float>((next(2 * cells) - cells) * 5);
        const float y = static_cast<float>(20 + 5 * next(12));
        const int shadows = scene.allShadows || i % 2 == 0 ? 1 : 0;
        const std::string colour = std::to_string(0.4f + 0.1f * static_cast<float>(next(7))) + "," +
                                   std::to_string(0.4f + 0.1f * static_cast<float>(next(7))) + ",0.8";
        d.entities.push_back(LocationEntityData{
            "light" + std::to_string(i), Vec3{x, y, z}, Vec3{},
            "color=" + colour + "\r\ndist=" + std::to_string(scene.lightRadius) +
                "\r\nshadows=" + std::to_string(shadows)});
    }
    return d;
}
