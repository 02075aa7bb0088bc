// SPDX-License-Identifier: GPL-3.0-or-later
// Compiling, saving and loading an edited level.
#include "editor/LevelBuild.h"

#include "base/AsideWriter.h"
#include "base/BoundedRead.h"
#include "game/CustomLevels.h"
#include "resources/DataFiles.h"
#include "tools/forge/SceneCompile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// Makes the folder and those above it (mode 0700, the player's own); true when it is there.
bool MakeFolders(const std::string& path) {
    // Starts at 1 so that the leading slash of an absolute path is never handed over as an empty
    // name. For "/a/b" the calls are "/a" and then "/a/b", each parent before its child, because
    // mkdir makes only the last part.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') {
            const std::string part = path.substr(0, at);
            // EEXIST is the usual result for the upper folders. It is also what a plain file of
            // that name gives, which is why the whole path is looked at again below.
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Joins the two with nothing between them, so the separator has to come with the folder's own
// text. Callers run CheckName first, as the name becomes part of a path here.
std::string LevelFolder(const char* name) {
    return CustomLevelsFolder() + name;
}

// Run before any path is built. A non-null result from CustomLevelNameFault is the reason itself
// and ends the message; a null name is shown as an empty one.
bool CheckName(const char* name, std::string* error) {
    if (const char* fault = CustomLevelNameFault(name)) {
        *error = std::string("the name \"") + (name != nullptr ? name : "") + "\" " + fault;
        return false;
    }
    if (CustomLevelsFolder().empty()) {
        *error = "there is no folder for custom levels (no $XDG_DATA_HOME or $HOME)";
        return false;
    }
    return true;
}

}  // namespace

bool CompileLevel(const LevelDocument& doc, LocationData* out, float* quality, std::string* error) {
    // The forge reads plain JSON; the document's text is that JSON.
    const nlohmann::json scene = nlohmann::json::parse(doc.root.dump(), nullptr, false);
    *out = LocationData{};
    // With exceptions off, text that does not parse gives a discarded value instead of a throw.
    // What is caught here is the compiler meeting a missing key or a value of the wrong type.
    try {
        return CompileScene(scene, out, quality, error);
    } catch (const nlohmann::json::exception& e) {
        *error = e.what();
        return false;
    }
}

std::vector<uint8_t> BuildLevelFile(const LevelDocument& doc, bool bake, std::string* error) {
    LocationData location;
    // Starts at the default, so the encoder has a quality even where the compile sets none.
    float quality = kDefaultSceneQuality;
    if (!CompileLevel(doc, &location, &quality, error)) {
        return {};
    }
    std::vector<uint8_t> bytes = bake ? EncodeBakedLocation(location, quality) : EncodeLocation(location);
    // An empty result is the failure signal for callers, so the reason is filled in here too.
    if (bytes.empty()) {
        *error = "the level does not fit the location format";
    }
    return bytes;
}

bool WriteAside(const std::string& path, const std::string& bytes, std::string* error) {
    int fault = 0;
    if (!WriteFileAside(path.c_str(), bytes.data(), bytes.size(), kUserFileMode, ASIDE_REPLACE, &fault)) {
        *error = path + " cannot be written: " + std::strerror(fault);
        return false;
    }
    return true;
}

bool SaveCustomLevel(LevelDocument& doc, const char* name, std::string* error) {
    if (!CheckName(name, error)) {
        return false;
    }
    // Compiled before any folder or file is touched, so a level that does not compile leaves the
    // disk as it was.
    const std::vector<uint8_t> location = BuildLevelFile(doc, true, error);
    if (location.empty()) {
        return false;
    }
    const std::string folder = LevelFolder(name);
    if (!MakeFolders(folder)) {
        *error = folder + " cannot be made: " + std::strerror(errno);
        return false;
    }
    // The location first: a level.json that is there always has its level.hlc beside it.
    const std::string text = doc.Save();
    if (!WriteAside(folder + "/level.hlc", std::string(location.begin(), location.end()), error) ||
        !WriteAside(folder + "/level.json", text, error)) {
        return false;
    }
    // Removed only after both files are written; until then the autosave may be the only copy of
    // the latest changes. A missing autosave is no error.
    std::remove((folder + "/level.json.autosave").c_str());
    doc.savedRevision = doc.revision;
    return true;
}

bool AutosaveCustomLevel(const LevelDocument& doc, const char* name, std::string* error) {
    if (!CheckName(name, error)) {
        return false;
    }
    const std::string folder = LevelFolder(name);
    if (!MakeFolders(folder)) {
        *error = folder + " cannot be made: " + std::strerror(errno);
        return false;
    }
    // Neither compiles the level nor moves savedRevision, so a level that cannot be built yet is
    // still kept and still counts as unsaved.
    return WriteAside(folder + "/level.json.autosave", doc.Save(), error);
}

bool LoadCustomLevel(LevelDocument& doc, const char* name, bool autosave, std::string* error) {
    if (!CheckName(name, error)) {
        return false;
    }
    const std::string path = LevelFolder(name) + (autosave ? "/level.json.autosave" : "/level.json");
    std::vector<uint8_t> bytes;
    const FileReadResult read = ReadBoundedFile(path.c_str(), kMaxLevelSourceFileBytes, FILE_NO_LINKS, &bytes);
    if (!read.Ok()) {
        char why[128];
        *error = path + " " + (read.status == FILE_READ_MISSING ? "is not there" : read.Text(why, sizeof why));
        return false;
    }
    // Load replaces the document only when the whole text is accepted, so after a failure the
    // caller still has the level it had.
    std::string why;
    if (!doc.Load(std::string(bytes.begin(), bytes.end()), &why)) {
        *error = path + " " + why;
        return false;
    }
    return true;
}
