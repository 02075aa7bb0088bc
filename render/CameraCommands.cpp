// SPDX-License-Identifier: GPL-3.0-or-later
// The camera's commands, both saved to config.hbt: CAMERA_POS and CAMERA_ROT set the camera
// component by component and show the view's current eye in their usage lines.
#include "render/CameraCommands.h"

#include "platform/Camera.h"

#include "base/CommandRegistry.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"
#include "platform/Renderer.h"
#include "render/View.h"

#include <cstdio>


namespace {

// Sets the components of v that the arguments give, in the order x, y, z; the components
// after the first missing one stay.
// A component that does not fit a float (infinite) refuses the whole line: false, v unchanged.
bool SetComponents(const CommandArguments& args, Vec3& v) {
    Vec3 result = v;
    float* const components[kMaxCommandArguments] = {&result.x, &result.y, &result.z};
    for (int axis = 0; axis < args.count; ++axis) {
        if (!CommandFiniteFloat(args.value[axis], components[axis])) {
            return false;
        }
    }
    v = result;
    return true;
}

int ArchiveVector(char* text, int capacity, const Vec3& v) {
    return std::snprintf(text, capacity, "%.2f,%.2f,%.2f", static_cast<double>(v.x),
                         static_cast<double>(v.y), static_cast<double>(v.z));
}

void UsagePosition() {
    const ViewState& view = viewState;
    console.Printf("CAMERA_POS <X,Y,Z> (%.2f,%.2f,%.2f)", static_cast<double>(view.position[0]),
                   static_cast<double>(view.position[1]), static_cast<double>(view.position[2]));
}

void RunPosition(const CommandArguments& args) {
    if (!SetComponents(args, camera.position)) {
        UsagePosition();
    }
}

int ArchivePosition(char* text, int capacity) {
    return ArchiveVector(text, capacity, camera.position);
}

void UsageRotation() {
    const ViewState& view = viewState;
    console.Printf("CAMERA_ROT <X,Y,Z> (%.2f,%.2f,%.2f)", static_cast<double>(view.pitch),
                   static_cast<double>(view.yaw), static_cast<double>(view.roll));
}

void RunRotation(const CommandArguments& args) {
    if (!SetComponents(args, camera.rotation)) {
        UsageRotation();
    }
}

int ArchiveRotation(char* text, int capacity) {
    return ArchiveVector(text, capacity, camera.rotation);
}

constexpr CommandRow kRows[] = {
    {"CAMERA_POS", {",", ",", kRestOfLine}, RunPosition, UsagePosition, ArchivePosition, 0},
    {"CAMERA_ROT", {",", ",", kRestOfLine}, RunRotation, UsageRotation, ArchiveRotation, 0},
};

}  // namespace

const CommandTable cameraCommands = TableOf(kRows);
