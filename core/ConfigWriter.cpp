// The configuration script's lines and its atomic write (temporary file, fsync, rename).
#include "base/DebugSwitches.h"
#include "core/ConfigWriter.h"

#include "core/MainLoop.h"
#include "core/UserFiles.h"
#include "game/GameGlobals.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kConfigBytes = 2048;
constexpr int kPathBytes = 4096;

// Appends one formatted line and CR LF; false when the buffer is full.
bool AppendLine(char* buffer, int capacity, int* length, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

bool AppendLine(char* buffer, int capacity, int* length, const char* format, ...) {
    const int room = capacity - *length;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer + *length, static_cast<size_t>(room), format, args);
    va_end(args);
    if (written < 0 || written + 2 >= room) {
        return false;
    }
    *length += written;
    buffer[(*length)++] = '\r';
    buffer[(*length)++] = '\n';
    buffer[*length] = '\0';
    return true;
}

}  // namespace

void GatherConfigSettings(ConfigSettings* settings) {
    *settings = ConfigSettings();
    settings->fullScreen = renderer.video.fullScreen;
    settings->vsync = renderer.video.vsync;
    settings->width = renderer.video.width;
    settings->height = renderer.video.height;
    settings->screenEffect = renderer.screenEffect;
    settings->cameraPosition[0] = camera.position.x;
    settings->cameraPosition[1] = camera.position.y;
    settings->cameraPosition[2] = camera.position.z;
    settings->cameraRotation[0] = camera.rotation.x;
    settings->cameraRotation[1] = camera.rotation.y;
    settings->cameraRotation[2] = camera.rotation.z;
    settings->debugOverlay = debugSwitches.overlay;
    settings->debugPage = debugSwitches.page;
    settings->highScore = highScore;
}

int FormatConfig(const ConfigSettings& s, char* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) {
        return -1;
    }
    buffer[0] = '\0';
    int n = 0;
    const char* stars = "***********************************************************";  // 59
    bool ok = AppendLine(buffer, capacity, &n, "//%s", stars) &&
              AppendLine(buffer, capacity, &n,
                         "//Created by Halvek2. Do not modify as any changes may be lost") &&
              AppendLine(buffer, capacity, &n, "//%s", stars) &&
              AppendLine(buffer, capacity, &n, "VID_FULL %i", s.fullScreen) &&
              AppendLine(buffer, capacity, &n, "VID_VSYNC %i", s.vsync) &&
              AppendLine(buffer, capacity, &n, "VID_SIZE %i,%i", s.width, s.height) &&
              AppendLine(buffer, capacity, &n, "VID_QUALITY %i", s.screenEffect) &&
              AppendLine(buffer, capacity, &n, "CAMERA_POS %.2f,%.2f,%.2f",
                         static_cast<double>(s.cameraPosition[0]),
                         static_cast<double>(s.cameraPosition[1]),
                         static_cast<double>(s.cameraPosition[2])) &&
              AppendLine(buffer, capacity, &n, "CAMERA_ROT %.2f,%.2f,%.2f",
                         static_cast<double>(s.cameraRotation[0]),
                         static_cast<double>(s.cameraRotation[1]),
                         static_cast<double>(s.cameraRotation[2]));
    if (ok && s.debugOverlay != 0) {
        ok = AppendLine(buffer, capacity, &n, "DEBUG %i", s.debugOverlay) &&
             AppendLine(buffer, capacity, &n, "DEBUG_MODE %i", s.debugPage);
    }
    if (ok && s.highScore != 0) {
        ok = AppendLine(buffer, capacity, &n, "HIGHSCORE %i", static_cast<int>(s.highScore));
    }
    return ok ? n : -1;
}

ConfigWriteProbe configWriteProbe = nullptr;

namespace {

void ProbeConfigWrite(int step) {
    if (configWriteProbe != nullptr) {
        configWriteProbe(step);
    }
}

}  // namespace

int WriteConfigFile(const char* path, const ConfigSettings& settings) {
    char text[kConfigBytes];
    const int length = FormatConfig(settings, text, kConfigBytes);
    char temporary[kPathBytes];
    const int pathLength = std::snprintf(temporary, sizeof(temporary), "%s.tmp", path);
    if (length < 0 || pathLength < 0 || pathLength >= kPathBytes) {
        return 0;
    }
    std::FILE* file = std::fopen(temporary, "wb");
    if (file == nullptr) {
        return 0;
    }
    ProbeConfigWrite(CONFIG_STEP_OPENED);
    bool ok = std::fwrite(text, 1, static_cast<size_t>(length), file) ==
              static_cast<size_t>(length);
    ProbeConfigWrite(CONFIG_STEP_WRITTEN);
    ok = std::fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ProbeConfigWrite(CONFIG_STEP_FLUSHED);
    ok = std::fclose(file) == 0 && ok;
    ProbeConfigWrite(CONFIG_STEP_CLOSED);
    if (!ok || std::rename(temporary, path) != 0) {
        std::remove(temporary);
        return 0;
    }
    ProbeConfigWrite(CONFIG_STEP_RENAMED);
    return 1;
}

int SaveConfiguration() {
    ConfigSettings settings;
    GatherConfigSettings(&settings);
    return WriteConfigFile(userFiles.configScript, settings);
}
