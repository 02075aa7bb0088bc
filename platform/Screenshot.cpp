// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the frame buffer and writing it as the next numbered PNG picture.
#include "platform/Screenshot.h"

#include "base/AsideWriter.h"
#include "base/CommandRegistry.h"
#include "base/Console.h"
#include "platform/Folders.h"
#include "platform/Png.h"

#include <SDL_opengl.h>

#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Turns a request flag into a numbered PNG file. The command or another caller sets the flag
// through Request, and TakeIfRequested later reads the back buffer and hands the pixels to
// WriteScreenshot. That makes the folder, encodes the picture, asks NextScreenshotNumber where to
// start and lets WriteNumbered step past names already taken. Failures end in a console line, with
// the request already used up.
Screenshot screenshot;

namespace {

constexpr const char* kPrefix = "halvek2-";
constexpr const char* kSuffix = ".png";
constexpr int kMaxNumberTries = 1000;  // files made by someone else between looking and writing

// The number of a "halvek2-<digits>.png" name, or -1 for any other name.
long NumberOf(const char* name) {
    const size_t prefix = std::strlen(kPrefix);
    if (std::strncmp(name, kPrefix, prefix) != 0) {
        return -1;
    }
    const char* digits = name + prefix;
    size_t count = 0;
    long value = 0;
    while (digits[count] >= '0' && digits[count] <= '9') {
        // Checked before the multiplication, so the result is at most 1000000009 and still fits an
        // int after NextScreenshotNumber adds one.
        if (value > 100000000L) {
            return -1;  // not one of ours
        }
        value = value * 10 + (digits[count] - '0');
        ++count;
    }
    // The suffix must follow the digits directly and end the name: "halvek2-0042.png" gives 42,
    // while "halvek2-.png" and "halvek2-42.png.bak" give -1.
    return count > 0 && std::strcmp(digits + count, kSuffix) == 0 ? value : -1;
}

// Writes the picture aside and puts it in place under the first free number, never replacing
// a file (or a link) of that name; 0 with errno set when none can be written.
int WriteNumbered(const char* folder, int number, const std::vector<uint8_t>& png,
                  char (&path)[kScreenshotPathBytes]) {
    for (int tries = 0; tries < kMaxNumberTries; ++tries, ++number) {
        // Four digits are a minimum, not a limit: 7 becomes 0007 and 12345 stays whole. The folder
        // is joined as it is, so it must bring its own '/'.
        const int n = std::snprintf(path, sizeof(path), "%s%s%04d%s", folder, kPrefix, number,
                                    kSuffix);
        if (n < 0 || n >= kScreenshotPathBytes) {
            errno = ENAMETOOLONG;
            return 0;
        }
        int error = 0;
        if (WriteFileAside(path, png.data(), png.size(), kUserFileMode, ASIDE_KEEP_EXISTING,
                           &error)) {
            return 1;
        }
        // Only a taken name is worth another number; any other error ends the search and is passed
        // on through errno.
        if (error != EEXIST) {
            errno = error;
            return 0;
        }
    }
    errno = EEXIST;
    return 0;
}

}  // namespace

int NextScreenshotNumber(const char* folder) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) {
        return 1;
    }
    long highest = 0;
    while (const dirent* entry = readdir(dir)) {
        const long number = NumberOf(entry->d_name);
        // Names that do not match give -1 and never beat the starting 0. Gaps are not filled:
        // files 1 and 5 lead to 6.
        highest = number > highest ? number : highest;
    }
    closedir(dir);
    return static_cast<int>(highest + 1);
}

int WriteScreenshot(const char* folder, int32_t width, int32_t height, const uint8_t* rgb,
                    char (&path)[kScreenshotPathBytes]) {
    // Emptied first, so the early failures below leave no earlier file name in path.
    path[0] = '\0';
    if (folder == nullptr || folder[0] == '\0') {
        console.Print("Screenshots are not saved: there is no folder for the player's files");
        return 0;
    }
    if (!MakeFolders(folder)) {
        console.Printf("Could not make the screenshot folder %s", folder);
        return 0;
    }
    std::vector<uint8_t> png;
    if (!EncodePng(width, height, 3, rgb, true, &png)) {
        console.Printf("Could not encode a screenshot of %i x %i", width, height);
        return 0;
    }
    if (!WriteNumbered(folder, NextScreenshotNumber(folder), png, path)) {
        console.Printf("Could not write a screenshot in %s: %s", folder, std::strerror(errno));
        // WriteNumbered leaves the last name it tried in path, though no file was written under
        // it.
        path[0] = '\0';
        return 0;
    }
    return 1;
}

void Screenshot::SetFolder(const char* newFolder) {
    // A null folder becomes an empty one, which WriteScreenshot refuses with a message. A path too
    // long for the buffer is cut.
    std::snprintf(folder, sizeof(folder), "%s", newFolder != nullptr ? newFolder : "");
}

void Screenshot::Request() { requested = 1; }

void Screenshot::TakeIfRequested(int32_t width, int32_t height) {
    // A request met at a size below one pixel stays pending for a later call.
    if (!requested || width < 1 || height < 1) {
        return;
    }
    // Cleared before the work, so a failed screenshot is not tried again at each following frame.
    requested = 0;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    uint8_t* pixels = new (std::nothrow) uint8_t[bytes];
    if (pixels == nullptr) {
        console.Print("Could not take a screenshot: out of memory");
        return;
    }
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // The buffer has no row padding: at width 1001 a row is 3003 bytes, and an alignment of 4
    // would place rows 3004 apart and write past the end. The previous value is put back after the
    // read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    if (WriteScreenshot(folder, width, height, pixels, lastFile)) {
        console.Printf("Screenshot written to %s", lastFile);
    }
    delete[] pixels;
}

namespace {

// Only sets the flag; the pixels are read when TakeIfRequested next runs.
void RunScreenshot(const CommandArguments&) { screenshot.Request(); }

constexpr CommandRow kRows[] = {
    {"SCREENSHOT", {}, RunScreenshot, nullptr, nullptr, 0},
};

}  // namespace

const CommandTable screenshotCommands = TableOf(kRows);
