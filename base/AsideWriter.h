// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file aside: every file the game and its tools write is first made as a new file
// in the target's own folder under a fresh name ("config.hbt.tmp-k3Xq9z"), created
// exclusively (O_CREAT | O_EXCL | O_NOFOLLOW, so a link or file planted at that name is never
// opened), written, synced to disk, closed and then renamed over the target; the folder is
// synced after the rename so the new name itself is on disk. rename() replaces a target that
// is a link with the new file and never writes through it. An interrupted write leaves the
// old file or the complete new one, never a mixture, and a failed one leaves nothing behind.
//
//   AsideWriter w;
//   if (!w.Begin(path, kUserFileMode) || !w.Write(text, length) || !w.Commit()) {
//       ... w.Reason() says why ...
//   }
//
// The steps Sync and Close may be called on their own first (the configuration writer marks
// each step for its fault tests); Commit does whatever is still left.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr unsigned kUserFileMode = 0600;    // the player's own files: settings, demos, pictures
constexpr unsigned kSharedFileMode = 0644;  // data and tool output meant to be read by others
constexpr int kAsidePathBytes = 4096;

// What becomes of a target that already exists when the new file is put in place.
enum AsidePlacement : uint8_t {
    ASIDE_REPLACE = 0,        // the new file replaces it (a link there is replaced, not followed)
    ASIDE_KEEP_EXISTING = 1,  // the write fails with EEXIST and the existing file stays
};

struct AsideWriter {
    int fd = -1;                             // the aside file while it is open
    int error = 0;                           // errno of the first failure; 0 while all is well
    uint8_t synced = 0;
    char target[kAsidePathBytes] = {};
    char temporary[kAsidePathBytes + 16] = {};  // the aside name; empty when none exists

    AsideWriter() = default;
    AsideWriter(const AsideWriter&) = delete;
    AsideWriter& operator=(const AsideWriter&) = delete;
    // A write that was not committed is abandoned: its aside file is removed.
    ~AsideWriter();

    // Creates the aside file for path with the given permission bits. False (error set) when
    // the path is too long or no new file can be made in its folder.
    bool Begin(const char* path, unsigned mode);
    // Appends bytes; false (error set) when they cannot all be written.
    bool Write(const void* bytes, size_t count);
    // Flushes the written bytes to the disk.
    bool Sync();
    bool Close();
    // Syncs and closes when not done yet, then renames the aside file over the target and
    // syncs the folder. On any failure the aside file is removed and the target is untouched.
    bool Commit(AsidePlacement placement = ASIDE_REPLACE);
    // Closes and removes the aside file; the target stays as it was.
    void Abandon();
    // The first failure in words ("Permission denied"); "" when there was none.
    const char* Reason() const;
};

// The whole write in one call. False when it fails; *error (when given) then holds the errno.
bool WriteFileAside(const char* path, const void* bytes, size_t count, unsigned mode,
                    AsidePlacement placement = ASIDE_REPLACE, int* error = nullptr);
