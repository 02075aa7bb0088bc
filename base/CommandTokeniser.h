// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting a command line into its word and arguments, and reading numbers from them. Each argument is taken with its own
// set of delimiter characters: leading delimiters are skipped, the token ends at the next
// delimiter, which is overwritten with a terminator and consumed. An empty delimiter set takes
// the whole rest of the line, spaces included. Once the end of the line is reached every
// further token is missing.
#pragma once

#include <cstdint>
#include <cstring>

struct CommandTokeniser {
    char* next = nullptr;  // where the next token starts looking; null after the end

    explicit CommandTokeniser(char* buffer) : next(buffer) {}

    // The next token, or null when none is left.
    char* Take(const char* delimiters) {
        if (next == nullptr) {
            return nullptr;
        }
        char* start = next + std::strspn(next, delimiters);
        if (*start == '\0') {
            next = nullptr;
            return nullptr;
        }
        char* end = start + std::strcspn(start, delimiters);
        if (*end != '\0') {
            *end = '\0';
            next = end + 1;
        } else {
            next = end;
        }
        return start;
    }
};

// The number conversions of command arguments: leading blanks skipped, an optional sign, then
// decimal digits (and for floats an optional fraction and exponent). Nothing parsable gives 0;
// integers beyond the 32-bit range are held at its ends.
int CommandInteger(const char* text);
float CommandFloat(const char* text);
// CommandFloat for a setting: false (out unchanged) when the number does not fit a float
// ("1e39" would be infinite), so the command prints its usage instead of storing it.
bool CommandFiniteFloat(const char* text, float* out);
// A count of 1 to limit written in digits only (no sign, no spaces, at most nine digits): a
// level number, a rank. False for anything else, *out then unchanged.
bool CommandCount(const char* text, uint32_t limit, uint32_t* out);
