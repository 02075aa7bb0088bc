// SPDX-License-Identifier: GPL-3.0-or-later
// Generated models as the engine's model files: a mesh whose frame 0 carries the topology
// (one texture coordinate per vertex, smooth corner normals from the shared vertices) and any
// number of key frames of positions for the same vertices.
#pragma once

#include "formats/ModelWriter.h"
#include "tools/forge/Geometry.h"

#include <string>
#include <vector>

struct ForgeModel {
    ForgeMesh mesh;                        // frame 0
    std::vector<std::vector<V3>> frames;   // key frames, frame 0 first; empty: mesh alone
    uint8_t flags = 0;
};

// The writer's description of the model; false (with a reason) when the mesh does not fit the
// format (more than 65535 vertices, a frame with another vertex count).
bool ToModelData(const ForgeModel& model, const std::string& name, ModelData* out,
                 std::string* error);
// Encodes a model and writes it as one of the step's outputs.
struct StepContext;
bool WriteModelOutput(StepContext& context, const std::string& dataName, const ForgeModel& model);
