// SPDX-License-Identifier: GPL-3.0-or-later
// Installing a pack: its files written into a fresh folder beside the installed packs, every
// level's proof checked and played there headless (each level in a simulation of its own, on
// a pool of worker threads), then the folder renamed into place as a whole; a pack of the same
// id is replaced by a higher version, its progress carried over by level id. Removing renames
// the folder aside before deleting it.
//
// Sections: proving - staging - installing - listing and removing - progress by level id.
#include "game/Pack.h"

#include "base/AsideWriter.h"
#include "base/BoundedRead.h"
#include "base/WorkerCount.h"
#include "game/Demo.h"
#include "game/DemoSession.h"
#include "game/GameState.h"
#include "game/LevelLoad.h"
#include "resources/PackageFormat.h"
#include "resources/PackageSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string LevelLabel(const PackContents& pack, uint32_t level) {
    return "level " + std::to_string(level) + " (" + pack.manifest.levels[level - 1].id + ")";
}

// ---- proving ----

// The checks of one level's proof that need no play: it is a demo of this level on this very
// file, no longer than 30 minutes, that must end completing it. "" when it passes.
std::string CheckProof(const PackContents& pack, uint32_t level, Demo* demo) {
    const std::string label = LevelLabel(pack, level);
    const PackEntry* proof = pack.Find(PackLevelEntry(level, "hdm"));
    const PackEntry* file = pack.Find(PackLevelEntry(level, "hlc"));
    if (proof == nullptr) {
        return label + " has no proof";
    }
    DemoError error;
    if (!ParseDemo(reinterpret_cast<const char*>(proof->bytes.data()), proof->bytes.size(), demo, &error)) {
        return label + ": its proof is not a demo: line " + std::to_string(error.line) + ": " + error.message;
    }
    char path[kLevelPathBytes];
    LevelPath(level, path, sizeof path);
    if (demo->level != level || !PackageNamesEqual(demo->file, path)) {
        return label + ": its proof is for level " + std::to_string(demo->level) + " (" + demo->file + ")";
    }
    if (file == nullptr || Fnv1a64(file->bytes.data(), file->bytes.size()) != demo->fileHash) {
        return label + ": the level was changed after its proof (its file's hash is not the proof's)";
    }
    if (demo->end > kMaxPackProofTicks) {
        return label + ": its proof is longer than 30 minutes of play";
    }
    if (demo->expect != DEMO_EXPECT_COMPLETED) {
        return label + ": its proof does not end with the level completed (expect completed)";
    }
    return "";
}

// The playback goes on while the owner has not cancelled the install.
bool NotCancelled(const DemoSession&, const GameState&, void* context) {
    const PackProgress* progress = static_cast<const PackProgress*>(context);
    return progress == nullptr || !progress->cancel.load();
}

// Plays one proof in a simulation of its own over the staged pack and the game's data.
std::string PlayProof(const Demo& demo, const std::string& label, const std::string& staged, const std::string& data,
                      PackProgress* progress) {
    auto files = std::make_unique<PackageSystem>();
    std::snprintf(files->folder, sizeof files->folder, "%s", data.c_str());
    std::snprintf(files->overlay, sizeof files->overlay, "%s", staged.c_str());
    auto sim = std::make_unique<Simulation>(files.get());
    GameState& g = sim->state;
    auto session = std::make_unique<DemoSession>();
    session->quiet = 1;
    char why[160];
    if (!CheckDemoLevel(files.get(), demo, why, sizeof why)) {
        return label + ": " + why;
    }
    if (!StartDemoPlayback(*session, g, demo, "proof")) {
        return label + ": the level fails to load";
    }
    g.events.Clear();
    PlayDemoHeadless(*session, g, NotCancelled, progress);
    if (progress != nullptr && progress->cancel.load()) {
        return "the install was cancelled";
    }
    if (session->result == DEMO_RESULT_DIFFERS) {
        return label + ": its proof does not pass: the game differs from it at tick " +
               std::to_string(session->differsAt);
    }
    if (session->result != DEMO_RESULT_ENDED) {
        return label + ": its proof does not pass: it stopped at tick " + std::to_string(session->tick);
    }
    if (session->outcome != DEMO_EXPECT_COMPLETED) {
        return label + ": its proof does not pass: it ends with " +
               (session->outcome != DEMO_EXPECT_NONE ? DemoExpectName(session->outcome) : "nothing") +
               ", not the level completed";
    }
    return "";
}

// ---- staging ----

// The entry's file under the staged folder. The game asks for pack.json and the levels' files
// in lower case and the folder's files are found by exact name, so those are written in lower
// case whatever the pack's spelling; textures keep the spelling their locations give them.
std::string OnDisk(const std::string& name) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string lower = path;
    for (char& c : lower) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return lower == "pack.json" || lower.rfind("levels/", 0) == 0 ? lower : path;
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// A fresh, empty, private folder "<parent>/.<what>-XXXXXX"; "" when none can be made.
std::string FreshFolder(const std::string& parent, const char* what) {
    std::string pattern = parent + "/." + what + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        return "";
    }
    return buffer.data();
}

