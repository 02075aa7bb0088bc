// SPDX-License-Identifier: GPL-3.0-or-later
// Console log: appending with wrapping at 83 characters, bounded formatting, clearing.
#include "base/Console.h"

#include "base/CommandRegistry.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

Console console;

void Console::Append(const char* text, int length) {
    // floor(length / 83) + 1 pieces; the last may be empty, so a multiple of 83 ends with an
    // empty newest line.
    for (int start = 0; start <= length; start += kConsoleWrap) {
        std::memmove(log[1], log[0], sizeof(log[0]) * (kConsoleLines - 1));
        std::memset(log[0], 0, sizeof(log[0]));
        int piece = length - start;
        if (piece > kConsoleWrap) {
            piece = kConsoleWrap;
        }
        std::memcpy(log[0], text + start, static_cast<size_t>(piece));
    }
}

void Console::Echo(const char* text) {
    if (echo == 0) {
        return;
    }
    if (holding) {
        heldEcho.emplace_back(text);
        return;
    }
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    // A script reading the game through a pipe sees each line as it is printed.
    std::fflush(stdout);
}

namespace {

// Lines may come from worker threads (a board server's verifications read files that can
// print a line): one line goes into the log at a time. The main loop's readers of the log run
// on the main thread between prints.
std::mutex printMutex;

}  // namespace

void Console::Print(const char* text) {
    if (text == nullptr) {
        return;
    }
    const size_t length = std::strlen(text);
    if (length > static_cast<size_t>(kConsolePrintMax)) {
        return;
    }
    const std::lock_guard<std::mutex> lock(printMutex);
    Append(text, static_cast<int>(length));
    Echo(text);
}

void Console::Printf(const char* format, ...) {
    if (format == nullptr || std::strlen(format) > static_cast<size_t>(kConsolePrintMax)) {
        return;
    }
    char buffer[kConsoleFormatBytes];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0) {
        return;
    }
    const std::lock_guard<std::mutex> lock(printMutex);
    Append(buffer, static_cast<int>(std::strlen(buffer)));
    Echo(buffer);
}

void Console::PrintfUnless(bool quiet, const char* format, ...) {
    if (quiet || format == nullptr || std::strlen(format) > static_cast<size_t>(kConsolePrintMax)) {
        return;
    }
    char buffer[kConsoleFormatBytes];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written >= 0) {
        Print(buffer);
    }
}

void Console::HoldEcho() {
    const std::lock_guard<std::mutex> lock(printMutex);
    holding = true;
}

void Console::ReleaseEcho(bool show) {
    const std::lock_guard<std::mutex> lock(printMutex);
    holding = false;
    std::vector<std::string> texts;
    texts.swap(heldEcho);
    if (show) {
        for (const std::string& text : texts) {
            Echo(text.c_str());
        }
    }
}

void Console::Clear() {
    std::memset(log, 0, sizeof(log));
    std::memset(inputLine, 0, sizeof(inputLine));
}

static void RunCls(const CommandArguments&) {
    console.Clear();
}

static constexpr CommandRow kConsoleRows[] = {
    {"CLS", {}, RunCls, nullptr, nullptr, CMD_WHOLE_LINE},
};

const CommandTable consoleCommands = TableOf(kConsoleRows);
