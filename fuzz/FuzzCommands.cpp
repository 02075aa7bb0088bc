// SPDX-License-Identifier: GPL-3.0-or-later
// Command lines: the tokeniser with any delimiter set never reads or writes past the line and
// hands out tokens in order inside it; the number conversions take any text; the console
// takes any text through Print and Printf and keeps every log line terminated and within its
// wrap width.
#include "base/CommandTokeniser.h"
#include "base/Console.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the delimiter sets, the rest is the line.
    static const char* const kDelimiters[] = {" ", ",", " ,", "", "\t ", ",;"};
    const uint8_t pick = data[0];
    std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string buffer = line;  // keeps NUL bytes out of the C string's length
    char* start = buffer.data();
    const size_t length = std::strlen(start);
    CommandTokeniser tokens(start);
    const char* previous = start;
    for (int i = 0; i < 8; ++i) {
        const char* token = tokens.Take(kDelimiters[(pick >> (i % 4)) % 6]);
        if (token == nullptr) {
            break;
        }
        FUZZ_CHECK(token >= previous && token <= start + length);
        previous = token;
        CommandInteger(token);
        CommandFloat(token);
    }
    CommandInteger(line.c_str());
    CommandFloat(line.c_str());
    console.Print(line.c_str());
    console.Printf("%s", line.c_str());
    for (const char* logLine : console.log) {
        FUZZ_CHECK(std::memchr(logLine, 0, kConsoleLineBytes) != nullptr);
        FUZZ_CHECK(std::strlen(logLine) <= static_cast<size_t>(kConsoleWrap));
    }
    return 0;
}
