// SPDX-License-Identifier: GPL-3.0-or-later
// Folder creation, parent by parent.
#include "platform/Folders.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Counts the ending zero, so the longest path taken has 4095 bytes.
constexpr int kFolderPathBytes = 4096;

bool IsFolder(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// EEXIST also comes back for a plain file of that name, which is why MakeFolders ends with
// IsFolder.
bool MakeOne(const char* path) { return mkdir(path, 0700) == 0 || errno == EEXIST; }

}  // namespace

int MakeFolders(const char* path) {
    char partial[kFolderPathBytes];
    if (path == nullptr || path[0] == '\0') {
        return 0;
    }
    const int length = std::snprintf(partial, sizeof(partial), "%s", path);
    if (length < 0 || length >= kFolderPathBytes) {
        return 0;
    }
    // Each parent in turn, then the whole path.
    for (char* p = partial + 1; *p != '\0'; ++p) {
        if (*p != '/') {
            continue;
        }
        *p = '\0';
        // The slash is cut to zero for this call, then put back: "/a/b" makes "/a" here and "/a/b"
        // after the loop.
        const bool made = MakeOne(partial);
        *p = '/';
        if (!made) {
            return 0;
        }
    }
    return MakeOne(partial) && IsFolder(partial) ? 1 : 0;
}
