// SPDX-License-Identifier: GPL-3.0-or-later
// The data-name rule, part by part.
#include "base/DataName.h"

#include <cstddef>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

const char* DataNameFault(const char* name) {
    if (name == nullptr) {
        return "is empty";
    }
    if (IsSeparator(name[0])) {
        return "starts with a separator";
    }
    // The letter test comes first, so name[1] is at worst the terminator.
    if (IsLetter(name[0]) && name[1] == ':') {
        return "has a drive letter";
    }
    size_t start = 0;
    // The terminator closes a part just as a separator does, so a trailing ".." is caught too: in
    // "a/.." the last part runs from 2 to 4. Only exactly two dots match; "..." and "a..b" pass.
    for (size_t i = 0;; ++i) {
        if (name[i] != '\0' && !IsSeparator(name[i])) {
            continue;
        }
        if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') {
            return "has a '..' part";
        }
        if (name[i] == '\0') {
            return nullptr;
        }
        start = i + 1;
    }
}
