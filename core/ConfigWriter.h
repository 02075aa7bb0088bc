// Writing the configuration script "config.hbt" at exit: the settings as console commands, so
// running the script at the next start restores them. Lines end with CR LF. The file is
// written to a temporary file in the same folder, flushed to disk and renamed over the old
// one, so an interrupted exit, a full disk or an unwritable folder never leaves a truncated
// or empty configuration: either the new file is complete or the old one stays.
#pragma once

#include <cstdint>

constexpr const char* kConfigFile = "config.hbt";

// The values the script saves.
struct ConfigSettings {
    int32_t fullScreen = 0;
    int32_t vsync = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t screenEffect = 0;
    float cameraPosition[3] = {};
    float cameraRotation[3] = {};
    int32_t debugOverlay = 0;   // DEBUG and DEBUG_MODE lines only when non-zero
    int32_t debugPage = 0;
    uint32_t highScore = 0;     // HIGHSCORE line only when non-zero
};

// The current settings of the running program.
void GatherConfigSettings(ConfigSettings* settings);

// The script's text (CR LF line ends) into buffer; returns its length, or -1 if it does not
// fit.
int FormatConfig(const ConfigSettings& settings, char* buffer, int capacity);

// The points of the write where an interruption (a killed process, a lost power supply) can
// fall; the fault tests stop a writer at each of them.
enum ConfigWriteStep {
    CONFIG_STEP_OPENED = 1,   // the temporary file exists, empty
    CONFIG_STEP_WRITTEN = 2,  // the text is handed to the stream, perhaps not yet on disk
    CONFIG_STEP_FLUSHED = 3,  // flushed and synced to disk
    CONFIG_STEP_CLOSED = 4,
    CONFIG_STEP_RENAMED = 5,  // the new file has replaced the old one
};
// Called at each step when set (tests only; null in the game).
typedef void (*ConfigWriteProbe)(int step);
extern ConfigWriteProbe configWriteProbe;

// Writes the script to path atomically; 1 when written, 0 when nothing was changed.
int WriteConfigFile(const char* path, const ConfigSettings& settings);

// The current settings into the configuration script (core/UserFiles.h): the shutdown's write,
// also made when the display is lost. Reads only the program's own state, never the window. 1 when written.
int SaveConfiguration();
