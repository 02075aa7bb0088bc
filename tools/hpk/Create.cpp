// SPDX-License-Identifier: GPL-3.0-or-later
// hpk create: gathers the files, names them by their path inside the base folder with
// backslashes, refuses what the package cannot hold, and writes the package.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/ByteWriter.h"
#include "formats/PackageWriter.h"
#include "resources/PackageFormat.h"
#include "tools/hpk/Hpk.h"

namespace {

namespace fs = std::filesystem;

// Keeps the path on disk beside the entry name, because names are checked as a set before any file
// is read.
struct Source {
    std::string name;  // entry name, backslash separated
    fs::path path;
};

// The entry name of a file inside base, or false when the file lies outside it.
bool EntryName(const fs::path& base, const fs::path& file, std::string* name) {
    // Both paths are made absolute and their links and dot parts resolved first, since
    // lexically_relative compares text alone and never looks at the disk.
    std::error_code error;
    const fs::path absoluteBase = fs::weakly_canonical(fs::absolute(base, error), error);
    const fs::path absoluteFile = fs::weakly_canonical(fs::absolute(file, error), error);
    if (error) {
        return false;
    }
    const fs::path relative = absoluteFile.lexically_relative(absoluteBase);
    // An empty result means no relative path exists, as between two drives. With base /a/b, the
    // file /a/c/x gives ../c/x and is refused. Comparing the whole first component lets a name
    // such as "..x" through.
    if (relative.empty() || *relative.begin() == "..") {
        return false;
    }
    *name = relative.generic_string();
    std::replace(name->begin(), name->end(), '/', '\\');
    return true;
}

// Compares the files themselves rather than the spelling of their paths. A package that does not
// exist yet yields false, so nothing is skipped on a first run.
bool SamePath(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

// Adds the file, or every regular file under the folder in name order.
bool Gather(const fs::path& base, const fs::path& path, const fs::path& package,
            std::vector<Source>* sources) {
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        Source source{"", path};
        if (!EntryName(base, path, &source.name)) {
            return Error(Quoted(path.string()) + " is not inside \"" + base.string() + "\"");
        }
        sources->push_back(source);
        return true;
    }
    // A path that does not exist fails both tests and ends here too.
    if (!fs::is_directory(path, error)) {
        return Error(Quoted(path.string()) + " is neither a file nor a folder");
    }
    // Directory iteration has no defined order, so the files are collected and sorted before they
    // become entries; several paths keep the order they were given in.
    std::vector<fs::path> files;
    fs::recursive_directory_iterator it(path, error);
    const fs::recursive_directory_iterator end;
    // increment(error) reports a failure where ++ would throw. Type lookups use their own code, so
    // one entry whose type cannot be read is passed over without ending the walk.
    for (; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // The package being written may lie inside the folder: it does not pack itself.
        if (it->is_regular_file(typeError) && !SamePath(it->path(), package)) {
            files.push_back(it->path());
        }
    }
    // Covers a folder that could not be opened as well as a walk that broke off, so a partial
    // listing is never packed.
    if (error) {
        return Error("cannot read the folder \"" + path.string() + "\": " + error.message());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        Source source{"", file};
        if (!EntryName(base, file, &source.name)) {
            return Error(Quoted(file.string()) + " is not inside \"" + base.string() + "\"");
        }
        sources->push_back(source);
    }
    return true;
}

// Names the package cannot hold, and names the game could never tell apart.
bool CheckNames(const std::vector<Source>& sources) {
    for (size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].name.size() >= kPackageEntryNameSize) {
            return Error("the entry name \"" + sources[i].name + "\" is longer than " +
                         std::to_string(kPackageEntryNameSize - 1) + " bytes");
        }
        // Compares each pair once, so the work grows with the square of the count: 1000 names take
        // up to 499,500 comparisons. A file reached through two overlapping paths is caught here
        // as well.
        for (size_t j = 0; j < i; ++j) {
            if (PackageNamesEqual(sources[i].name.c_str(), sources[j].name.c_str())) {
                return Error(Quoted(sources[j].name) + " and \"" + sources[i].name +
                             "\" differ only in letter case (or are the same file)");
            }
        }
    }
    return true;
}

}  // namespace

// Gathers and checks every name, then loads and encodes everything in memory. The disk is first
// changed after encoding succeeds, so an earlier failure leaves an existing package as it was.
// With an empty baseFolder, paths must hold at least one element.
bool CreatePackage(const std::string& packagePath, const std::string& baseFolder,
                   const std::vector<std::string>& paths) {
    const fs::path base = baseFolder.empty() ? fs::path(paths.front()) : fs::path(baseFolder);
    std::error_code error;
    if (!fs::is_directory(base, error)) {
        return Error("the folder \"" + base.string() + "\" does not exist");
    }
    std::vector<Source> sources;
    for (const std::string& path : paths) {
        if (!Gather(base, path, packagePath, &sources)) {
            return false;
        }
    }
    if (!CheckNames(sources)) {
        return false;
    }
    std::vector<PackageFileEntry> entries;
    entries.reserve(sources.size());
    for (const Source& source : sources) {
        PackageFileEntry entry;
        entry.name = source.name;
        if (!ReadFileBytes(source.path.string(), &entry.bytes)) {
            return Error("cannot read \"" + source.path.string() + "\"");
        }
        // The largest size accepted is 4,294,967,295 bytes, one short of 4 GiB.
        if (entry.bytes.size() > 0xFFFFFFFFu) {
            return Error(Quoted(source.path.string()) + " is larger than 4 GiB");
        }
        entries.push_back(std::move(entry));
    }
    const std::vector<uint8_t> bytes = EncodePackage(entries);
    // An empty result is how the encoder's refusal is recognised.
    if (bytes.empty()) {
        return Error("the entries cannot be stored in a package");
    }
    // A bare file name has no parent, so there is no folder to make. The error code is not read
    // afterwards; the write below decides success.
    const fs::path parent = fs::path(packagePath).parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, error);
    }
    if (!WriteFileBytes(packagePath, bytes)) {
        return Error("cannot write \"" + packagePath + "\"");
    }
    std::printf("%s: %zu entries, %zu bytes\n", packagePath.c_str(), entries.size(),
                bytes.size());
    return true;
}
