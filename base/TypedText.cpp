// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 sequences, typed text appended to a line, and the placeholder for characters the font
// atlases lack.
#include "base/TypedText.h"

#include <cstring>

namespace {

bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

size_t Utf8SequenceLength(const char* text, const char* end) {
    if (text >= end) {
        return 0;
    }
    const unsigned char lead = static_cast<unsigned char>(*text);
    size_t length = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 0;  // a continuation byte or an overlong or out-of-range lead
    }
    if (static_cast<size_t>(end - text) < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (!Continuation(static_cast<unsigned char>(text[i]))) {
            return 0;
        }
    }
    return length;
}

size_t AppendTypedText(char* line, size_t maxLength, const char* text, size_t textLength) {
    size_t used = std::strlen(line);
    const char* at = text;
    const char* end = text + textLength;
    while (at < end) {
        const size_t length = Utf8SequenceLength(at, end);
        const unsigned char c = static_cast<unsigned char>(*at);
        if (length == 0 || (length == 1 && (c < 0x20 || c == 0x7F))) {
            ++at;  // a control character or a broken byte types nothing
            continue;
        }
        if (used + length > maxLength) {
            break;  // the line is full
        }
        std::memcpy(line + used, at, length);
        used += length;
        line[used] = '\0';
        at += length;
    }
    return static_cast<size_t>(at - text);
}

void ShownText(const char* text, char* out, size_t outSize) {
    if (outSize == 0) {
        return;
    }
    const char* end = text + std::strlen(text);
    size_t written = 0;
    for (const char* at = text; at < end && written + 1 < outSize;) {
        const size_t length = Utf8SequenceLength(at, end);
        if (length > 1) {
            out[written++] = kTextPlaceholder;
            at += length;
        } else {
            out[written++] = *at;  // ASCII, or a Windows-1252 sign of the game's own lines
            ++at;
        }
    }
    out[written] = '\0';
}
