// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration script's lines and its atomic write (temporary file, fsync, rename).
#include "core/ConfigWriter.h"

#include "base/AsideWriter.h"
#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "core/UserFiles.h"
#include "game/DemoSession.h"
#include "platform/Bindings.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kConfigBytes = 8192;  // the settings and four lines per bound action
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

// Appends "NAME arguments" for every registered row with an archive writer that saves a line.
bool AppendArchivedCommands(char* buffer, int capacity, int* length) {
    for (int t = 0; t < commandRegistry.tableCount; ++t) {
        const CommandTable& table = *commandRegistry.tables[t];
        for (int r = 0; r < table.count; ++r) {
            const CommandRow& row = table.rows[r];
            if (row.archive == nullptr) {
                continue;
            }
            char arguments[kArchiveTextBytes];
            const int written = row.archive(arguments, kArchiveTextBytes);
            if (written < 0 || written >= kArchiveTextBytes) {
                return false;
            }
            if (written > 0 &&
                !AppendLine(buffer, capacity, length, "%s %s", row.name, arguments)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int FormatConfig(char* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) {
        return -1;
    }
    buffer[0] = '\0';
    int n = 0;
    const char* stars = "***********************************************************";  // 59
    const bool ok = AppendLine(buffer, capacity, &n, "//%s", stars) &&
                    AppendLine(buffer, capacity, &n,
                               "//Created by Halvek2. Do not modify as any changes may be lost") &&
                    AppendLine(buffer, capacity, &n, "//%s", stars) &&
                    AppendArchivedCommands(buffer, capacity, &n);
    if (!ok) {
        return -1;
    }
    // The bindings changed from their defaults, each action as UNBIND and its BIND lines.
    const int bound = FormatBindingLines(buffer + n, capacity - n);
    return bound < 0 ? -1 : n + bound;
}

ConfigWriteProbe configWriteProbe = nullptr;
int configWriteError = 0;

namespace {

void ProbeConfigWrite(int step) {
    if (configWriteProbe != nullptr) {
        configWriteProbe(step);
    }
}

}  // namespace

int WriteConfigFile(const char* path) {
    char text[kConfigBytes];
    const int length = FormatConfig(text, kConfigBytes);
    if (length < 0) {
        configWriteError = ENOBUFS;
        return 0;
    }
    AsideWriter file;
    configWriteError = 0;
    if (!file.Begin(path, kUserFileMode)) {
        configWriteError = file.error;
        return 0;
    }
    ProbeConfigWrite(CONFIG_STEP_OPENED);
    bool ok = file.Write(text, static_cast<size_t>(length));
    ProbeConfigWrite(CONFIG_STEP_WRITTEN);
    ok = file.Sync() && ok;
    ProbeConfigWrite(CONFIG_STEP_FLUSHED);
    ok = file.Close() && ok;
    ProbeConfigWrite(CONFIG_STEP_CLOSED);
    if (!ok || !file.Commit()) {
        configWriteError = file.error;
        file.Abandon();
        return 0;
    }
    ProbeConfigWrite(CONFIG_STEP_RENAMED);
    return 1;
}

int SaveSettingsNow() {
    if (userFiles.configScript[0] == '\0') {
        return 0;  // no folder to keep settings in; start-up has said so
    }
    if (WriteConfigFile(userFiles.configScript)) {
        return 1;
    }
    // The old file is kept whole; the player is told the new settings were lost, on standard
    // error too, since the window may already be gone.
    char line[kPathBytes + 160];
    std::snprintf(line, sizeof line, "Could not save the settings to %s: %s",
                  userFiles.configScript, std::strerror(configWriteError));
    console.Print(line);
    std::fprintf(stderr, "%s\n", line);
    return 0;
}

int SaveConfiguration() {
    // A recording under way is part of what the player made: it is written whenever the
    // settings are, so quitting in any way that saves them keeps it.
    FinishRecordingOnExit(demoSession);
    return SaveSettingsNow();
}
