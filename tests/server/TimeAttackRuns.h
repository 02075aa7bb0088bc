// SPDX-License-Identifier: GPL-3.0-or-later
// The runs a player would submit: each shipped proof's keys played as a time-attack run of
// its level (the level's seed, 3 lives, score 0, ending "expect completed"), made once per
// test program into a folder of its own, removed when the program ends.
#pragma once

#include "tests/server/BoardProcess.h"

#include "game/Demo.h"
#include "game/TimeAttack.h"
#include "resources/PackageSystem.h"

#include <cstdio>
#include <string>
#include <vector>

namespace board_test {

inline std::vector<std::string> TimeAttackRunFiles() {
    static Scratch folder;
    static std::vector<std::string> files;
    static bool made = false;
    if (made) {
        return files;
    }
    made = true;
    PackageSystem data;
    std::snprintf(data.folder, sizeof data.folder, "%s", kLevels.c_str());
    for (const std::string& proof : ProofFiles()) {
        Demo keys;
        DemoError error;
        Demo run;
        if (!LoadDemo(proof.c_str(), &keys, &error, 0) || !PlayKeysAsTimeAttack(&data, keys, &run)) {
            ADD_FAILURE() << proof << ": its keys do not finish a time-attack run";
            continue;
        }
        const std::string path = folder / fs::path(proof).filename().string();
        if (!SaveDemo(path.c_str(), run)) {
            ADD_FAILURE() << path << " cannot be written";
            continue;
        }
        files.push_back(path);
    }
    return files;
}

}  // namespace board_test
