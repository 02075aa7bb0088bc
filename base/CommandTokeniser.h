// Splitting a command line into its word and arguments. Each argument is taken with its own
// set of delimiter characters: leading delimiters are skipped, the token ends at the next
// delimiter, which is overwritten with a terminator and consumed. An empty delimiter set takes
// the whole rest of the line, spaces included. Once the end of the line is reached every
// further token is missing.
#pragma once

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
