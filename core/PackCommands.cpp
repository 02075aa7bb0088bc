// SPDX-License-Identifier: GPL-3.0-or-later
// The pack options of the command line and the pack commands of the console.
#include "core/PackCommands.h"

#include "base/CommandRegistry.h"
#include "base/CommandTokeniser.h"
#include "base/Console.h"
#include "core/UserFiles.h"
#include "game/CustomLevels.h"
#include "resources/PackageSystem.h"
#include "screens/PackMenus.h"
#include "screens/TimeAttackPlay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Makes, installs, lists, plays and removes level packs for two callers. From the command line,
// RunPackCommandLine picks MakeFromLine or InstallFromLine, which report on stdout and stderr and
// return a status. In the console, the handlers in kRows work on livePackPlaces, so
// SetUpPackPlaces has to fill it before they run. Both ways take their folders from
// ChoosePackPlaces, so a pack installed from the command line lands where the console looks for
// it, given the same user folders and environment.
bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// Resolves a path against the working folder and removes "." and ".." by text alone, without
// following links: from /home/x, "a/../b" gives "/home/x/b". The path need not exist, but it must
// not be null. If the working folder cannot be read, the path comes back as it was given.
std::string AbsolutePath(const char* path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return error ? std::string(path) : absolute.lexically_normal().string();
}

const char* HomeFromEnvironment() { return std::getenv("HOME"); }

// The user's folders as start-up chooses them, without its console lines.
void ChooseQuietly() {
    ChooseUserFolders(UserFolderInputsNow(), &userFiles);
}

// Making and installing play the proofs on the game's data: without it every proof would
// seem to fail, so its absence is named instead.
bool DataFolderFound() {
    FindInstalledData();
    if (packageSystem.FolderExists()) {
        return true;
    }
    std::fprintf(stderr,
                 "halvek2: the data folder \"%s\" was not found: start the game from the folder it was "
                 "installed in (its start script does so)\n",
                 AbsolutePath(packageSystem.folder).c_str());
    return false;
}

int MakeFromLine(const CommandLine& line) {
    if (!DataFolderFound()) {
        return 1;
    }
    const std::string folder = AbsolutePath(line.paths[0]);
    std::string base = fs::path(folder).filename().string();
    PackManifest info;
    // The pack id is built byte by byte from the folder's name: capitals are lowered and whatever
    // an id cannot hold turns into '-', so "My Levels_2" gives "my-levels_2". A UTF-8 character of
    // two bytes gives two hyphens.
    for (char c : base) {
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        info.id += ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') || lower == '-' || lower == '_')
                       ? lower
                       : '-';
    }
    // The cut comes before the validity check, so a long folder name gives a shortened id instead
    // of falling back to "levels".
    if (info.id.size() > kMaxPackIdBytes) {
        info.id.resize(kMaxPackIdBytes);
    }
    if (!ValidPackId(info.id)) {
        info.id = "levels";
    }
    info.version = 1;
    // The title keeps the folder's own spelling, cut by bytes. It is set after the id is settled,
    // because a path without a last name, such as "/", has only the id to offer.
    info.title = base.empty() ? info.id : base.substr(0, kMaxPackTextBytes);
    const char* user = std::getenv("USER");
    info.author = user != nullptr && user[0] != '\0' ? std::string(user).substr(0, kMaxPackTextBytes) : "unknown";
    info.licence = "unknown";
    // Without a second path the pack goes into the working folder under its id, for example
    // "my-levels_2.hpk".
    const std::string out = line.paths[1][0] != '\0' ? AbsolutePath(line.paths[1]) : AbsolutePath((info.id + ".hpk").c_str());
    FindInstalledData();
    const std::string data = AbsolutePath(packageSystem.folder);
    std::string why;
    if (!MakePack(folder, info, data, out, &why)) {
        std::fprintf(stderr, "halvek2: no pack made from %s: %s\n", folder.c_str(), why.c_str());
        return 1;
    }
    std::printf("halvek2: made %s\n", out.c_str());
    return 0;
}

int InstallFromLine(const CommandLine& line) {
    const std::string pack = AbsolutePath(line.paths[0]);
    if (!DataFolderFound()) {
        return 1;
    }
    // This fills userFiles, which ChoosePackPlaces reads next; in the other order the places would
    // be chosen from folders not yet set.
    ChooseQuietly();
    const PackPlaces places = ChoosePackPlaces(userFiles, packageSystem.folder, std::getenv("XDG_DATA_HOME"),
                                               HomeFromEnvironment());
    if (places.packsFolder.empty()) {
        std::fprintf(stderr, "halvek2: no folder for packs (set HOME or XDG_DATA_HOME)\n");
        // Status 2 is kept for having no folder to install into; a missing data folder or a
        // refused pack gives 1.
        return 2;
    }
    std::printf("halvek2: installing %s into %s\n", pack.c_str(), places.packsFolder.c_str());
    // Stdout may be buffered when it is not a terminal. Flushing shows this line before the proofs
    // are played, and ahead of an error written to stderr.
    std::fflush(stdout);
    const PackInstallResult result = InstallPack(pack, places, line.downgrade != 0);
    switch (result.status) {
    case PACK_INSTALLED:
        std::printf("halvek2: %s\n", result.reason.c_str());
        return 0;
    // Having this version already counts as success, so installing the same pack twice returns 0
    // both times.
    case PACK_SAME_VERSION:
        std::printf("halvek2: %s: %s\n", result.id.c_str(), result.reason.c_str());
        return 0;
    case PACK_ASKS_LOWER:
        std::fprintf(stderr, "halvek2: %s: %s; --downgrade installs it anyway\n", result.id.c_str(),
                     result.reason.c_str());
        return 1;
    default:
        std::fprintf(stderr, "halvek2: pack refused: %s\n", result.reason.c_str());
        return 1;
    }
}

