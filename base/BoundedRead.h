// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a whole file within a limit: every reader of the game opens its file through here.
// The file is opened without blocking (O_NONBLOCK, so a FIFO never stalls the game), its kind
// and size are read from the opened descriptor (fstat: no race with a file swapped after a
// look), and only regular files are read: a folder, FIFO, device or socket is refused. A file
// larger than the limit its kind allows is refused before anything is read, and at most the
// limit plus one byte is ever read, so a file that grows while it is read cannot run on.
// Where the name is the game's own (its settings, its demos), FILE_NO_LINKS refuses a link
// instead of following it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum FileReadStatus : uint8_t {
    FILE_READ_OK = 0,
    FILE_READ_MISSING = 1,      // no file of that name
    FILE_READ_LINK = 2,         // a link where FILE_NO_LINKS wants the file itself
    FILE_READ_NOT_REGULAR = 3,  // a folder, FIFO, device or socket
    FILE_READ_TOO_LARGE = 4,    // more bytes than the limit
    FILE_READ_FAILED = 5,       // it cannot be opened or read (the errno says why)
    FILE_READ_REFUSED = 6,      // its name is not allowed (base/DataName.h); never opened
};

enum FileReadFlag : unsigned {
    FILE_NO_LINKS = 1,  // a link at the name is refused, not followed
};

// What one read came to: the status, the errno of a failure, the limit it was held to.
struct FileReadResult {
    FileReadStatus status = FILE_READ_OK;
    int error = 0;
    uint64_t limit = 0;

    bool Ok() const { return status == FILE_READ_OK; }
    // The reason in words, for a line that names the file: "is not a regular file",
    // "is larger than 16777216 bytes", "cannot be read: Permission denied". "" when OK.
    const char* Text(char* buffer, size_t bytes) const;
};

// Opens the file for reading and checks its kind and size; the descriptor and the byte count
// on success (the caller closes it). *fd is -1 on failure.
FileReadResult OpenBoundedFile(const char* path, uint64_t limit, unsigned flags, int* fd,
                               uint64_t* size);

// The whole file into bytes (replacing what they held). On failure bytes is empty.
FileReadResult ReadBoundedFile(const char* path, uint64_t limit, unsigned flags,
                               std::vector<uint8_t>* bytes);

// Exactly count bytes at offset of an open file; false when it ends sooner or cannot be read.
bool ReadFileAt(int fd, uint64_t offset, void* out, size_t count);
