// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian byte buffer and chunk headers for the format writers.
#include "base/ByteWriter.h"

#include "base/AsideWriter.h"
#include "base/BoundedRead.h"

#include <cstring>

// Builds little-endian data in memory by appending to one vector, and moves whole buffers to and
// from files. The multi-byte writers all end in U8 or Bytes, so the layout does not depend on the
// host's byte order. Only PatchU32 goes back over bytes already written, which is how EndChunk
// fills in the size BeginChunk left open.
void ByteWriter::U16(uint16_t v) {
    U8(static_cast<uint8_t>(v & 0xFF));
    U8(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U32(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        U8(static_cast<uint8_t>((v >> shift) & 0xFF));
    }
}

void ByteWriter::F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void ByteWriter::Bytes(const void* data, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + count);
}

// "abc" in width 5 gives the three letters and two NULs; text of width bytes or more fills the
// field with no terminator.
void ByteWriter::FixedString(const std::string& text, size_t width) {
    const size_t n = text.size() < width ? text.size() : width;
    Bytes(text.data(), n);
    bytes.insert(bytes.end(), width - n, 0);
}

void ByteWriter::String16(const std::string& text) {
    const size_t n = text.size() < 0xFFFF ? text.size() : 0xFFFF;
    U16(static_cast<uint16_t>(n));
    Bytes(text.data(), n);
}

// Returns an offset, not a pointer, so it stays valid when the vector reallocates.
size_t ByteWriter::BeginChunk(const char magic[4]) {
    const size_t start = bytes.size();
    Magic(magic);
    U32(0);
    return start;
}

void ByteWriter::EndChunk(size_t start) {
    // The size field sits after the 4-byte magic. Ten bytes of content give 18, header included,
    // and nested chunks count towards the outer one.
    PatchU32(start + 4, static_cast<uint32_t>(bytes.size() - start));
}

// Overwrites in place without growing the buffer; the four bytes at offset must already exist.
void ByteWriter::PatchU32(size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
    }
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteFileAside(path.c_str(), bytes.data(), bytes.size(), kSharedFileMode);
}

// Passes no flags, so a link at path is followed.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes, uint64_t limit) {
    return ReadBoundedFile(path.c_str(), limit, 0, bytes).Ok();
}
