// SPDX-License-Identifier: GPL-3.0-or-later
// forge: builds the game's data folder from content/ and from code.
//
//   forge [--source DIR] [--data DIR] [--state DIR] [--pack FILE] [--previews DIR] [--jobs N] [--force]
//         [--list] [STEP...]
//   forge --icons DIR
//
// With step names only those steps (and the steps they need) are built. --previews keeps a PNG
// of every painted picture for people to look at; --force rebuilds everything. --icons paints
// the desktop icons of the installed game into DIR (hicolor layout) and builds nothing else.
#include "tools/forge/AppIcons.h"
#include "tools/forge/Forge.h"
#include "tools/forge/Steps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void PrintUsage() {
    std::fprintf(stderr,
                 "usage: forge [--source DIR] [--data DIR] [--state DIR] [--pack FILE] "
                 "[--previews DIR] [--jobs N] [--force] [--list] [STEP...]\n"
                 "       forge --icons DIR\n");
}

// The steps for the source tree given, with the files each makes.
void ListSteps(const std::string& sourceRoot) {
    for (const ForgeStep& step : ForgeSteps(sourceRoot)) {
        std::printf("%s:", step.name.c_str());
        for (const std::string& output : step.outputs) {
            std::printf(" %s", output.c_str());
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    ForgeOptions options;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--source") == 0 && hasValue) {
            options.sourceRoot = argv[++i];
        } else if (std::strcmp(arg, "--data") == 0 && hasValue) {
            options.dataRoot = argv[++i];
        } else if (std::strcmp(arg, "--state") == 0 && hasValue) {
            options.stateRoot = argv[++i];
        } else if (std::strcmp(arg, "--pack") == 0 && hasValue) {
            options.packFile = argv[++i];
        } else if (std::strcmp(arg, "--previews") == 0 && hasValue) {
            options.previewRoot = argv[++i];
        } else if (std::strcmp(arg, "--jobs") == 0 && hasValue) {
            options.jobs = std::atoi(argv[++i]);
        } else if (std::strcmp(arg, "--icons") == 0 && hasValue) {
            return WriteAppIcons(argv[++i]) ? 0 : 1;
        } else if (std::strcmp(arg, "--force") == 0) {
            options.force = true;
        } else if (std::strcmp(arg, "--list") == 0) {
            list = true;
        } else if (arg[0] == '-') {
            PrintUsage();
            return 2;
        } else {
            options.only.push_back(arg);
        }
    }
    if (list) {
        ListSteps(options.sourceRoot);
        return 0;
    }
    return RunForge(options);
}