// ---- console commands ----

// Argument i, "" when it was not given.
const char* Arg(const CommandArguments& args, int i) {
    // Handlers can pass the result straight to strcmp, atoi or std::string, none of which accepts
    // a null pointer.
    return i < args.count && args.value[i] != nullptr ? args.value[i] : "";
}

void RunList(const CommandArguments&) {
    const auto packs = ListInstalledPacks(livePackPlaces.places.packsFolder);
    if (packs.empty()) {
        console.Print("No level packs installed");
    }
    for (const InstalledPack& pack : packs) {
        console.Printf("Pack %s version %lld: %s, %zu levels", pack.manifest.id.c_str(),
                       static_cast<long long>(pack.manifest.version), pack.manifest.title.c_str(),
                       pack.manifest.levels.size());
    }
}

void UsageInstall() { console.Print("PACK_INSTALL <file in packs/incoming/> [downgrade]"); }

void RunInstall(const CommandArguments& args) {
    const std::string name = Arg(args, 0);
    // The name is appended to the incoming folder's path, so a slash would lead to another folder:
    // "sub/a.hpk" and "../a.hpk" are both refused. The test for a leading dot also refuses "..",
    // "." and hidden files.
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') {
        console.Print("Pack: name a file of packs/incoming/ (no folders)");
        return;
    }
    // Only the exact word "downgrade" permits a lower version; another second word is ignored and
    // the install starts without that permission. A false result means an earlier install is still
    // running.
    if (!StartPackInstall(livePackPlaces.incomingFolder + name, std::strcmp(Arg(args, 1), "downgrade") == 0)) {
        console.Print("Pack: an install is under way already");
        return;
    }
    console.Printf("Pack %s: playing its proofs", name.c_str());
}

void UsageRemove() { console.Print("PACK_REMOVE <id>"); }

void RunRemove(const CommandArguments& args) {
    const std::string id = Arg(args, 0);
    // The pack being played is left before its files are removed, so the game does not stay on
    // levels whose folder is gone. It is left even if the removal then fails.
    if (ActivePack() == id) {
        LeavePack();
    }
    std::string why;
    if (RemovePack(livePackPlaces.places.packsFolder, id, &why)) {
        console.Printf("Pack %s removed", id.c_str());
    } else {
        console.Printf("Pack: %s", why.c_str());
    }
}

void UsagePlay() { console.Print("PACK_PLAY <id> <level> [attack]"); }

void RunPlay(const CommandArguments& args) {
    // atoi gives 0 for a missing argument or for text such as "abc", which the range check
    // refuses. It stops at the first non-digit, so "3x" means level 3.
    const int level = std::atoi(Arg(args, 1));
    if (level < 1 || level > static_cast<int>(kMaxPackLevels)) {
        console.Printf("Pack: \"%s\" is not a level number", Arg(args, 1));
        return;
    }
    PlayPackLevel(Arg(args, 0), static_cast<uint32_t>(level), std::strcmp(Arg(args, 2), "attack") == 0);
}

void UsageExport() { console.Print("PACK_EXPORT <pack id> <custom level> [<custom level> ...]"); }

