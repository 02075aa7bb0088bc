// SPDX-License-Identifier: GPL-3.0-or-later
// Error lines and quoting shared by the hpk jobs.
#include <cstdio>
#include <string>

#include "tools/hpk/Hpk.h"

bool Error(const std::string& message) {
    std::fprintf(stderr, "hpk: %s\n", message.c_str());
    return false;
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += "\"";
    return quoted;
}
