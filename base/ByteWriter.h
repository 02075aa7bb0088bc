// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian writing into a growing byte buffer, shared by every format writer. Chunks of
// the engine's own formats begin with a four-character magic and a 32-bit size that counts the
// 8-byte header; BeginChunk/EndChunk write that header and patch the size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ByteWriter {
    std::vector<uint8_t> bytes;

    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);
    void Bytes(const void* data, size_t count);
    // A fixed field: the text cut to fit, NUL-padded to exactly `width` bytes.
    void FixedString(const std::string& text, size_t width);
    // The engines' string form: 16-bit length, then the bytes without a terminator.
    void String16(const std::string& text);
    void Magic(const char magic[4]) { Bytes(magic, 4); }

    // Writes magic and a size placeholder; returns the chunk's start for EndChunk.
    size_t BeginChunk(const char magic[4]);
    // Patches the chunk's size to cover everything written since BeginChunk.
    void EndChunk(size_t start);
    void PatchU32(size_t offset, uint32_t v);
};

// The largest file ReadFileBytes takes unless told otherwise: what a u32 size can describe,
// the most any of the engine's formats can hold.
constexpr uint64_t kMaxReadFileBytes = 0xFFFFFFFFu;

// Writes bytes to a file aside (base/AsideWriter.h: a new file beside it, synced and renamed
// over it, never through a link), readable by others; false when it cannot be written
// completely, the old file then staying as it was.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Reads a whole regular file of at most limit bytes into bytes (replacing what they held;
// base/BoundedRead.h); false when it cannot be read, is not a regular file or is larger.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes,
                   uint64_t limit = kMaxReadFileBytes);
