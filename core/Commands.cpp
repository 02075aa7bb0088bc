// SPDX-License-Identifier: GPL-3.0-or-later
// The list of the program's command tables.
#include "core/Commands.h"

#include "platform/Bindings.h"

#include "audio/AudioCommands.h"
#include "base/Console.h"
#include "base/DebugSwitches.h"
#include "core/CommandTargets.h"
#include "core/DemoCommands.h"
#include "core/FrameTrace.h"
#include "core/FrameTimes.h"
#include "core/PackCommands.h"
#include "core/OnlineCommands.h"
#include "core/TimeAttackCommands.h"
#include "core/VideoRestart.h"
#include "screens/Assists.h"
#include "editor/EditorCommands.h"
#include "screens/GameCommands.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "render/CameraCommands.h"
#include "render/View.h"
#include "platform/Screenshot.h"
#include "render/TextureCache.h"

// config.hbt writes the saved settings in this order: the window (full screen, vsync, size,
// quality), the camera, the high score, the volumes (the debug switches are never saved).
// Tables without saved settings follow in any order.
static const CommandTable* const kCommandTables[] = {
    &rendererCommands,
    &viewCommands,
    &cameraCommands,
    &debugSwitchCommands,
    &gameCommands,
    &audioCommands,
    &consoleCommands,
    &textureCacheCommands,
    &videoRestartCommands,
    &locationCommands,
    &demoCommands,
    &screenshotCommands,
    &registryCommands,
    &frameTraceCommands,
    &frameTimeCommands,
    &timeAttackCommands,
    &packCommands,
    &onlineCommands,
    &bindingCommands,
    &assistCommands,
    &editorCommands,
};
static_assert(sizeof(kCommandTables) / sizeof(kCommandTables[0]) <= kMaxCommandTables,
              "the registry holds every table");

void RegisterCommands() {
    for (const CommandTable* table : kCommandTables) {
        commandRegistry.Add(table);
    }
}
