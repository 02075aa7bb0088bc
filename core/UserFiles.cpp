// SPDX-License-Identifier: GPL-3.0-or-later
// Where the player's files live: the choice of folders, the installed tree's data found from
// the program's place, and the start-up lines that name the folders.
#include "core/UserFiles.h"

#include "base/Console.h"
#include "platform/Folders.h"
#include "platform/Screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef HALVEK_DATA_FROM_PROGRAM
#define HALVEK_DATA_FROM_PROGRAM "../share/halvek2"
#endif

UserFiles userFiles;

namespace {

constexpr const char* kConfigName = "config.hbt";
constexpr const char* kAutoexecName = "autoexec.hbt";
constexpr const char* kProgressName = "progress.txt";

// Formats into a path buffer; false (and an empty path) when it does not fit.
bool SetPath(char (&path)[kUserPathBytes], const char* first, const char* second) {
    const int n = std::snprintf(path, sizeof(path), "%s%s", first, second);
    if (n < 0 || n >= kUserPathBytes) {
        path[0] = '\0';
        return false;
    }
    return true;
}

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// The XDG base folder: the variable when it is an absolute path, else home + fallback.
// Relative values are ignored, as the XDG rules ask.
bool BaseFolder(const char* variable, const char* home, const char* fallback,
                char (&out)[kUserPathBytes]) {
    if (IsAbsolute(variable)) {
        return SetPath(out, variable, "");
    }
    if (!IsAbsolute(home)) {
        return false;
    }
    return SetPath(out, home, fallback);
}

// base + "/halvek2/" + leaf, without doubling a slash that base already ends with.
bool GameFolder(const char* base, const char* leaf, char (&out)[kUserPathBytes]) {
    const size_t length = std::strlen(base);
    const char* slash = length > 0 && base[length - 1] == '/' ? "" : "/";
    const int n = std::snprintf(out, sizeof(out), "%s%shalvek2/%s", base, slash, leaf);
    return n >= 0 && n < kUserPathBytes;
}

bool FileExists(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

const char* HomeFolder() {
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home)) {
        return home;
    }
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_dir : nullptr;
}

// A script of the user's folder, or the one left in the working folder while the user's
// folder has none: what was saved before the files moved is not lost.
void PickScript(const char* userPath, const char* oldName, char (&toRun)[kUserPathBytes]) {
    if (!FileExists(userPath) && FileExists(oldName)) {
        SetPath(toRun, oldName, "");
        console.Printf("No %s in the user's folder yet: running the one in the game's folder",
                       oldName);
        return;
    }
    SetPath(toRun, userPath, "");
}

}  // namespace

int ChooseUserFolders(const UserFolderInputs& in, UserFiles* files) {
    const uint8_t installed = files->installedCopy;
    *files = UserFiles();
    files->installedCopy = installed;
    if (in.workingFolderWritable && !in.installedCopy) {
        return 1;
    }
    char configBase[kUserPathBytes];
    char dataBase[kUserPathBytes];
    char stateBase[kUserPathBytes];
    UserFiles user = *files;
    const bool ok = BaseFolder(in.configHome, in.home, "/.config", configBase) &&
                    BaseFolder(in.dataHome, in.home, "/.local/share", dataBase) &&
                    GameFolder(configBase, "", user.configFolder) &&
                    GameFolder(configBase, kConfigName, user.configScript) &&
                    GameFolder(configBase, kAutoexecName, user.autoexecScript) &&
                    GameFolder(dataBase, "demos/", user.demoFolder) &&
                    GameFolder(dataBase, "screenshots/", user.screenshotFolder) &&

                    SetPath(user.configToRun, user.configScript, "") &&
                    SetPath(user.autoexecToRun, user.autoexecScript, "");
    if (!ok) {
        // No folder of the user's can be named: nothing is written anywhere, and above all
        // not beside the program. Scripts left in the working folder still run.
        files->inWorkingFolder = 0;
        files->configScript[0] = '\0';
        files->autoexecScript[0] = '\0';
        files->demoFolder[0] = '\0';
        files->screenshotFolder[0] = '\0';
        files->progressFile[0] = '\0';
        return 0;
    }
    // The progress has a folder of its own; without one it is not kept, and the rest stands.
    if (!BaseFolder(in.stateHome, in.home, "/.local/state", stateBase) ||
        !GameFolder(stateBase, "", user.stateFolder) ||
        !GameFolder(stateBase, kProgressName, user.progressFile)) {
        user.stateFolder[0] = '\0';
        user.progressFile[0] = '\0';
    }
    user.inWorkingFolder = 0;
    *files = user;
    return 1;
}

