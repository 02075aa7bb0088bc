// SPDX-License-Identifier: GPL-3.0-or-later
// Bounds-checked little-endian reading over a byte buffer, shared by every file reader.
// Each call reads one value; a read that would pass the end reads nothing, returns false and
// marks the reader failed, so a parser can check once after a run of reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct ByteReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool failed = false;

    ByteReader(const uint8_t* bytes, size_t count) : data(bytes), size(count) {}

    size_t Remaining() const { return pos <= size ? size - pos : 0; }

    bool Skip(size_t count) {
        if (failed || count > Remaining()) {
            failed = true;
            return false;
        }
        pos += count;
        return true;
    }

    bool Bytes(void* out, size_t count) {
        if (failed || count > Remaining()) {
            failed = true;
            return false;
        }
        std::memcpy(out, data + pos, count);
        pos += count;
        return true;
    }

    bool U8(uint8_t* out) { return Bytes(out, 1); }

    bool U16(uint16_t* out) {
        uint8_t b[2];
        if (!Bytes(b, 2)) {
            return false;
        }
        *out = static_cast<uint16_t>(b[0] | (b[1] << 8));
        return true;
    }

    bool U32(uint32_t* out) {
        uint8_t b[4];
        if (!Bytes(b, 4)) {
            return false;
        }
        *out = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
        return true;
    }

    bool I32(int32_t* out) {
        uint32_t v;
        if (!U32(&v)) {
            return false;
        }
        *out = static_cast<int32_t>(v);
        return true;
    }

    bool F32(float* out) {
        uint32_t v;
        if (!U32(&v)) {
            return false;
        }
        std::memcpy(out, &v, 4);
        return true;
    }
};
