// SPDX-License-Identifier: GPL-3.0-or-later
// The file helpers every step uses.
#include "tools/forge/Steps.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

// The path is fixed when the forge is compiled, so it does not follow the content tree chosen with
// --source.
const char* ForgeCodeRoot() {
    return HALVEK_FORGE_SOURCE_DIR;
}

std::string DataPath(const std::string& dataRoot, const std::string& dataName) {
    // Only the path is converted: "gui\\air.tga" under "out" becomes "out/gui/air.tga", while
    // outputs and written keep the backslash form.
    std::string relative = dataName;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return dataRoot + "/" + relative;
}

std::string SourcePath(const std::string& sourceRoot, const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    return sourceRoot + "/" + path;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    // An error from making the folders is not checked here, because opening the temporary file
    // then fails and reports it.
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
    }
    // The temporary file sits beside the target, so the rename stays within one folder and
    // replaces an older file in one go.
    const std::string temporary = path + ".part";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    // An empty vector may hand out a null pointer, so fwrite is skipped for it.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so its result counts as part of the
    // write. It runs even after a short write, so the file is not left open.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::remove(temporary.c_str());
        return false;
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool StepContext::Write(const std::string& dataName, const std::vector<uint8_t>& bytes) {
    const std::vector<std::string>& outputs = step->outputs;
    // Names are compared exactly, backslashes and letter case included.
    if (std::find(outputs.begin(), outputs.end(), dataName) == outputs.end()) {
        return Fail("writes \"" + dataName + "\", which is not among its outputs");
    }
    if (bytes.empty()) {
        // Every data file holds something; no bytes is an encoder refusing what it was given.
        return Fail("made nothing to write for \"" + dataName + "\"");
    }
    if (!WriteWholeFile(DataPath(dataRoot, dataName), bytes)) {
        return Fail("cannot write \"" + dataName + "\"");
    }
    // Recorded after the rename has succeeded, so a failed write is never listed.
    written.push_back(dataName);
    return true;
}

bool StepContext::ReadSource(const std::string& path, std::vector<uint8_t>* bytes) const {
    return ReadFileBytes(SourcePath(sourceRoot, path), bytes);
}

bool StepContext::ReadSourceText(const std::string& path, std::string* text) const {
    // Read into a local buffer first, so the caller's text is unchanged on failure.
    std::vector<uint8_t> bytes;
    if (!ReadSource(path, &bytes)) {
        return false;
    }
    text->assign(bytes.begin(), bytes.end());
    return true;
}

bool StepContext::ReadData(const std::string& dataName, std::vector<uint8_t>* bytes) const {
    // The name is not compared with the step's needs; the step that makes the file has to be
    // listed there to be built first.
    return ReadFileBytes(DataPath(dataRoot, dataName), bytes);
}

bool StepContext::Fail(const std::string& message) {
    // The first message wins, so a general failure reported later does not hide the cause.
    if (error.empty()) {
        error = message;
    }
    return false;
}
