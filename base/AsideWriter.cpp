// SPDX-License-Identifier: GPL-3.0-or-later
// The aside writer: a fresh exclusive name beside the target, write, fsync, rename, folder
// fsync; POSIX calls only.
#include "base/AsideWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxNameTries = 64;  // fresh names tried before giving up on the folder
constexpr char kNameLetters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kNameLetterCount = static_cast<int>(sizeof(kNameLetters) - 1);
constexpr int kNameRandomLetters = 6;

// Six letters for a fresh name: the system's entropy where it has some, else the clock, the
// process and a counter (the name only has to be hard to guess and new, O_EXCL does the rest).
void RandomLetters(char (&out)[kNameRandomLetters + 1]) {
    static uint32_t counter = 0;
    uint8_t bytes[kNameRandomLetters] = {};
    if (getentropy(bytes, sizeof bytes) != 0) {
        timespec now = {};
        clock_gettime(CLOCK_REALTIME, &now);
        uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^
                       (static_cast<uint64_t>(getpid()) << 20) ^ (++counter * 0x9E3779B97F4A7C15ull);
        for (uint8_t& b : bytes) {
            b = static_cast<uint8_t>(mix);
            mix = mix * 6364136223846793005ull + 1442695040888963407ull;
            mix ^= mix >> 29;
        }
    }
    for (int i = 0; i < kNameRandomLetters; ++i) {
        out[i] = kNameLetters[bytes[i] % kNameLetterCount];
    }
    out[kNameRandomLetters] = '\0';
}

// The folder part of a path ("." for a bare name), for syncing it after the rename.
void FolderOf(const char* path, char (&out)[kAsidePathBytes]) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::snprintf(out, sizeof out, ".");
    } else if (slash == path) {
        std::snprintf(out, sizeof out, "/");
    } else {
        std::snprintf(out, sizeof out, "%.*s", static_cast<int>(slash - path), path);
    }
}

// The folder's own entry is synced so that the renamed name survives a power loss. A folder
// that cannot be opened or synced (some file systems refuse) does not undo a finished rename.
void SyncFolder(const char* path) {
    char folder[kAsidePathBytes];
    FolderOf(path, folder);
    const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

// Puts the aside file in place without replacing an existing target: renameat2's
// RENAME_NOREPLACE, or a hard link and unlink on file systems without it.
int RenameKeepingExisting(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
#endif
    if (link(from, to) != 0) {
        return -1;
    }
    unlink(from);
    return 0;
}

}  // namespace

AsideWriter::~AsideWriter() { Abandon(); }

bool AsideWriter::Begin(const char* path, unsigned mode) {
    Abandon();
    error = 0;
    synced = 0;
    if (path == nullptr || path[0] == '\0') {
        error = ENOENT;
        return false;
    }
    const int n = std::snprintf(target, sizeof target, "%s", path);
    if (n < 0 || n >= kAsidePathBytes) {
        target[0] = '\0';
        error = ENAMETOOLONG;
        return false;
    }
    for (int tries = 0; tries < kMaxNameTries; ++tries) {
        char letters[kNameRandomLetters + 1];
        RandomLetters(letters);
        std::snprintf(temporary, sizeof temporary, "%s.tmp-%s", target, letters);
        fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  static_cast<mode_t>(mode));
        if (fd >= 0) {
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    error = errno;
    temporary[0] = '\0';
    return false;
}

bool AsideWriter::Write(const void* bytes, size_t count) {
    if (fd < 0) {
        error = error != 0 ? error : EBADF;
        return false;
    }
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t written = write(fd, p, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            error = error != 0 ? error : (written < 0 ? errno : ENOSPC);
            return false;
        }
        p += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

bool AsideWriter::Sync() {
    if (fd < 0) {
        return synced != 0;
    }
    if (fsync(fd) != 0) {
        error = error != 0 ? error : errno;
        return false;
    }
    synced = 1;
    return true;
}

bool AsideWriter::Close() {
    if (fd < 0) {
        return temporary[0] != '\0';
    }
    const int result = close(fd);
    fd = -1;
    if (result != 0) {
        error = error != 0 ? error : errno;
        return false;
    }
    return true;
}

bool AsideWriter::Commit(AsidePlacement placement) {
    if (temporary[0] == '\0') {
        error = error != 0 ? error : EBADF;
        return false;
    }
    bool ok = error == 0;
    ok = (synced != 0 || Sync()) && ok;
    ok = Close() && ok;
    if (ok) {
        const int moved = placement == ASIDE_KEEP_EXISTING
                              ? RenameKeepingExisting(temporary, target)
                              : std::rename(temporary, target);
        if (moved != 0) {
            error = errno;
            ok = false;
        }
    }
    if (!ok) {
        Abandon();
        return false;
    }
    temporary[0] = '\0';
    SyncFolder(target);
    return true;
}

void AsideWriter::Abandon() {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
    if (temporary[0] != '\0') {
        unlink(temporary);
        temporary[0] = '\0';
    }
}

const char* AsideWriter::Reason() const {
    return error != 0 ? std::strerror(error) : "";
}

bool WriteFileAside(const char* path, const void* bytes, size_t count, unsigned mode,
                    AsidePlacement placement, int* error) {
    AsideWriter writer;
    const bool ok = writer.Begin(path, mode) && writer.Write(bytes, count) &&
                    writer.Commit(placement);
    if (error != nullptr) {
        *error = ok ? 0 : writer.error;
    }
    return ok;
}
