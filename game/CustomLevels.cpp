// SPDX-License-Identifier: GPL-3.0-or-later
// The custom levels' folder and names.
#include "game/CustomLevels.h"

#include "base/BoundedRead.h"
#include "game/Demo.h"
#include "resources/DataFiles.h"

#include <cstdlib>
#include <cstring>
#include <vector>

const char* CustomLevelNameFault(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return "is empty";
    }
    if (std::strlen(name) > static_cast<size_t>(kMaxCustomLevelName)) {
        return "is longer than 32 characters";
    }
    for (const char* c = name; *c != '\0'; ++c) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                           *c == '_' || *c == '-';
        if (!plain) {
            return "may hold only letters, digits, '_' and '-'";
        }
    }
    return nullptr;
}

std::string CustomLevelsFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::string(dataHome) + "/halvek2/levels/";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/halvek2/levels/";
    }
    return "";
}

std::string CustomLevelFile(const char* name, const char* file) {
    const std::string folder = CustomLevelsFolder();
    if (folder.empty() || CustomLevelNameFault(name) != nullptr) {
        return "";
    }
    return folder + name + "/" + file;
}

bool CustomLevelProved(const char* name) {
    const std::string proofPath = CustomLevelFile(name, "proof.hdm");
    const std::string levelPath = CustomLevelFile(name, "level.hlc");
    if (proofPath.empty()) {
        return false;
    }
    Demo proof;
    DemoError error;
    std::vector<uint8_t> level;
    if (!LoadDemo(proofPath.c_str(), &proof, &error) ||
        !ReadBoundedFile(levelPath.c_str(), kMaxLocationFileBytes, FILE_NO_LINKS, &level).Ok()) {
        return false;
    }
    return proof.fileHash == Fnv1a64(level.data(), level.size()) && proof.expect == DEMO_EXPECT_COMPLETED;
}
