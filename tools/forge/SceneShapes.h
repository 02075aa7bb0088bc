// SPDX-License-Identifier: GPL-3.0-or-later
// The shapes that scene descriptions in content/ build their objects from. Each shape is made
// from its JSON parameters into a mesh in world coordinates (locations place objects by their
// model coordinates alone). Shapes that stand for several collision pieces are not here: a
// scene lists every solid piece as its own object, since collision uses each object's box.
#pragma once

#include "tools/forge/Geometry.h"

#include <nlohmann/json.hpp>

#include <string>

// Builds the shape named by params["shape"]; false with a reason for an unknown shape or a
// missing parameter.
bool BuildSceneShape(const nlohmann::json& params, ForgeMesh* mesh, std::string* error);
