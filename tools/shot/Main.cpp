// SPDX-License-Identifier: GPL-3.0-or-later
// shot: draws a location from a chosen eye with the game's own passes and writes a PNG, so
// that scenes and their lighting can be looked at without playing.
//
//   shot [options] LOCATION [OUTPUT.png]      (shot --help lists the options)
#include "tools/shot/Shot.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    ShotOptions options;
    std::string error;
    if (!ParseShotArguments(argc, argv, &options, &error)) {
        std::fprintf(stderr, "shot: %s\n%s", error.c_str(), kShotUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kShotUsage, stdout);
        return 0;
    }
    return RenderShot(options);
}
