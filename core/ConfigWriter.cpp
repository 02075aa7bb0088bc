// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration script's lines and its atomic write (temporary file, fsync, rename).
#include "core/ConfigWriter.h"

#include "base/CommandRegistry.h"
#include "core/UserFiles.h"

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

int WriteConfigFile(const char* path) {
    char text[kConfigBytes];
    const int length = FormatConfig(text, kConfigBytes);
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
    return WriteConfigFile(userFiles.configScript);
}