// Removes a folder when it goes out of scope, unless it was kept.
struct FolderGuard {
    std::string path;
    ~FolderGuard() {
        if (!path.empty()) {
            std::error_code error;
            fs::remove_all(path, error);
        }
    }
};

// Every entry of the pack as a file under folder, each written aside; "" or why not.
std::string WriteEntries(const PackContents& pack, const std::string& folder) {
    for (const PackEntry& entry : pack.entries) {
        const fs::path path = fs::path(folder) / OnDisk(entry.name);
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        int errorNumber = 0;
        if (error || !WriteFileAside(path.c_str(), entry.bytes.data(), entry.bytes.size(), kUserFileMode,
                                     ASIDE_KEEP_EXISTING, &errorNumber)) {
            return "cannot write " + entry.name + ": " + std::strerror(error ? error.value() : errorNumber);
        }
    }
    return "";
}

bool ReadManifestIn(const std::string& folder, PackManifest* m) {
    std::vector<uint8_t> bytes;
    if (!ReadBoundedFile((folder + "/pack.json").c_str(), kMaxPackManifestBytes, FILE_NO_LINKS, &bytes).Ok()) {
        return false;
    }
    std::string why;
    return ParsePackManifest(reinterpret_cast<const char*>(bytes.data()), bytes.size(), false, m, &why);
}

// ---- progress by level id ----

// The progress file's level lines ("time N ...", "score N ...", "air N ...", "furthest N")
// renumbered from the old manifest's order to the new one's by level id; lines of levels the
// new version no longer has are dropped.
void CarryProgress(const std::string& path, const PackManifest& before, const PackManifest& after) {
    std::vector<uint8_t> bytes;
    if (path.empty() || !ReadBoundedFile(path.c_str(), 64 * 1024, FILE_NO_LINKS, &bytes).Ok()) {
        return;
    }
    std::map<std::string, uint32_t> newNumber;
    for (size_t i = 0; i < after.levels.size(); ++i) {
        newNumber[after.levels[i].id] = static_cast<uint32_t>(i + 1);
    }
    auto renumber = [&](uint32_t old) -> uint32_t {
        if (old == 0 || old > before.levels.size()) {
            return 0;
        }
        const auto it = newNumber.find(before.levels[old - 1].id);
        return it == newNumber.end() ? 0 : it->second;
    };
    // The furthest level reached becomes the furthest place any level reached before has now.
    auto furthest = [&](uint32_t old) -> uint32_t {
        uint32_t most = 1;
        for (uint32_t level = 1; level <= old && level <= before.levels.size(); ++level) {
            most = std::max(most, renumber(level));
        }
        return most;
    };
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line, out;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word, rest;
        uint32_t number = 0;
        words >> word;
        if (word == "time" || word == "score" || word == "air" || word == "furthest") {
            if (!(words >> number)) {
                continue;
            }
            std::getline(words, rest);
            const uint32_t now = word == "furthest" ? furthest(number) : renumber(number);
            if (now == 0) {
                continue;
            }
            out += word + " " + std::to_string(now) + rest + "\n";
        } else {
            out += line + "\n";
        }
    }
    WriteFileAside(path.c_str(), out.data(), out.size(), kUserFileMode);
}

PackInstallResult Refused(PackInstallResult result, const std::string& reason) {
    result.status = PACK_REFUSED;
    result.reason = reason;
    return result;
}

}  // namespace

std::string ProvePackLevels(const PackContents& pack, const std::string& stagedFolder, const std::string& dataFolder,
                            PackProgress* progress) {
    const uint32_t levels = static_cast<uint32_t>(pack.manifest.levels.size());
    std::vector<Demo> proofs(levels);
    for (uint32_t level = 1; level <= levels; ++level) {
        const std::string fault = CheckProof(pack, level, &proofs[level - 1]);
        if (!fault.empty()) {
            return fault;
        }
    }
    if (progress != nullptr) {
        progress->total = levels;
        progress->done = 0;
    }
    std::vector<std::string> faults(levels);
    std::atomic<uint32_t> next{0};
    // A level past the first one found failing need not be played: only the first is named.
    std::atomic<uint32_t> firstFailing{levels};
    auto work = [&]() {
        for (;;) {
            const uint32_t index = next.fetch_add(1);
            if (index >= levels) {
                return;
            }
            if (index < firstFailing.load()) {
                faults[index] =
                    PlayProof(proofs[index], LevelLabel(pack, index + 1), stagedFolder, dataFolder, progress);
                if (!faults[index].empty()) {
                    uint32_t seen = firstFailing.load();
                    while (index < seen && !firstFailing.compare_exchange_weak(seen, index)) {
                    }
                }
            }
            if (progress != nullptr) {
                progress->done.fetch_add(1);
            }
        }
    };
    const unsigned threads = std::min<unsigned>(WorkerCount(), levels);
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& thread : pool) {
        thread.join();
    }
    for (const std::string& fault : faults) {
        if (!fault.empty()) {
            return fault;
        }
    }
    return "";
}