// The editor's "Export as pack": proved custom levels, in the order given, made into one pack
// in packs/incoming/, where the Level packs page offers it to install and from where it can be
// shared as it is.
void RunExport(const CommandArguments& args) {
    // The row hands over the rest of the line as one argument, which is split here at white space:
    // "mine a b" gives the id "mine" and the levels "a" and "b".
    std::istringstream words(Arg(args, 0));
    PackManifest info;
    words >> info.id;
    std::vector<std::string> folders;
    std::string name;
    while (words >> name) {
        // A null result means the name is acceptable. This comes first because the name is then
        // used to look up the proof and to build a file path.
        if (const char* fault = CustomLevelNameFault(name.c_str())) {
            console.Printf("Pack: \"%s\" %s", name.c_str(), fault);
            return;
        }
        if (!CustomLevelProved(name.c_str())) {
            console.Printf("Pack: level %s is not proved (play it to its finish in the editor, then EDIT_PROVE)",
                           name.c_str());
            return;
        }
        // The level's folder is found as the parent of its level.json. Folders are pushed in
        // typing order, which sets the order handed to MakePackFromLevels.
        folders.push_back(fs::path(CustomLevelFile(name.c_str(), "level.json")).parent_path().string());
    }
    if (info.id.empty() || folders.empty()) {
        UsageExport();
        return;
    }
    if (!ValidPackId(info.id)) {
        console.Printf("Pack: \"%s\" is not a pack id (1 to 32 of a-z, 0-9, '-' and '_')", info.id.c_str());
        return;
    }
    if (livePackPlaces.incomingFolder.empty()) {
        console.Print("Pack: no folder for packs (set HOME or XDG_DATA_HOME)");
        return;
    }
    info.version = 1;
    info.title = info.id;
    const char* user = std::getenv("USER");
    info.author = user != nullptr && user[0] != '\0' ? std::string(user).substr(0, kMaxPackTextBytes) : "unknown";
    info.licence = "unknown";
    std::error_code error;
    // With an error_code argument a failure does not throw, and a folder that already exists is no
    // error.
    fs::create_directories(livePackPlaces.incomingFolder, error);
    const std::string out = livePackPlaces.incomingFolder + info.id + ".hpk";
    std::string why;
    if (!MakePackFromLevels(folders, info, AbsolutePath(packageSystem.folder), out, &why)) {
        console.Printf("Pack %s: not made: %s", info.id.c_str(), why.c_str());
        return;
    }
    // The path first, then a short last line the editor's page can show whole.
    console.Printf("Pack %s: written to %s", info.id.c_str(), out.c_str());
    console.Printf("Pack %s: made, %zu level%s, in packs/incoming", info.id.c_str(), folders.size(),
                   folders.size() == 1 ? "" : "s");
}

// PACK_EXPORT takes the rest of the line because the number of levels varies; the other rows have
// a fixed number of arguments.
constexpr CommandRow kRows[] = {
    {"PACK_EXPORT", {kRestOfLine}, RunExport, UsageExport, nullptr, 0},
    {"PACK_LIST", {}, RunList, nullptr, nullptr, 0},
    {"PACK_INSTALL", {" ", ""}, RunInstall, UsageInstall, nullptr, 0},
    {"PACK_REMOVE", {" "}, RunRemove, UsageRemove, nullptr, 0},
    {"PACK_PLAY", {" ", " ", ""}, RunPlay, UsagePlay, nullptr, 0},
};

}  // namespace

const CommandTable packCommands = TableOf(kRows);

// Tries the places in order, and the first that applies wins: the working folder, none at all
// without a demo folder, then dataHome, then home. A relative dataHome is passed over: "share"
// with home "/h" gives "/h/.local/share/halvek2/packs". An empty packsFolder tells callers that
// nothing can be installed. The progress folder is chosen separately, so it can be set even then.
PackPlaces ChoosePackPlaces(const UserFiles& files, const char* dataFolder, const char* dataHome, const char* home) {
    PackPlaces places;
    places.dataFolder = dataFolder != nullptr ? dataFolder : "data";
    if (files.inWorkingFolder != 0) {
        // A game in a folder it can write keeps everything there, packs too.
        places.packsFolder = AbsolutePath("packs");
    } else if (files.demoFolder[0] == '\0') {
        // No user folder can be named: nothing is installed anywhere.
    } else if (Absolute(dataHome)) {
        places.packsFolder = std::string(dataHome) + "/halvek2/packs";
    } else if (Absolute(home)) {
        places.packsFolder = std::string(home) + "/.local/share/halvek2/packs";
    }
    if (files.progressFile[0] != '\0') {
        const fs::path progress(files.progressFile);
        // A bare file name has no parent path, so "." stands in and pack-progress lands in the
        // working folder. For "/h/s/progress" it is "/h/s/pack-progress".
        const fs::path folder = progress.has_parent_path() ? progress.parent_path() : fs::path(".");
        places.progressFolder = AbsolutePath((folder / "pack-progress").c_str());
    }
    return places;
}

// Reads userFiles, the data folder and the time-attack records folder at the moment of the call,
// so they must be settled by then.
void SetUpPackPlaces() {
    livePackPlaces.places =
        ChoosePackPlaces(userFiles, packageSystem.folder, std::getenv("XDG_DATA_HOME"), HomeFromEnvironment());
    // The trailing slash lets RunInstall and RunExport append a file name directly. With no packs
    // folder this stays empty instead of becoming "/incoming/" at the root, and RunExport tests
    // for that.
    livePackPlaces.incomingFolder =
        livePackPlaces.places.packsFolder.empty() ? "" : livePackPlaces.places.packsFolder + "/incoming/";
    livePackPlaces.recordsFolder = timeAttack.recordsFolder;
    livePackPlaces.progressFile = userFiles.progressFile;
    if (!livePackPlaces.places.packsFolder.empty()) {
        console.Printf("Level packs: %s (to install, put packs in %s)", livePackPlaces.places.packsFolder.c_str(),
                       livePackPlaces.incomingFolder.c_str());
    }
}

// CL_PACK makes a pack and any other action installs one, so the caller must pass only pack
// actions. The result is 0 on success. Console echo is turned off first and stays off.
int RunPackCommandLine(int action, const CommandLine& line) {
    console.echo = 0;
    return action == CL_PACK ? MakeFromLine(line) : InstallFromLine(line);
}
