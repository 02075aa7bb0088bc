// SPDX-License-Identifier: GPL-3.0-or-later
// The bounded reader: open without blocking, fstat the descriptor, read at most limit + 1.
#include "base/BoundedRead.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns a path into an open descriptor or a whole buffer under a byte limit, and failures into a
// status that can be put in words. OpenBoundedFile does the checks on the opened descriptor, and
// ReadBoundedFile builds on it, holding the limit a second time while reading because the size
// from fstat is only a first estimate. ReadFileAt is separate: it works on a descriptor the caller
// already holds and knows no limit.
constexpr size_t kFirstChunk = 64 * 1024;  // read in this much when the size was 0 (a /proc file)

FileReadResult Result(FileReadStatus status, uint64_t limit, int error = 0) {
    FileReadResult r;
    r.status = status;
    r.error = error;
    r.limit = limit;
    return r;
}

}  // namespace

// The words follow from status alone; error matters only in the default case and limit only for a
// file that is too large. Without a usable buffer the result is a constant empty string, so it can
// go straight into a printf argument.
const char* FileReadResult::Text(char* buffer, size_t bytes) const {
    if (buffer == nullptr || bytes == 0) {
        return "";
    }
    switch (status) {
    case FILE_READ_OK:
        std::snprintf(buffer, bytes, "%s", "");
        break;
    case FILE_READ_MISSING:
        std::snprintf(buffer, bytes, "is missing");
        break;
    case FILE_READ_LINK:
        std::snprintf(buffer, bytes, "is a link, which is not followed");
        break;
    case FILE_READ_NOT_REGULAR:
        std::snprintf(buffer, bytes, "is not a regular file");
        break;
    case FILE_READ_REFUSED:
        std::snprintf(buffer, bytes, "has a name that is refused");
        break;
    case FILE_READ_TOO_LARGE:
        std::snprintf(buffer, bytes, "is larger than %" PRIu64 " bytes", limit);
        break;
    default:
        std::snprintf(buffer, bytes, "cannot be read: %s", std::strerror(error));
        break;
    }
    return buffer;
}

FileReadResult OpenBoundedFile(const char* path, uint64_t limit, unsigned flags, int* fd,
                               uint64_t* size) {
    *fd = -1;
    *size = 0;
    if (path == nullptr || path[0] == '\0') {
        return Result(FILE_READ_MISSING, limit);
    }
    int openFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // O_NOFOLLOW concerns only the last part of the path; links among the folders leading to it
    // are still followed.
    if ((flags & FILE_NO_LINKS) != 0) {
        openFlags |= O_NOFOLLOW;
    }
    const int opened = open(path, openFlags);
    if (opened < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return Result(FILE_READ_MISSING, limit, error);
        }
        // ELOOP can also come from too many links along the path, so without FILE_NO_LINKS it is
        // reported as an ordinary failure.
        if (error == ELOOP && (flags & FILE_NO_LINKS) != 0) {
            return Result(FILE_READ_LINK, limit, error);
        }
        if (error == ENXIO) {
            return Result(FILE_READ_NOT_REGULAR, limit, error);  // a socket
        }
        return Result(FILE_READ_FAILED, limit, error);
    }
    struct stat info;
    if (fstat(opened, &info) != 0) {
        // errno is saved first because close may overwrite it.
        const int error = errno;
        close(opened);
        return Result(FILE_READ_FAILED, limit, error);
    }
    if (!S_ISREG(info.st_mode)) {
        close(opened);
        return Result(FILE_READ_NOT_REGULAR, limit);
    }
    // A /proc file reports size 0 and so passes the limit check below; the reading loop has to
    // enforce the limit for it.
    const uint64_t bytes = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
    if (bytes > limit) {
        close(opened);
        return Result(FILE_READ_TOO_LARGE, limit);
    }
    *fd = opened;
    *size = bytes;
    return Result(FILE_READ_OK, limit);
}

FileReadResult ReadBoundedFile(const char* path, uint64_t limit, unsigned flags,
                               std::vector<uint8_t>* bytes) {
    bytes->clear();
    int fd = -1;
    uint64_t size = 0;
    FileReadResult result = OpenBoundedFile(path, limit, flags, &fd, &size);
    if (!result.Ok()) {
        return result;
    }
    // Room for the size fstat gave and one byte more, so a file that grew is seen; a file
    // that keeps growing is read on only up to the limit plus one byte.
    const uint64_t most = limit < UINT64_MAX ? limit + 1 : limit;
    // With limit 1000 and a 100-byte file, most is 1001 and capacity 101: the first read gets 100
    // bytes, the next returns 0, and no regrowth is needed.
    uint64_t capacity = size + 1 < most ? size + 1 : most;
    if (size == 0 && capacity < kFirstChunk) {
        capacity = kFirstChunk < most ? kFirstChunk : most;
    }
    uint64_t count = 0;
    for (;;) {
        // A full buffer does not prove the end of the file, so it doubles up to most and reads on;
        // only a full buffer of most bytes stops the loop here.
        if (count == capacity) {
            if (capacity >= most) {
                break;
            }
            capacity = capacity * 2 < most ? capacity * 2 : most;
        }
        bytes->resize(static_cast<size_t>(capacity));
        const ssize_t got = read(fd, bytes->data() + count, static_cast<size_t>(capacity - count));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            result = Result(FILE_READ_FAILED, limit, errno);
            break;
        }
        if (got == 0) {
            break;
        }
        count += static_cast<uint64_t>(got);
    }
    close(fd);
    // Reaching limit + 1 bytes proves the file is too large. A read error found earlier keeps its
    // own status.
    if (result.Ok() && count > limit) {
        result = Result(FILE_READ_TOO_LARGE, limit);
    }
    if (!result.Ok()) {
        bytes->clear();
        bytes->shrink_to_fit();
        return result;
    }
    // Drops the unused tail, since the buffer was sized to capacity and not to what arrived.
    bytes->resize(static_cast<size_t>(count));
    return result;
}

// Uses pread, so the descriptor's own position neither matters nor moves. On false, out may
// already be partly filled; a count of 0 succeeds without a read.
bool ReadFileAt(int fd, uint64_t offset, void* out, size_t count) {
    uint8_t* p = static_cast<uint8_t*>(out);
    while (count > 0) {
        // off_t is signed, so a larger offset would turn negative in the cast.
        if (offset > static_cast<uint64_t>(INT64_MAX)) {
            return false;
        }
        const ssize_t got = pread(fd, p, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        p += got;
        offset += static_cast<uint64_t>(got);
        count -= static_cast<size_t>(got);
    }
    return true;
}
