// SPDX-License-Identifier: GPL-3.0-or-later
// The forge's build steps: each step makes a few data files from content files and code.
// A step is registered from its own source file with a static initialiser,
//
//     static const bool registered = RegisterStep({
//         .name = "fonts", .version = "1",
//         .outputs = {"gui_font.tga"},
//         .inputs = {__FILE__, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
//         .build = BuildFonts});
//
// so that new steps (sounds, music, levels) are added by adding a file to tools/forge/,
// without touching the runner. A step is rebuilt only when its key changes: the key covers
// its version string, the bytes of every input file, its output names and the keys of the
// steps it needs. Listing __FILE__ among the inputs rebuilds the step when its code changes;
// the version string is for changes elsewhere (shared helpers, engine code) that the inputs
// do not name.
#pragma once

#include "base/ByteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct StepContext;

struct ForgeStep {
    std::string name;                  // unique, shown in the progress lines
    std::string version;               // bump when the step's code makes different files
    std::vector<std::string> outputs;  // data names as the game asks for them ("gui\air.tga")
    std::vector<std::string> inputs;   // files read: relative to the source root, or absolute
    std::vector<std::string> needs;    // steps that must be built first (their outputs are read)
    bool (*build)(StepContext& context) = nullptr;  // false = failed; say why in context.error
};

// What a step's build function sees. Functions of one context are called by one thread only;
// steps run in parallel, so a build function touches no shared state but its own context.
struct StepContext {
    const ForgeStep* step = nullptr;
    std::string sourceRoot;  // the repository root (content/ lives under it)
    std::string dataRoot;    // the data folder being built
    std::string error;       // why the build failed, one line
    std::string previewRoot; // when set, painted pictures are also saved here as PNG files

    // Writes one of the step's declared outputs (by data name) into the data folder; a name the
    // step did not declare, or a write that fails, is an error.
    bool Write(const std::string& dataName, const std::vector<uint8_t>& bytes);
    // Reads a file relative to the source root (or absolute); false when it cannot be read.
    bool ReadSource(const std::string& path, std::vector<uint8_t>* bytes) const;
    bool ReadSourceText(const std::string& path, std::string* text) const;
    // Reads a data file made by a step this one needs.
    bool ReadData(const std::string& dataName, std::vector<uint8_t>* bytes) const;
    // Sets error and returns false, for `return context.Fail("...")`.
    bool Fail(const std::string& message);

    std::vector<std::string> written;  // data names written so far
};

// Adds a step to the registry; returns true so it can initialise a static. A second step of
// the same name is refused and reported when the forge starts.
bool RegisterStep(ForgeStep step);
// Every registered step, in registration order (unspecified between files).
std::vector<ForgeStep>& RegisteredSteps();

// The path of a data name under a data folder: backslashes become slashes.
std::string DataPath(const std::string& dataRoot, const std::string& dataName);
// The path of a source file: relative paths are taken from the source root.
std::string SourcePath(const std::string& sourceRoot, const std::string& path);
// Writes a whole file through a temporary name and a rename, creating missing folders, so an
// interrupted build never leaves a half-written file under the final name.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
