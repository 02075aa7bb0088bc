// SPDX-License-Identifier: GPL-3.0-or-later
// The view's commands: VID_FOV (the field of view), LOCATION_FOG_START and LOCATION_FOG_END
// (kept for scripts; the engine draws no fog) and DEBUG_FRUSTUM (0 freezes the culling
// planes where they are). None is saved to config.hbt.
#include "render/View.h"

#include "base/CommandRegistry.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"

#include <cstdio>

namespace {

// Turns console text into fields of the shared viewState. The table at the end ties each command
// name to a function that applies its argument and one that prints its usage with the value now in
// force. The numeric commands show that usage line when their argument is not a finite number,
// while the frustum switch reduces its integer to 0 or 1.
uint8_t Flag(const char* text) {
    return CommandInteger(text) != 0 ? 1 : 0;
}

void UsageVidFov() {
    console.Printf("VID_FOV <FOV> (%.2f)", static_cast<double>(viewState.fieldOfView));
}

// Parses into a local first, so a refused argument changes neither field. Both are then set alike:
// the view in use changes at once, and the in-play setting follows it.
void RunVidFov(const CommandArguments& args) {
    float fov = 0.0f;
    if (!CommandFiniteFloat(args.value[0], &fov)) {
        UsageVidFov();
        return;
    }
    viewState.fieldOfView = fov;
    viewState.playFieldOfView = fov;
}

// Writes the value alone, without the command name: 45 gives "45" and returns 2. At the default of
// 30 it returns 0 and leaves text untouched.
int ArchiveVidFov(char* text, int capacity) {
    if (viewState.playFieldOfView == kPlayFieldOfView) {
        return 0;
    }
    return std::snprintf(text, capacity, "%g", static_cast<double>(viewState.playFieldOfView));
}

void UsageFogEnd() {
    console.Printf("LOCATION_FOG_END <END> (%.2f)", static_cast<double>(viewState.fogEnd));
}

void RunFogEnd(const CommandArguments& args) {
    if (!CommandFiniteFloat(args.value[0], &viewState.fogEnd)) {
        UsageFogEnd();
    }
}

void UsageFogStart() {
    console.Printf("LOCATION_FOG_START <START> (%.2f)",
                   static_cast<double>(viewState.fogStart));
}

void RunFogStart(const CommandArguments& args) {
    if (!CommandFiniteFloat(args.value[0], &viewState.fogStart)) {
        UsageFogStart();
    }
}

void UsageDebugFrustum() {
    console.Printf("DEBUG_FRUSTUM <1/0> (%i)", static_cast<int>(viewState.updateFrustum));
}

void RunDebugFrustum(const CommandArguments& args) {
    viewState.updateFrustum = Flag(args.value[0]);
}

// Only VID_FOV fills the archive slot; the others leave it null.
constexpr CommandRow kRows[] = {
    {"VID_FOV", {" "}, RunVidFov, UsageVidFov, ArchiveVidFov, 0},
    {"LOCATION_FOG_END", {kRestOfLine}, RunFogEnd, UsageFogEnd, nullptr, 0},
    {"LOCATION_FOG_START", {kRestOfLine}, RunFogStart, UsageFogStart, nullptr, 0},
    {"DEBUG_FRUSTUM", {" "}, RunDebugFrustum, UsageDebugFrustum, nullptr, 0},
};

}  // namespace

const CommandTable viewCommands = TableOf(kRows);