std::string PackProgressPath(const PackPlaces& places, const std::string& id) {
    if (places.progressFolder.empty() || !ValidPackId(id)) {
        return "";
    }
    return places.progressFolder + "/" + id + ".txt";
}

PackInstallResult InstallPackContents(const PackContents& pack, const PackPlaces& places, bool allowLower,
                                      PackProgress* progress) {
    PackInstallResult result;
    result.id = pack.manifest.id;
    result.version = pack.manifest.version;
    std::error_code error;
    fs::create_directories(places.packsFolder, error);
    if (error) {
        return Refused(result, "cannot make the packs folder " + places.packsFolder + ": " + error.message());
    }
    const std::string target = places.packsFolder + "/" + pack.manifest.id;
    PackManifest installed;
    const bool hasInstalled = ReadManifestIn(target, &installed);
    if (hasInstalled) {
        result.installedVersion = installed.version;
        if (installed.version == pack.manifest.version) {
            result.status = PACK_SAME_VERSION;
            result.reason = "version " + std::to_string(installed.version) + " is installed already";
            return result;
        }
        if (installed.version > pack.manifest.version && !allowLower) {
            result.status = PACK_ASKS_LOWER;
            result.reason = "version " + std::to_string(installed.version) + " is installed, higher than " +
                            std::to_string(pack.manifest.version);
            return result;
        }
    } else if (fs::exists(fs::symlink_status(target, error))) {
        return Refused(result, target + " is there and is not an installed pack");
    }
    FolderGuard staged{FreshFolder(places.packsFolder, "install")};
    if (staged.path.empty()) {
        return Refused(result, "cannot make a folder in " + places.packsFolder + ": " + std::strerror(errno));
    }
    std::string fault = WriteEntries(pack, staged.path);
    if (fault.empty()) {
        fault = ProvePackLevels(pack, staged.path, places.dataFolder, progress);
    }
    if (!fault.empty()) {
        return Refused(result, fault);
    }
    SyncFolder(staged.path);
    FolderGuard old;
    if (hasInstalled) {
        // The old version is moved aside (onto an empty fresh folder, which rename replaces) and
        // deleted once the new one is in place; it comes back when the new one cannot be.
        old.path = FreshFolder(places.packsFolder, "replaced");
        if (old.path.empty() || std::rename(target.c_str(), old.path.c_str()) != 0) {
            return Refused(result, "cannot move the installed version aside: " + std::string(std::strerror(errno)));
        }
    }
    if (std::rename(staged.path.c_str(), target.c_str()) != 0) {
        const int why = errno;
        if (hasInstalled) {
            std::rename(old.path.c_str(), target.c_str());
        }
        return Refused(result, "cannot rename the pack into place: " + std::string(std::strerror(why)));
    }
    staged.path.clear();
    SyncFolder(places.packsFolder);
    if (hasInstalled) {
        CarryProgress(PackProgressPath(places, pack.manifest.id), installed, pack.manifest);
    }
    result.status = PACK_INSTALLED;
    result.reason = "installed " + pack.manifest.id + " version " + std::to_string(pack.manifest.version) + " (" +
                    std::to_string(pack.manifest.levels.size()) + " levels) in " + target;
    return result;
}

PackInstallResult InstallPack(const std::string& packPath, const PackPlaces& places, bool allowLower,
                              PackProgress* progress) {
    PackInstallResult result;
    auto pack = std::make_unique<PackContents>();
    std::string why;
    if (!ReadPack(packPath.c_str(), pack.get(), &why)) {
        return Refused(result, packPath + " " + why);
    }
    return InstallPackContents(*pack, places, allowLower, progress);
}

std::vector<InstalledPack> ListInstalledPacks(const std::string& packsFolder) {
    std::vector<InstalledPack> packs;
    std::error_code error;
    fs::directory_iterator it(packsFolder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!ValidPackId(name) || !it->is_directory(error) || it->is_symlink(error)) {
            continue;
        }
        InstalledPack pack;
        pack.folder = it->path().string();
        if (ReadManifestIn(pack.folder, &pack.manifest) && pack.manifest.id == name) {
            packs.push_back(std::move(pack));
        }
    }
    std::sort(packs.begin(), packs.end(),
              [](const InstalledPack& a, const InstalledPack& b) { return a.manifest.id < b.manifest.id; });
    return packs;
}

bool RemovePack(const std::string& packsFolder, const std::string& id, std::string* why) {
    if (!ValidPackId(id)) {
        *why = "\"" + id + "\" is not a pack id";
        return false;
    }
    const std::string target = packsFolder + "/" + id;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(target, error);
    if (!fs::is_directory(status)) {
        *why = "no pack " + id + " is installed";
        return false;
    }
    FolderGuard aside{FreshFolder(packsFolder, "removed")};
    if (aside.path.empty() || std::rename(target.c_str(), aside.path.c_str()) != 0) {
        *why = "cannot remove " + target + ": " + std::strerror(errno);
        return false;
    }
    SyncFolder(packsFolder);
    return true;
}
