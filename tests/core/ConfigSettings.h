// SPDX-License-Identifier: GPL-3.0-or-later
// The values config.hbt saves, as one record the configuration tests can build, apply and
// read back. The writer itself reads the live settings through the command rows; the two
// overloads here apply a record first and then write, so a test states its settings as data.
#pragma once

#include "base/DebugSwitches.h"
#include "core/ConfigWriter.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "screens/LiveGame.h"

#include <cstdint>

struct ConfigSettings {
    int32_t fullScreen = 0;
    int32_t vsync = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t screenEffect = 0;
    float cameraPosition[3] = {};
    float cameraRotation[3] = {};
    int32_t debugOverlay = 0;
    int32_t debugPage = 0;
    uint32_t highScore = 0;
};

// Sets the program's settings to the record.
inline void ApplyConfigSettings(const ConfigSettings& s) {
    renderer.video.fullScreen = static_cast<uint8_t>(s.fullScreen);
    renderer.video.vsync = static_cast<uint8_t>(s.vsync);
    renderer.video.width = s.width;
    renderer.video.height = s.height;
    renderer.screenEffect = s.screenEffect;
    debugSwitches.overlay = static_cast<uint8_t>(s.debugOverlay);
    debugSwitches.page = static_cast<uint8_t>(s.debugPage);
    liveGame.highScore = s.highScore;
    camera.position = Vec3{s.cameraPosition[0], s.cameraPosition[1], s.cameraPosition[2]};
    camera.rotation = Vec3{s.cameraRotation[0], s.cameraRotation[1], s.cameraRotation[2]};
}

// The program's current settings.
inline void GatherConfigSettings(ConfigSettings* s) {
    *s = ConfigSettings();
    s->fullScreen = renderer.video.fullScreen;
    s->vsync = renderer.video.vsync;
    s->width = renderer.video.width;
    s->height = renderer.video.height;
    s->screenEffect = renderer.screenEffect;
    s->cameraPosition[0] = camera.position.x;
    s->cameraPosition[1] = camera.position.y;
    s->cameraPosition[2] = camera.position.z;
    s->cameraRotation[0] = camera.rotation.x;
    s->cameraRotation[1] = camera.rotation.y;
    s->cameraRotation[2] = camera.rotation.z;
    s->debugOverlay = debugSwitches.overlay;
    s->debugPage = debugSwitches.page;
    s->highScore = liveGame.highScore;
}

inline int FormatConfig(const ConfigSettings& s, char* buffer, int capacity) {
    ApplyConfigSettings(s);
    return FormatConfig(buffer, capacity);
}

inline int WriteConfigFile(const char* path, const ConfigSettings& s) {
    ApplyConfigSettings(s);
    return WriteConfigFile(path);
}