int FindInstalledData() {
    char program[kUserPathBytes];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
    if (length <= 0) {
        return 0;
    }
    program[length] = '\0';
    char* slash = std::strrchr(program, '/');
    if (slash == nullptr) {
        return 0;
    }
    slash[1] = '\0';
    // The installed tree's place (bin/ beside share/halvek2), then Debian's for games
    // (/usr/games beside /usr/share/games/halvek2).
    const char* const fromProgram[] = {HALVEK_DATA_FROM_PROGRAM, "../share/games/halvek2"};
    bool found = false;
    for (const char* relative : fromProgram) {
        char gameFolder[kUserPathBytes];
        char dataFolder[kUserPathBytes];
        if (SetPath(gameFolder, program, relative) && SetPath(dataFolder, gameFolder, "/data") &&
            FolderExists(dataFolder) && chdir(gameFolder) == 0) {
            found = true;
            break;
        }
    }
    if (!found) {
        return 0;
    }
    userFiles.installedCopy = 1;
    return 1;
}

UserFolderInputs UserFolderInputsNow() {
    UserFolderInputs in;
    in.workingFolderWritable = access(".", W_OK) == 0;
    in.installedCopy = userFiles.installedCopy != 0;
    in.configHome = std::getenv("XDG_CONFIG_HOME");
    in.dataHome = std::getenv("XDG_DATA_HOME");
    in.stateHome = std::getenv("XDG_STATE_HOME");
    in.home = HomeFolder();
    return in;
}

void SetUpUserFiles() {
    const int chosen = ChooseUserFolders(UserFolderInputsNow(), &userFiles);
    screenshot.SetFolder(userFiles.screenshotFolder);
    if (!chosen) {
        // No home folder, or one whose path is too long to use.
        console.Print("No usable folder for the player's files: settings will not be saved");
        return;
    }
    if (userFiles.inWorkingFolder) {
        char here[kUserPathBytes];
        if (getcwd(here, sizeof(here)) == nullptr) {
            SetPath(here, ".", "");
        }
        console.Printf("Settings and scripts in %s/", here);
        console.Printf("Screenshots in %s/%s", here, userFiles.screenshotFolder);
        return;
    }
    console.Printf("Settings and scripts in %s", userFiles.configFolder);
    console.Printf("Screenshots in %s", userFiles.screenshotFolder);
    if (userFiles.progressFile[0] == '\0') {
        console.Print("No state folder for the progress: it will not be saved");
    } else if (!MakeFolders(userFiles.stateFolder)) {
        console.Printf("Could not make %s: progress will not be saved", userFiles.stateFolder);
        userFiles.progressFile[0] = '\0';
    } else {
        console.Printf("Progress in %s", userFiles.progressFile);
    }
    if (!MakeFolders(userFiles.configFolder)) {
        console.Printf("Could not make %s: settings will not be saved", userFiles.configFolder);
        userFiles.configScript[0] = '\0';
    }
    PickScript(userFiles.configScript, kConfigName, userFiles.configToRun);
    PickScript(userFiles.autoexecScript, kAutoexecName, userFiles.autoexecToRun);
}
