// SPDX-License-Identifier: GPL-3.0-or-later
// The scene compiler shared by the forge and the level editor: a scene's JSON description into
// the location writer's objects and entities, and the lightmap quality it asks for.
#pragma once

#include "formats/LocationWriter.h"

#include <nlohmann/json.hpp>

#include <string>

constexpr float kDefaultSceneQuality = 0.1f;  // lightmap texels per world unit

// Compiles the scene into *out and its "quality" into *quality; false with a reason naming the
// object for a shape or flag it cannot make. A value of the wrong type throws json::exception.
bool CompileScene(const nlohmann::json& scene, LocationData* out, float* quality, std::string* error);
