// SPDX-License-Identifier: GPL-3.0-or-later
// The number conversions of command arguments.
#include "base/CommandTokeniser.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstring>

// Longest decimal text handed to strtof, terminator included.
static constexpr int kNumberBytes = 256;

static const char* SkipBlanks(const char* text) {
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    return text;
}

static bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int CommandInteger(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const char* p = SkipBlanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    for (; IsDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;  // held; further digits change nothing
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        value = INT_MAX;
    }
    return static_cast<int>(value);
}

// Length of the longest prefix of p of the form digits [. digits] [e [sign] digits] with at
// least one digit before the exponent; 0 when there is none.
static size_t DecimalLength(const char* p) {
    size_t n = 0;
    size_t digits = 0;
    while (IsDigit(p[n])) {
        ++n;
        ++digits;
    }
    if (p[n] == '.') {
        ++n;
        while (IsDigit(p[n])) {
            ++n;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0;
    }
    if (p[n] == 'e' || p[n] == 'E') {
        size_t e = n + 1;
        if (p[e] == '+' || p[e] == '-') {
            ++e;
        }
        if (IsDigit(p[e])) {
            while (IsDigit(p[e])) {
                ++e;
            }
            n = e;
        }
    }
    return n;
}

float CommandFloat(const char* text) {
    if (text == nullptr) {
        return 0.0f;
    }
    const char* p = SkipBlanks(text);
    const char* start = p;
    if (*p == '+' || *p == '-') {
        ++p;
    }
    const size_t length = DecimalLength(p);
    if (length == 0) {
        return 0.0f;
    }
    // Only the decimal form is handed to strtod, so hexadecimal, "inf" and "nan" give 0.
    char number[kNumberBytes] = {};
    const size_t total = static_cast<size_t>(p - start) + length;
    if (total >= sizeof(number)) {
        return 0.0f;
    }
    std::memcpy(number, start, total);
    return std::strtof(number, nullptr);
}

bool CommandFiniteFloat(const char* text, float* out) {
    const float value = CommandFloat(text);
    if (!std::isfinite(value)) {
        return false;
    }
    *out = value;
    return true;
}

bool CommandCount(const char* text, uint32_t limit, uint32_t* out) {
    if (text == nullptr || text[0] == '\0' || std::strlen(text) > 9) {
        return false;
    }
    uint32_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint32_t>(*c - '0');
    }
    if (value == 0 || value > limit) {
        return false;
    }
    *out = value;
    return true;
}
