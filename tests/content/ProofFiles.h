// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped proofs and data as the content tests read them: a proof's path in
// content/levels, the built data folder through a package system of the tests' own, and a
// proof loaded (a failure to load is a test failure naming it).
#pragma once

#include "game/Demo.h"
#include "resources/PackageSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

inline std::string ProofPath(const std::string& number) {
    return (std::filesystem::path(HALVEK_SOURCE_DIR) / "content/levels" / (number + ".hdm")).string();
}

inline PackageSystem* DataFiles() {
    static PackageSystem files;
    static bool ready = false;
    if (!ready) {
        std::snprintf(files.folder, sizeof files.folder, "data");
        ready = true;
    }
    return &files;
}

inline Demo LoadProof(const std::string& number) {
    Demo demo;
    DemoError error;
    EXPECT_TRUE(LoadDemo(ProofPath(number).c_str(), &demo, &error, 0)) << number << ": " << error.message;
    return demo;
}
